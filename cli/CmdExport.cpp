// plenzor-cli export PROJECT.plz OUT [--format dxf]: writes the project as the
// window's Export does (the same writer, saved through a temporary file and a
// rename) and prints {"written": OUT, "format": "dxf", "profiles": n, "points": m}.
// A project that cannot be read, holds no profile or cannot be written fails
// with the reason on standard error and exit code 1; OUT is then left as it was.
#include <cstddef>
#include <functional>
#include <iostream>
#include <map>
#include <string>
#include <utility>

#include "Commands.h"
#include "Json.h"
#include "core/Messages.h"
#include "core/Project.h"
#include "library/ProfileFiles.h"
#include "library/ProjectFile.h"

namespace plz::cli {
namespace {

// Writes the project to path; returns 0 or the number of the message that says why not.
using Exporter = std::function<int(const Project& project, const std::string& path)>;

int ExportDxf(const Project& project, const std::string& path) {
    return EcrireFichier(ProjectExportPoints(project), path, "") == 1 ? 0 : Msg::OperationImpossible;
}

const std::map<std::string, Exporter>& Exporters() {
    static const std::map<std::string, Exporter> formats = {
        {"dxf", ExportDxf},
    };
    return formats;
}

int Export(const std::vector<std::string>& args) {
    // G-code is the planned cut, so it takes the options of a plan: it reads
    // them itself.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        if (args[i] != "--format" || args[i + 1] != "gcode") continue;
        std::vector<std::string> rest(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(i));
        rest.insert(rest.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 2, args.end());
        return ExportGcode(rest);
    }
    std::vector<std::string> paths;
    std::string format = "dxf";
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--format") {
            if (i + 1 >= args.size()) return Fail(UsageText("export"));
            format = args[++i];
        } else if (args[i].rfind("--", 0) == 0) {
            return Fail("unknown option: " + args[i] + "\n" + UsageText("export"));
        } else {
            paths.push_back(args[i]);
        }
    }
    if (paths.size() != 2) return Fail(UsageText("export"));
    const auto exporter = Exporters().find(format);
    if (exporter == Exporters().end()) {
        std::string known;
        for (const auto& entry : Exporters()) known += (known.empty() ? "" : ", ") + entry.first;
        known += ", gcode";
        return Fail("unknown format: " + format + " (known formats: " + known + ")");
    }

    const std::string outPath = ArgumentPath(paths[1]);
    const std::optional<Project> loaded = LoadProjectArgument(paths[0]);
    if (!loaded) return 1;
    const Project& project = *loaded;
    if (project.ProjectCount() == 0) return Fail(MessageText(Msg::NothingInBlock) + " (" + paths[0] + ")");
    if (const int message = exporter->second(project, outPath); message != 0)
        return Fail(MessageText(message) + " (cannot write " + paths[1] + ")");

    size_t points = 0;
    for (const Sequence& s : project.ProjectSequences) points += s.Points.size();
    std::cout << "{\"written\": " << JsonString(outPath) << ", \"format\": " << JsonString(format)
              << ", \"profiles\": " << project.ProjectCount() << ", \"points\": " << points << "}\n";
    return 0;
}

std::vector<CommandOption> ExportOptions() {
    std::vector<CommandOption> options = {
        {"--format", "dxf|gcode",
         "what to write: the project as a DXF drawing (when not given), or its planned cut as G-code, which "
         "takes the options below"},
    };
    for (CommandOption option : CutOptions()) {
        if (option.Name == "--machine")
            option.Text = "for gcode, a G-code machine of the settings file; else the one chosen in the window";
        options.push_back(std::move(option));
    }
    return options;
}

const CommandRegistration registration(
    "export",
    {"writes a project as a DXF drawing, as Export does, or its planned cut as G-code",
     {"PROJECT.plz OUT [--format dxf]",
      "--format gcode PROJECT.plz OUT.nc --machine GCODE-MACHINE [--material NAME] [--heat P] [--speed V] "
      "[--entry N] [--exit N] [--offset D] [--mode Normal|Expert] [--towers MM]"},
     {{"PROJECT.plz", "", "the project to export"},
      {"OUT", "", "the file to write; left as it was when the export fails"}},
     ExportOptions()},
    Export);

} // namespace
} // namespace plz::cli
