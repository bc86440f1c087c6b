// plenzor-cli cut PROJECT.plz [the options of plan] [--stop-at-record K
// --then resume|return-0|return-1|return-2|abandon]: runs the whole cut on
// the simulated machine with a virtual clock, answering Yes to every
// question, and prints what was shown, how the cut ended and where the wire
// went.
#include <charconv>
#include <iostream>
#include <sstream>

#include "Commands.h"
#include "Json.h"
#include "CutArguments.h"
#include "i18n/LanguageFile.h"

namespace plz::cli {

namespace {

constexpr const char* Usage =
    "usage: plenzor-cli cut PROJECT.plz [--machine NAME] [--material NAME] [--heat P] [--speed V] "
    "[--entry N] [--exit N] [--offset D] [--mode Normal|Expert] "
    "[--stop-at-record K --then resume|return-0|return-1|return-2|abandon]";

int RunCut(const std::vector<std::string>& args) {
    const CutArguments parsed = ParseCutArguments(args, {"--stop-at-record", "--then"}, SettingsPath());
    if (!parsed.Error.empty()) return Fail(parsed.Error + "\n" + Usage);
    if (parsed.Settings.Gcode)
        return Fail(parsed.Settings.Machine + " is a G-code machine: cut runs the simulated interpolator only; "
                    "write its G-code with export --format gcode, or cut from the window through its port");
    int32_t stopAt = 0;
    std::string then;
    for (const auto& [option, value] : parsed.Extra) {
        if (option == "--then") {
            then = value;
            continue;
        }
        const auto result = std::from_chars(value.data(), value.data() + value.size(), stopAt);
        if (result.ec != std::errc() || result.ptr != value.data() + value.size() || stopAt < 2)
            return Fail("--stop-at-record needs a record number of 2 or more (1 is the warm-up): " + value);
    }
    const bool knownThen = then == "resume" || then == "return-0" || then == "return-1" || then == "return-2" ||
                           then == "abandon";
    if ((stopAt > 0) != !then.empty() || (!then.empty() && !knownThen)) return Fail(Usage);

    const std::unique_ptr<HeadlessCut> planned = PlanCut(parsed);
    if (!planned) return 1;
    HeadlessCut& cut = *planned;
    if (stopAt > 0) {
        // Stop once the machine is half-way through record K.
        MachineContext& m = *cut.Context;
        cut.Person.OnPump = [&m, stopAt](HeadlessOperator& person) {
            if (!Streaming(m.Panels.Cut.Phase) || (m.Buffer[1] != CmdInformation && m.Buffer[1] != CmdData)) return;
            if (m.ReplyRecord() != stopAt || static_cast<size_t>(stopAt) > m.BurstRecords.size()) return;
            if (2 * static_cast<int64_t>(m.ReplyRemainingTicks()) <
                m.BurstRecords[static_cast<size_t>(stopAt - 1)].Ticks) {
                person.StopRequested = true;
                person.OnPump = nullptr;
            }
        };
    }
    cut.Run();
    cut.Person.OnPump = nullptr;
    CutSession& session = *cut.Session;
    if (session.Outcome == CutOutcome::Stopped && !then.empty()) {
        if (then == "resume") {
            session.RepriseDecoupe();
        } else if (then == "abandon") {
            session.AnnulerReprise();
        } else {
            session.ReturnRoute = then.back() - '0';
            session.LancerRetour();
        }
    }

    std::ostringstream out;
    out << "{\"messages\": " << JsonIntegers(cut.Person.Messages)
        << ", \"outcome\": " << JsonString(CutOutcomeName(cut.Session->Outcome)) << ",\n\"trace\": [";
    const auto& trace = cut.Machine->Trace();
    for (size_t k = 0; k < trace.size(); ++k)
        out << (k ? ", [" : "[") << trace[k].Position[0] << ", " << trace[k].Position[1] << "]";
    const auto final = cut.Machine->Position();
    out << "],\n\"final_steps\": [" << final[0] << ", " << final[1] << ", " << final[2] << ", " << final[3]
        << "], \"simulated_seconds\": " << JsonNumber(cut.Clock.Now()) << "}\n";
    std::cout << out.str();
    return 0;
}

const CommandRegistration registration("cut", RunCut);

} // namespace

} // namespace plz::cli
