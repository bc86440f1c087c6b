// plenzor-cli preview FILE: loads FILE as a click on it in the library tree
// does and prints the preview's profiles after the finishing steps:
// {"profiles": [{"points": [[x, y], ...], "min_x", "max_x", "min_y", "max_y"}, ...]}.
// On failure the message text goes to standard error and the exit code is 1.
#include <iostream>
#include <string>

#include "Commands.h"
#include "Json.h"
#include "core/Project.h"
#include "i18n/LanguageFile.h"
#include "library/ProfileLoading.h"

namespace plz::cli {
namespace {

std::string MessageText(int number, const std::string& language) {
    const LanguageLoadResult loaded = LoadLanguage(language);
    if (loaded.Set) return loaded.Set->Messages.Text(number);
    return "message " + std::to_string(number);
}

int Preview(const std::vector<std::string>& args) {
    if (args.size() != 1) return Fail("usage: plenzor-cli preview FILE");
    AppState state;
    const LoadResult result = LoadPreview(state, args[0]);
    if (!result.Ok()) {
        std::string text = MessageText(result.Message, state.LanguageName);
        if (!result.Detail.empty()) text += " (" + result.Detail + ")";
        return Fail(text);
    }
    std::string out = "{\"profiles\": [";
    for (size_t k = 0; k < state.PreviewSequences.size(); ++k) {
        const Sequence& s = state.PreviewSequences[k];
        out += k ? ",\n  {\"points\": [" : "\n  {\"points\": [";
        for (size_t j = 0; j < s.Points.size(); ++j) {
            if (j) out += ", ";
            out += '[' + JsonNumber(s.Points[j].X) + ", " + JsonNumber(s.Points[j].Y) + ']';
        }
        out += "], \"min_x\": " + JsonNumber(s.MinX) + ", \"max_x\": " + JsonNumber(s.MaxX) +
               ", \"min_y\": " + JsonNumber(s.MinY) + ", \"max_y\": " + JsonNumber(s.MaxY) + '}';
    }
    out += state.PreviewSequences.empty() ? "]}\n" : "\n]}\n";
    std::cout << out;
    return 0;
}

static CommandRegistration registration("preview", Preview);

} // namespace
} // namespace plz::cli
