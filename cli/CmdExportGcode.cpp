// plenzor-cli export --format gcode PROJECT.plz OUT.nc [the options of plan]
// (the rest of export is in CmdExport.cpp): plans the cut as the validation panel does, for the G-code machine named
// with --machine, and writes it as G-code.
#include <filesystem>
#include <iostream>
#include <sstream>

#include "Commands.h"
#include "Json.h"
#include "panels/GcodeExport.h"
#include "machine/grbl/GcodeWriter.h"
#include "CutArguments.h"
#include "i18n/LanguageFile.h"

namespace plz::cli {

int ExportGcode(const std::vector<std::string>& args) {
    // The output file is the second plain argument; the rest is a plan's.
    std::vector<std::string> planArgs;
    std::string output;
    int plain = 0;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k].rfind("--", 0) == 0) {
            planArgs.push_back(args[k]);
            if (k + 1 < args.size()) planArgs.push_back(args[++k]);
        } else if (++plain == 2) {
            output = args[k];
        } else {
            planArgs.push_back(args[k]);
        }
    }
    if (output.empty()) return Fail("no output file given\n" + UsageText("export"));
    const CutArguments parsed = ParseCutArguments(planArgs, {}, SettingsPath());
    if (!parsed.Error.empty()) return Fail(parsed.Error + "\n" + UsageText("export"));
    if (!parsed.Settings.Gcode)
        return Fail("no G-code machine named " + parsed.MachineName + " in " + SettingsPath() + "\n" + UsageText("export"));
    const std::unique_ptr<HeadlessCut> planned = PlanCut(parsed);
    if (!planned) return 1;
    HeadlessCut& cut = *planned;
    const std::vector<std::string> lines = GcodeOfPlannedCut(*cut.Session, cut.App, std::filesystem::path(parsed.ProjectPath).filename().string());
    if (!SaveGcodeFile(ArgumentPath(output), lines)) return Fail("cannot write " + output);

    std::ostringstream out;
    out << "{\"file\": " << JsonString(output) << ", \"lines\": " << lines.size()
        << ", \"points\": " << cut.Session->Cut.Wire.Points.size() << ", \"messages\": " << JsonIntegers(cut.Person.Messages)
        << ", \"motion_seconds\": " << JsonFloat(cut.Session->MotionSeconds) << ", \"warmup_seconds\": " << cut.Session->WarmUpSeconds
        << "}\n";
    std::cout << out.str();
    return 0;
}

} // namespace plz::cli
