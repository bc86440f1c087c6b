// plenzor-cli texts CODE [MACHINE_TYPE]: the texts of the language set that
// CODE selects, as the program shows them with that machine type
// (Plenzor_v1.2 when none is given), numbers written with a point.
#include <iostream>
#include <sstream>

#include "Commands.h"
#include "Json.h"
#include "i18n/LanguageFile.h"
#include "settings/MachineType.h"

namespace plz::cli {

namespace {

int PrintTexts(const std::vector<std::string>& args) {
    if (args.empty() || args.size() > 2) return Fail(UsageText("texts"));
    // The program falls back to French for a code it does not know; asked by
    // name, an unknown code is an error, not French in disguise.
    if (ResolveLanguageCode(args[0]) != args[0]) {
        std::string known;
        for (const LanguageCode& code : LanguageCodes()) known += std::string(known.empty() ? "" : ", ") + code.Code;
        return Fail("unknown language code: " + args[0] + " (known codes: " + known + ")");
    }
    const LanguageLoadResult loaded = LoadLanguage(args[0]);
    if (!loaded.Set) return Fail(loaded.Error);

    MachineFigures figures;
    figures.MachineTypeName = args.size() > 1 ? args[1] : MachineTypeV12;
    MachineType machine;
    if (LoadMachineType(figures.MachineTypeName, machine)) figures = FiguresOf(figures.MachineTypeName, machine);
    const LanguageSet set = BuildLanguageTexts(*loaded.Set, figures, ".");

    std::ostringstream out;
    out << "{\"code\": " << JsonString(set.Code) << ", \"flag\": " << JsonString(set.Flag) << ",\n\"messages\": {";
    for (int n = 1; n <= MessageCount; ++n) {
        out << (n > 1 ? ",\n" : "\n") << "  \"" << n << "\": {\"text\": " << JsonString(set.Messages.Text(n))
            << ", \"title\": " << JsonString(set.Messages.Title(n)) << '}';
    }
    out << "},\n\"labels\": {";
    for (int n = 1; n <= LabelCount; ++n)
        out << (n > 1 ? ",\n" : "\n") << "  \"" << n << "\": " << JsonString(set.Labels(n));
    out << "},\n\"controls\": {";
    bool first = true;
    for (const ControlText& control : set.Controls.All()) {
        out << (first ? "\n" : ",\n") << "  " << JsonString(control.Key) << ": " << JsonString(control.Text);
        first = false;
    }
    out << "}}\n";
    std::cout << out.str();
    return 0;
}

const CommandRegistration registration(
    "texts",
    {"prints the texts of a language, as the window shows them",
     {"CODE [MACHINE_TYPE]"},
     {{"CODE", "", "the language's code; an unknown one is refused with the list of known codes"},
      {"MACHINE_TYPE", "", "the machine type whose figures the texts show (" + std::string(MachineTypeV12) +
                               " when not given)"}},
     {}},
    PrintTexts);

} // namespace

} // namespace plz::cli
