// plenzor-cli preview FILE: loads FILE as a click on it in the library tree
// does and prints the preview's profiles after the finishing steps:
// {"profiles": [{"points": [[x, y], ...], "min_x", "max_x", "min_y", "max_y"}, ...]},
// with "note" when part of the file was left out (an SVG's texts).
// A file that cannot be read, is of no known kind or holds no profile fails:
// the message text goes to standard error and the exit code is 1.
#include <iostream>
#include <string>

#include "Commands.h"
#include "ProfilesJson.h"
#include "core/Messages.h"
#include "core/Project.h"
#include "library/ProfileLoading.h"

namespace plz::cli {
namespace {

int Preview(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail(UsageText("preview"));
    const std::string path = ArgumentPath(args[0]);
    // The tree shows only the files it can read; named here, any other file
    // is refused as the open command refuses it.
    if (ProfileFileKindOf(path) == ProfileFileKind::Unrecognised)
        return Fail(MessageText(Msg::BadExtension) + " (" + args[0] + ")");
    AppState state;
    const LoadResult result = LoadPreview(state, path);
    if (!result.Ok()) {
        std::string text = MessageText(result.Message);
        if (!result.Detail.empty()) text += " (" + result.Detail + ")";
        return Fail(text);
    }
    if (state.PreviewSequences.empty()) return Fail(MessageText(Msg::ReadFailed) + " (no profile in " + args[0] + ")");
    std::cout << ProfilesJson(state.PreviewSequences, result.Note);
    return 0;
}

const CommandRegistration registration(
    "preview",
    {"prints the profiles of a file, as the library tree's preview shows them",
     {"FILE"},
     {{"FILE", "", "a profile file of a kind the library tree shows"}},
     {}},
    Preview);

} // namespace
} // namespace plz::cli
