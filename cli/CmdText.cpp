// plenzor-cli text TEXT --font FAMILY --height MM: the outlines of TEXT set in
// an installed font, capitals MM tall, as the preview would show them (the
// output of `preview`). The fonts are read through Qt's font engine on its
// offscreen platform, in the toolkit module, so no display is needed.
#include <dlfcn.h>

#include <iostream>
#include <optional>
#include <string>

#include "Commands.h"
#include "ProfilesJson.h"
#include "QtPictureReader.h"
#include "core/Numbers.h"
#include "core/Project.h"
#include "library/ProfileLoading.h"
#include "library/TextOutlines.h"

namespace plz::cli {
namespace {

int Text(const std::vector<std::string>& args) {
    std::optional<std::string> text, font, height;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--font" && k + 1 < args.size() && !font) font = args[++k];
        else if (args[k] == "--height" && k + 1 < args.size() && !height) height = args[++k];
        else if (!text && args[k].rfind("--", 0) != 0) text = args[k];
        else return Fail(UsageText("text"));
    }
    if (!text || !font || !height) return Fail(UsageText("text"));
    if (!IsDecimalNumber(*height)) return Fail("not a height in mm: " + *height);
    const double mm = ParseNumber(*height);
    if (!(mm > 0.0) || mm > 10000.0) return Fail("the height must be above 0 and at most 10000 mm: " + *height);

    std::string error;
    void* module = ToolkitModule(error);
    using TextEntry = int (*)(const char*, const char*, std::vector<OutlineStep>*, double*);
    const auto entry = module ? reinterpret_cast<TextEntry>(::dlsym(module, ToolkitTextSymbol)) : nullptr;
    if (!entry) return Fail("the font module is missing: " + (error.empty() ? std::string(ToolkitTextSymbol) : error));
    std::vector<OutlineStep> steps;
    double capHeight = 0.0;
    if (!entry(text->c_str(), font->c_str(), &steps, &capHeight)) return Fail("font not installed: " + *font);
    AppState state;
    ProfilesRead read = TextOutlineProfiles(steps, capHeight, mm, state.SimplifyDivisor);
    if (!read.Ok()) return Fail(read.Detail);
    state.PreviewSequences = std::move(read.Profiles);
    FinishPreview(state);
    std::cout << ProfilesJson(state.PreviewSequences);
    return 0;
}

const CommandRegistration registration(
    "text",
    {"prints the outlines of a text set in an installed font, as a preview",
     {"TEXT --font FAMILY --height MM"},
     {{"TEXT", "", "the text to set"}},
     {
         {"--font", "FAMILY", "an installed font family, such as \"DejaVu Sans\""},
         {"--height", "MM", "how tall the capitals are, in mm (above 0, at most 10000)"},
     }},
    Text);

} // namespace
} // namespace plz::cli
