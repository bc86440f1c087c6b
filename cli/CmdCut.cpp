// plenzor-cli cut PROJECT.plz [the options of plan] [--stop-at-record K
// --then resume|return-0|return-1|return-2|abandon]: runs the whole cut,
// answering Yes to every question, and prints what was shown, how the cut
// ended and where the wire went. A built-in machine type is its simulator on
// a virtual clock; a G-code machine is its controller on its serial port, in
// real time, with the progress on standard error.
#include <charconv>
#include <csignal>
#include <iostream>
#include <sstream>

#include "Commands.h"
#include "Json.h"
#include "CutArguments.h"
#include "i18n/LanguageFile.h"

namespace plz::cli {

namespace {

volatile sig_atomic_t interrupted = 0;
void OnInterrupt(int) { interrupted = 1; }

// Ctrl-C stops the wire at the running procedure's next poll, for the time
// of the cut; the default comes back after it.
class InterruptGuard {
public:
    InterruptGuard() {
        interrupted = 0;
        struct sigaction action {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &previous_);
        sigaction(SIGTERM, &action, &previousTerm_);
    }
    ~InterruptGuard() {
        sigaction(SIGINT, &previous_, nullptr);
        sigaction(SIGTERM, &previousTerm_, nullptr);
    }

private:
    struct sigaction previous_ {};
    struct sigaction previousTerm_ {};
};

// The progress on standard error, a line each time the percentage or the
// phase changes, so that standard output holds the JSON document alone.
class ProgressLines {
public:
    void Show(const CutPanelState& panel) {
        const int percent = static_cast<int>(100.0 * panel.Progress);
        if (percent == percent_ && panel.Phase == phase_) return;
        percent_ = percent;
        phase_ = panel.Phase;
        std::cerr << PhaseName(panel.Phase) << ' ' << percent << " %";
        if (panel.Phase == CutPhase::Cutting) std::cerr << " segment " << panel.Segment << '/' << panel.SegmentCount;
        std::cerr << ", " << static_cast<long>(panel.RemainingSeconds) << " s left\n";
    }

private:
    static const char* PhaseName(CutPhase phase) {
        switch (phase) {
        case CutPhase::Homing: return "homing";
        case CutPhase::WarmingUp: return "warming up";
        case CutPhase::Cutting: return "cutting";
        case CutPhase::Stopped: return "stopped";
        case CutPhase::Returning: return "returning";
        case CutPhase::Idle: break;
        }
        return "idle";
    }
    int percent_ = -1;
    CutPhase phase_ = CutPhase::Idle;
};

// Seconds from the start of the run to half-way through record K (1 the
// warm-up, K the (K - 1)th segment), as the plan times it.
double HalfWayThroughRecord(const MachineTiming& timing, int32_t record) {
    double at = timing.WarmUpSeconds;
    const size_t segment = static_cast<size_t>(record - 2);
    for (size_t k = 0; k < segment && k < timing.SegmentSeconds.size(); ++k) at += timing.SegmentSeconds[k];
    if (segment < timing.SegmentSeconds.size()) at += 0.5 * timing.SegmentSeconds[segment];
    return at;
}

int RunCut(const std::vector<std::string>& args) {
    const CutArguments parsed = ParseCutArguments(args, {"--stop-at-record", "--then"}, SettingsPath());
    if (!parsed.Error.empty()) return Fail(parsed.Error + "\n" + UsageText("cut"));
    if (parsed.Settings.Gcode && parsed.Settings.Gcode->Port.empty())
        return Fail(parsed.MachineName + " is a G-code machine with no serial port: "
                    "set its port in the window's G-code machine dialog, or write its G-code with export --format gcode");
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
    if ((stopAt > 0) != !then.empty() || (!then.empty() && !knownThen)) return Fail(UsageText("cut"));

    const std::unique_ptr<HeadlessCut> planned = PlanCut(parsed);
    if (!planned) return 1;
    HeadlessCut& cut = *planned;
    CutSession& session = *cut.Session;
    MachineContext& m = *cut.Context;
    if (stopAt > 0) {
        if (static_cast<size_t>(stopAt) > cut.Planned.Timing.SegmentSeconds.size() + 1)
            return Fail("--stop-at-record " + std::to_string(stopAt) + " is past the cut's last segment");
        // Stop once the wire is half-way through record K, as the plan times it.
        const double at = HalfWayThroughRecord(cut.Planned.Timing, stopAt);
        cut.Person.OnPump = [&m, at](HeadlessOperator& person) {
            if (m.Panels.Cut.Phase != CutPhase::Cutting || m.Panels.Cut.ElapsedSeconds < at) return;
            person.StopRequested = true;
            person.OnPump = nullptr;
        };
    }
    // A simulated machine's cut is over in a blink: only a real one's progress is worth following.
    ProgressLines progress;
    if (!m.Machine().Capabilities().Simulated) {
        const auto published = m.Panels.Published;
        m.Panels.Published = [&, published] {
            if (published) published();
            progress.Show(m.Panels.Cut);
        };
    }

    InterruptGuard guard;
    cut.Person.Interrupt = &interrupted;
    cut.Run();
    cut.Person.OnPump = nullptr;
    if (interrupted && session.Outcome == CutOutcome::Stopped) {
        // Ctrl-C: the wire stays where it stopped, cold.
        session.AnnulerReprise();
    } else if (session.Outcome == CutOutcome::Stopped && !then.empty()) {
        if (then == "resume") {
            session.RepriseDecoupe();
        } else if (then == "abandon") {
            session.AnnulerReprise();
        } else {
            session.ReturnRoute = then.back() - '0';
            session.LancerRetour();
        }
    }
    // Whatever happened, nothing is left hot or moving.
    if (interrupted) m.Machine().MakeSafe();

    std::ostringstream out;
    out << "{\"messages\": " << JsonIntegers(cut.Person.Messages)
        << ", \"outcome\": " << JsonString(CutOutcomeName(session.Outcome));
    if (!parsed.Settings.Gcode) {
        // The simulated interpolator tells where its motors went, step by
        // step: channels 1 to 4, the left tower then the right.
        out << ",\n\"trace\": [";
        const auto& trace = cut.Machine->Trace();
        for (size_t k = 0; k < trace.size(); ++k) {
            const auto& p = trace[k].Position;
            out << (k ? ", [" : "[") << p[0] << ", " << p[1] << ", " << p[2] << ", " << p[3] << "]";
        }
        const auto final = cut.Machine->Position();
        out << "],\n\"final_steps\": [" << final[0] << ", " << final[1] << ", " << final[2] << ", " << final[3]
            << "], \"simulated_seconds\": " << JsonNumber(cut.Clock.Now());
    } else {
        // A controller says where the wire is in its status reports. The time
        // is the link's: the wall clock's on a real port, the virtual one on
        // the simulated controller.
        const WireState& wire = m.Panels.Wire;
        // The right tower apart from the left on four axes, where a panel left it.
        out << ",\n\"final_position\": [" << JsonNumber(wire.X) << ", " << JsonNumber(wire.Y)
            << "], \"final_right\": [" << JsonNumber(wire.RightX) << ", " << JsonNumber(wire.RightY)
            << "], \"seconds\": " << JsonNumber(m.Grbl.Time->Now());
    }
    out << "}\n";
    std::cout << out.str();
    // What the machine said of a refusal or a fault, for the person at the terminal.
    for (const std::string& detail : cut.Person.Details) std::cerr << detail << '\n';
    if (interrupted) {
        std::cerr << "interrupted: the wire was stopped and the heat switched off\n";
        return 130;
    }
    return 0;
}

std::vector<CommandOption> CutCommandOptions() {
    std::vector<CommandOption> options = CutOptions();
    options.push_back({"--stop-at-record", "K",
                       "stop the wire half-way through record K (2 or more: 1 is the warm-up), with --then"});
    options.push_back({"--then", "resume|return-0|return-1|return-2|abandon",
                       "after the stop: resume the cut, take return route 0, 1 or 2, or abandon the cut"});
    return options;
}

const CommandRegistration registration(
    "cut",
    {"runs a whole cut on the simulator or a G-code machine, answering Yes to every question",
     {"PROJECT.plz [--machine NAME] [--material NAME] [--heat P] [--speed V] [--entry N] [--exit N] [--offset D] "
      "[--mode Normal|Expert] [--links as-drawn|around] [--towers MM] "
      "[--stop-at-record K --then resume|return-0|return-1|return-2|abandon]"},
     {{"PROJECT.plz", "", "the project to cut"}},
     CutCommandOptions()},
    RunCut);

} // namespace

} // namespace plz::cli
