// plenzor-cli plan PROJECT.plz [--machine NAME] [--material NAME] [--heat P]
// [--speed V] [--entry N] [--exit N] [--offset D] [--mode Normal|Expert]
// [--links as-drawn|around]:
// builds the cut as the validation panel does and prints its pieces, the
// wire on both faces and both towers, the messages shown on the way, and the
// duration.
#include <iostream>
#include <sstream>

#include "Commands.h"
#include "Json.h"
#include "CutArguments.h"
#include "i18n/LanguageFile.h"

namespace plz::cli {

namespace {

std::string Points(const Sequence& s) {
    std::string out = "[";
    for (size_t k = 0; k < s.Points.size(); ++k) {
        out += k ? ", [" : "[";
        out += JsonFloat(s.Points[k].X) + ", " + JsonFloat(s.Points[k].Y) + "]";
    }
    return out + "]";
}

// The wire on both faces and both towers, the placed sections, and what the
// plan warns of. (A refused plan prints nothing here: its message and where
// it is refused go to standard error.)
std::string FacesJson(const CutPlan& plan) {
    const FacePlan& f = plan.Faces;
    std::string out = ",\n\"root\": " + Points(f.Root) + ",\n\"tip\": " + Points(f.Tip) + ",\n\"left\": " +
                      Points(f.Left) + ",\n\"right\": " + Points(f.Right) + ",\n\"root_section\": " +
                      Points(f.RootSection) + ",\n\"tip_section\": " + Points(f.TipSection);
    out += ",\n\"warnings\": [";
    for (size_t k = 0; k < plan.Warnings.size(); ++k) {
        const PlanWarning& w = plan.Warnings[k];
        out += (k ? ", " : "") + std::string("{\"message\": ") + std::to_string(w.Message) +
               ", \"text\": " + JsonString(MessageText(w.Message)) + ", \"point\": " + std::to_string(w.Point) +
               ", \"last_point\": " + std::to_string(w.Last) + ", \"tower\": " + std::to_string(w.Tower) + "}";
    }
    return out + "]";
}

// The moves that run through a piece: [{"from": i, "to": j, "crosses": k}],
// pieces numbered from 1 in project order, 0 for the entry's start or the exit's end.
std::string Crossings(const CutPlan& plan) {
    std::string out = "[";
    for (size_t k = 0; k < plan.Crossings.size(); ++k) {
        const LinkCrossing& x = plan.Crossings[k];
        out += (k ? ", " : "") + std::string("{\"from\": ") + std::to_string(x.From) + ", \"to\": " +
               std::to_string(x.To) + ", \"crosses\": " + std::to_string(x.Crosses) + "}";
    }
    return out + "]";
}

int Plan(const std::vector<std::string>& args) {
    const CutArguments parsed = ParseCutArguments(args, {}, SettingsPath());
    if (!parsed.Error.empty()) return Fail(parsed.Error + "\n" + UsageText("plan"));
    const std::unique_ptr<HeadlessCut> planned = PlanCut(parsed);
    if (!planned) return 1;
    HeadlessCut& cut = *planned;

    const CutSession& session = *cut.Session;
    std::ostringstream out;
    out << "{\"path\": " << Points(session.Cut.Path) << ",\n\"entry\": " << Points(session.Cut.Entry)
        << ",\n\"exit\": " << Points(session.Cut.Exit) << ",\n\"offset_path\": " << Points(session.Cut.OffsetPath)
        << ",\n\"wire\": " << Points(session.Cut.Wire) << FacesJson(cut.Planned)
        << ",\n\"messages\": " << JsonIntegers(cut.Person.Messages)
        << ",\n\"crossings\": " << Crossings(cut.Planned)
        << ",\n\"motion_seconds\": " << (session.MotionSeconds < 0.0f ? "null" : JsonFloat(session.MotionSeconds))
        << ", \"warmup_seconds\": " << session.WarmUpSeconds
        << ", \"duration_text\": " << JsonString(session.DurationText)
        << ", \"records\": " << cut.Planned.Timing.QueuedRecords << "}\n";
    std::cout << out.str();
    return 0;
}

const CommandRegistration registration(
    "plan",
    {"plans a project's cut as the validation panel does: paths, both faces and towers, messages, duration",
     {"PROJECT.plz [--machine NAME] [--material NAME] [--heat P] [--speed V] [--entry N] [--exit N] [--offset D] "
      "[--mode Normal|Expert] [--links as-drawn|around] [--towers MM]"},
     {{"PROJECT.plz", "", "the project to plan"}},
     CutOptions()},
    Plan);

} // namespace

} // namespace plz::cli
