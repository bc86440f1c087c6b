/*
 * Reads pictures through a shared module loaded at run time on first need. Both functions keep
 * their outcome in static variables: once loading has succeeded or failed, later calls get the
 * same result or the same reason without another try.
 */
#include "QtPictureReader.h"

#include <dlfcn.h>

#include "settings/ProgramFolder.h"

namespace plz::cli {

void* ToolkitModule(std::string& error) {
    static void* module = nullptr;
    static std::string loadError;
    if (!module && loadError.empty()) {
        // Beside the program in its build folder; in lib/plenzor beside bin once installed.
        const std::string folder = ExecutableFolder() + "/";
        for (const std::string& candidate : {folder + PLENZOR_PICTURE_MODULE, folder + "../lib/plenzor/" PLENZOR_PICTURE_MODULE}) {
            module = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (module) break;
            // dlerror may return null; the path is then used, so that loadError is not left empty
            // after a failure, which would make the next call try again.
            const char* failure = ::dlerror();
            loadError += (loadError.empty() ? "" : "; ") + std::string(failure ? failure : candidate);
        }
        // A failure in the first folder no longer matters once the second has loaded.
        if (module) loadError.clear();
    }
    error = loadError;
    return module;
}

ImageReadResult ReadPictureWithToolkit(const std::string& path, PictureRowSink& sink) {
    static ToolkitReader reader = nullptr;
    static std::string loadError;
    if (!reader && loadError.empty()) {
        void* module = ToolkitModule(loadError);
        if (module) reader = reinterpret_cast<ToolkitReader>(::dlsym(module, ToolkitReaderSymbol));
        if (module && !reader) loadError = std::string(PLENZOR_PICTURE_MODULE) + " lacks " + ToolkitReaderSymbol;
        if (reader) loadError.clear();
    }
    ImageReadResult result;
    if (!reader) {
        result.Error = ImageReadError::CannotOpen;
        result.Detail = "the picture reader module is missing: " + loadError;
        return result;
    }
    // The return value is dropped because the outcome is in result.
    reader(path.c_str(), &sink, &result);
    return result;
}

} // namespace plz::cli
