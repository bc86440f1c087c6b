// plenzor-cli wing OUT.plz --root SECTION --tip SECTION --root-chord MM
// --tip-chord MM --span MM [...]: a project of one wing panel, put in the
// project as the panel dialog puts it (Editor::SetPanel: checked, placed in
// the block) and written as the window saves it.
#include <algorithm>
#include <iostream>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "Commands.h"
#include "Json.h"
#include "core/Numbers.h"
#include "editor/Editor.h"
#include "editor/PanelSections.h"
#include "i18n/LanguageFile.h"
#include "library/Naca.h"
#include "library/ProfileFiles.h"
#include "library/ProfileLoading.h"
#include "library/ProjectFile.h"

namespace plz::cli {
namespace {

// Builds one wing panel from command-line options, has the editor check and place it, and saves a
// project whose block is cut down to the size of the two faces. ParseWingArguments fills the
// panel's numbers, then Wing settles the travel zone, reads both sections into the panel and hands
// it to Editor::SetPanel. The order counts: the sections are sampled with the parsed point count,
// and the editor is made with the final tower distance. Refusals travel as text until Wing gives
// them to Fail. Writing comes last, so a refused panel leaves an existing project untouched.
struct WingArguments {
    std::string Out;
    std::string Root, Tip;
    WingPanel Panel;
    // Empty when --towers is not given; Wing then keeps the tower distance of the machine's own
    // zone.
    std::optional<float> Towers;
    std::optional<std::string> Machine;
    // Empty when the parse succeeded. Otherwise the other members may be half filled and Wing does
    // not use them.
    std::string Error;
};

// A number of an option: a plain decimal, else the message that refuses it.
std::optional<double> OptionNumber(const std::string& option, std::string text, std::string& error) {
    // The error is written on refusal alone, which lets ParseWingArguments use it as the signal to
    // stop its loop.
    if (!IsDecimalNumber(text)) {
        error = "not a number for " + option + ": " + text;
        return std::nullopt;
    }
    return ParseNumber(text);
}

// Splits the text at its colons, then converts the first three fields: 0.3:6:4:upper gives a
// fraction of 0.3, a width of 6, a depth of 4 and the upper surface. Only the form is checked
// here; whether such a slot fits the panel is left to SetPanel, whose spar problems Wing reports
// under --spar.
std::optional<SparSlot> SparOf(const std::string& text, std::string& error) {
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        const size_t colon = text.find(':', start);
        // The last field has no colon after it, so npos is passed as the length and substr runs to
        // the end. A trailing colon adds an empty fifth field, which the count below refuses.
        fields.push_back(text.substr(start, colon == std::string::npos ? colon : colon - start));
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    const std::string form = "--spar takes FRACTION:WIDTH:DEPTH:upper|lower (such as 0.3:6:4:upper), not " + text;
    if (fields.size() != 4 || (fields[3] != "upper" && fields[3] != "lower")) {
        error = form;
        return std::nullopt;
    }
    double v[3];
    for (int k = 0; k < 3; ++k) {
        if (!IsDecimalNumber(fields[static_cast<size_t>(k)])) {
            error = form;
            return std::nullopt;
        }
        v[k] = ParseNumber(fields[static_cast<size_t>(k)]);
    }
    SparSlot spar;
    spar.ChordFraction = static_cast<float>(v[0]);
    spar.Width = static_cast<float>(v[1]);
    spar.Depth = static_cast<float>(v[2]);
    spar.Surface = fields[3] == "upper" ? PanelSurface::Upper : PanelSurface::Lower;
    return spar;
}

// Reads the options in any order and returns at the first fault, with its message in Error. An
// argument without leading dashes is the project to write; an option takes the next argument as
// its value, whatever that looks like, so --sweep -20 works. When a single-valued option is
// repeated, the last value stays.
WingArguments ParseWingArguments(const std::vector<std::string>& args) {
    WingArguments out;
    std::string& error = out.Error;
    // The chords and the span are plain floats that cannot show whether they were given, so that
    // is noted apart. A chord of 0 counts as given here and is left to the panel's own checks.
    bool rootChord = false, tipChord = false, span = false;
    // Stopping as soon as error is set keeps the first message from being overwritten by a later
    // one.
    for (size_t k = 0; k < args.size() && error.empty(); ++k) {
        const std::string& option = args[k];
        if (option.rfind("--", 0) != 0) {
            if (!out.Out.empty()) error = "more than one project to write: " + option;
            out.Out = option;
            continue;
        }
        if (k + 1 >= args.size()) {
            error = "missing value for " + option;
            break;
        }
        const std::string value = args[++k];
        WingPanel& p = out.Panel;
        // On a refused number this sets error and leaves the target as it was. It captures the
        // option and value of this turn of the loop by reference, so it must not outlive the turn.
        auto number = [&](float& target) {
            if (const auto v = OptionNumber(option, value, error)) target = static_cast<float>(*v);
        };
        if (option == "--root") out.Root = value;
        else if (option == "--tip") out.Tip = value;
        else if (option == "--root-chord") {
            number(p.RootChord);
            rootChord = true;
        } else if (option == "--tip-chord") {
            number(p.TipChord);
            tipChord = true;
        } else if (option == "--span") {
            number(p.Span);
            span = true;
        } else if (option == "--sweep") number(p.Sweep);
        else if (option == "--raise") number(p.Raise);
        else if (option == "--washout") number(p.WashoutDegrees);
        else if (option == "--pivot") number(p.Pivot);
        else if (option == "--gap") {
            // The number goes through a local because the lambda writes to a float reference.
            // After a refusal the stored 0 is never used, since error ends the parse.
            float gap = 0.0f;
            number(gap);
            p.Gap = gap;
        } else if (option == "--tip-kerf") {
            float kerf = 0.0f;
            number(kerf);
            p.TipKerf = kerf;
        } else if (option == "--towers") {
            float towers = 0.0f;
            number(towers);
            // The test on error keeps the message for text that is no number; without it, the 0
            // left in towers would replace it with this one. Written as a negated comparison, it
            // refuses 0 and negatives alike.
            if (error.empty() && !(towers > 0.0f)) error = "--towers must be above 0 mm: " + value;
            out.Towers = towers;
        } else if (option == "--points") {
            // Digits alone, six at most, keep std::stoi from throwing: the largest value is
            // 999999, well within an int. The empty text needs its own test because all_of is true
            // for an empty range.
            if (value.empty() || value.size() > 6 || !std::all_of(value.begin(), value.end(), [](char c) {
                    return c >= '0' && c <= '9';
                }))
                error = "--points takes a whole number of points per surface: " + value;
            else p.PointsPerSurface = std::stoi(value);
        } else if (option == "--root-side") {
            if (value == "left") p.RootSide = TowerSide::Left;
            else if (value == "right") p.RootSide = TowerSide::Right;
            else error = "--root-side is left or right: " + value;
        } else if (option == "--spar") {
            // The count is checked before the text is read, so one spar too many is reported as
            // such even when it is also malformed.
            if (p.Spars.size() >= MaxSparSlots)
                error = "at most " + std::to_string(MaxSparSlots) + " --spar: a panel has no fourth spar";
            else if (const auto spar = SparOf(value, error)) p.Spars.push_back(*spar);
        } else if (option == "--machine") {
            out.Machine = value;
        } else {
            error = "unknown option: " + option;
        }
    }
    // What is missing is only looked for after a clean parse; otherwise a mistyped option could be
    // reported as a missing chord.
    if (!error.empty()) return out;
    if (out.Out.empty()) error = "no project file to write given";
    else if (out.Root.empty() || out.Tip.empty()) error = "both --root and --tip are needed";
    else if (!rootChord || !tipChord || !span) error = "--root-chord, --tip-chord and --span are needed";
    return out;
}

// A section as SECTION names it: NACA digits, an airfoil DAT (brought to unit
// chord) or another drawing (its outlines in mm, as the library reads them).
struct SectionArgument {
    // Meaningful only while Error is empty.
    PanelSection Section;
    std::string Error;
};
// Turns the message number of ReadPanelSection into a text that starts with the option's name, so
// the user can tell whether the root or the tip was refused. The number 0 means success, and only
// then is the section moved out.
SectionArgument ReadSection(const std::string& option, const std::string& text, int pointsPerSurface) {
    SectionArgument out;
    // A path as the command line names it; NACA digits as they are.
    const std::string source = NamesNacaSection(text) || NacaDigitsOf(text) ? text : ArgumentPath(text);
    // The simplify divisor is that of a freshly made AppState, the same default Wing's own state
    // starts with.
    SectionRead read = ReadPanelSection(source, pointsPerSurface, AppState{}.SimplifyDivisor);
    switch (read.Message) {
    case 0: out.Section = std::move(read.Section); break;
    case Msg::NacaUnknownDigits:
        // Drops the five characters of the prefix, so naca:9999 is reported as 9999. The offset is
        // capped at the text's length because substr throws when it starts beyond the end.
        out.Error = option + ": unknown NACA digits " + text.substr(std::min<size_t>(5, text.size())) +
                    " (a 4- or 5-digit section of the NACA series, such as naca:2412 or naca:23012)";
        break;
    case Msg::PanelSectionNotAirfoil:
        out.Error = option + ": " + text + " is not an airfoil: its points do not run from the trailing edge " +
                    "round the leading edge and back";
        break;
    default: out.Error = option + ": cannot read " + text + ": " + MessageText(read.Message); break;
    }
    return out;
}

// The option a panel's value comes from.
const char* OptionOf(PanelField field) {
    // There is no default label, so a compiler that warns about unhandled enumerators can point
    // out a PanelField added without its option here. None leaves the switch for the general name
    // below.
    switch (field) {
    case PanelField::RootSection: return "--root";
    case PanelField::TipSection: return "--tip";
    case PanelField::RootChord: return "--root-chord";
    case PanelField::TipChord: return "--tip-chord";
    case PanelField::Span: return "--span";
    case PanelField::Sweep: return "--sweep";
    case PanelField::Raise: return "--raise";
    case PanelField::Washout: return "--washout";
    case PanelField::Pivot: return "--pivot";
    case PanelField::Points: return "--points";
    case PanelField::Gap: return "--gap";
    case PanelField::TipKerf: return "--tip-kerf";
    case PanelField::Spars: return "--spar";
    case PanelField::None: break;
    }
    return "the panel";
}

// Nests three levels: the face, its outlines, and the points of each as an x and y pair. A face
// with one outline of two points gives [[[0, 0], [120, 0]]], and a face without outlines gives [].
std::string FacesJson(const std::vector<Sequence>& face) {
    std::string out = "[";
    for (size_t k = 0; k < face.size(); ++k) {
        out += k ? ", [" : "[";
        for (size_t j = 0; j < face[k].Points.size(); ++j) {
            if (j) out += ", ";
            out += '[' + JsonFloat(face[k].Points[j].X) + ", " + JsonFloat(face[k].Points[j].Y) + ']';
        }
        out += ']';
    }
    return out + "]";
}

// Each step returns through Fail as soon as it is refused, with exit status 1. The JSON is printed
// only after the project has been written.
int Wing(const std::vector<std::string>& args) {
    WingArguments parsed = ParseWingArguments(args);
    if (!parsed.Error.empty()) return Fail(parsed.Error + "\n" + UsageText("wing"));

    // The machine whose travel the panel is placed in and whose towers it stands between.
    std::vector<std::string> machineArgs = {parsed.Out};
    // The output name fills the place of the plain project argument that ParseCutArguments is
    // given; the machine is passed on only when named, otherwise the settings decide it.
    if (parsed.Machine) machineArgs.insert(machineArgs.end(), {"--machine", *parsed.Machine});
    const CutArguments machine = ParseCutArguments(machineArgs, {}, SettingsPath());
    if (!machine.Error.empty()) return Fail(machine.Error);
    const LanguageLoadResult language = LoadLanguage(FrenchCode);
    if (!language.Set) return Fail(language.Error);
    // The lambda keeps its own copy of the labels, so the cut does not depend on the language
    // object staying alive.
    HeadlessCut cut(machine.Settings, [labels = language.Set->Labels](int n) { return labels(n); });
    if (!machine.Settings.Gcode && !cut.Valid()) return Fail("unknown machine type: " + machine.MachineName);
    TravelZone zone = cut.Context->Machine().Travel();
    // Must come before the editor is made, because the editor is constructed with this zone.
    if (parsed.Towers) zone.TowerDistance = *parsed.Towers;

    WingPanel& panel = parsed.Panel;
    // Pointers let one loop serve both ends: the text is read from the parsed arguments and the
    // result is moved straight into the panel that SetPanel receives.
    for (auto [option, text, section] :
         {std::tuple{"--root", &parsed.Root, &panel.Root}, {"--tip", &parsed.Tip, &panel.Tip}}) {
        SectionArgument read = ReadSection(option, *text, panel.PointsPerSurface);
        if (!read.Error.empty()) return Fail(read.Error);
        *section = std::move(read.Section);
    }

    AppState app;
    Editor editor(app, zone);
    // The block starts at the largest size the editor allows, so that the panel is not refused for
    // the size of a default block. It is reduced to the faces once they are known.
    app.CurrentProject.BlockWidth = editor.MaxBlockWidth();
    app.CurrentProject.BlockHeight = editor.MaxBlockHeight();
    // A result of 0 means the panel was taken into the project, which the dereference of
    // project.Panel below relies on. Otherwise each problem becomes a line that names the option
    // to change.
    if (const int message = editor.SetPanel(panel); message != 0) {
        std::string text;
        for (const PanelProblem& problem : editor.PanelProblems()) {
            if (!text.empty()) text += '\n';
            text += std::string(OptionOf(problem.Field)) + ": " + MessageText(problem.Message) +
                    (problem.Detail.empty() ? std::string() : " (" + problem.Detail + ")");
        }
        // A refusal that lists no problem of its own still gets a text, from the returned message
        // number.
        if (text.empty()) text = MessageText(message) + " (message " + std::to_string(message) + ")";
        return Fail(text);
    }

    // The block around both faces, with the placement margins on every side.
    Project& project = app.CurrentProject;
    const PanelFaces faces = BuildPanelFaces(*project.Panel);
    // Both maxima start at 0, so the block is measured from the origin and not from the faces' own
    // left and lower edges.
    float right = 0.0f, top = 0.0f;
    for (const auto* face : {&faces.Root, &faces.Tip})
        for (const Sequence& s : *face)
            for (const SequencePoint& q : s.Points) {
                right = std::max(right, q.X);
                top = std::max(top, q.Y);
            }
    // With the faces reaching 250 mm to the right, a placement margin of 20 and a travel margin of
    // 5, the width is 250 + 20 - 5 = 265 mm. The height adds its placement margin alone.
    const float width = right + zone.PlacementMarginX - zone.TravelMargin;
    const float height = top + zone.PlacementMarginY;
    // The hundredth of a millimetre absorbs float rounding. Against a limit of 600 mm, a width of
    // 600.005 passes and is cut back to 600 below, while 600.02 is refused.
    if (width > editor.MaxBlockWidth() + 0.01f || height > editor.MaxBlockHeight() + 0.01f)
        return Fail("the panel's faces need a block of " + FormatNumber(width, 1, 0) + " x " +
                    FormatNumber(height, 1, 0) +
                    " mm: larger than the machine's " + FormatNumber(editor.MaxBlockWidth(), 1, 0) + " x " +
                    FormatNumber(editor.MaxBlockHeight(), 1, 0) + " mm");
    project.BlockWidth = std::min(width, editor.MaxBlockWidth());
    project.BlockHeight = std::min(height, editor.MaxBlockHeight());

    // The path is made absolute for writing and for the JSON; the error message shows it as it was
    // typed.
    const std::string out = ArgumentPath(parsed.Out);
    if (!WriteProjectFile(out, project)) return Fail("cannot write the project " + parsed.Out);
    std::cout << "{\"project\": " << JsonString(out) << ", \"block_width\": " << JsonFloat(project.BlockWidth)
              << ", \"block_height\": " << JsonFloat(project.BlockHeight)
              << ", \"tower_distance\": " << JsonFloat(zone.TowerDistance)
              << ",\n\"root_face\": " << FacesJson(faces.Root)
              << ",\n\"tip_face\": " << FacesJson(faces.Tip) << "}\n";
    return 0;
}

// The options here must match those ParseWingArguments knows: RunCommandLine refuses an undeclared
// one before Wing runs. The value words matter as well, as their number tells how many arguments
// to pass over; the spar's form has no space and so counts as one.
const CommandRegistration registration(
    "wing",
    {"writes a project of one wing panel: a root section and a tip section on the two towers",
     {"OUT.plz --root SECTION --tip SECTION --root-chord MM --tip-chord MM --span MM [--sweep MM] [--raise MM] "
      "[--washout DEG] [--pivot F] [--points N] [--gap MM] [--root-side left|right] "
      "[--spar F:WIDTH:DEPTH:upper|lower]... [--tip-kerf MM] [--towers MM] [--machine NAME]"},
     {{"OUT.plz", "", "the project to write"}},
     {
         {"--root", "SECTION", "the root's section: naca:DIGITS, an airfoil DAT file or another drawing"},
         {"--tip", "SECTION", "the tip's section, as --root"},
         {"--root-chord", "MM", "the root's chord (for a drawing that is not an airfoil: its width)"},
         {"--tip-chord", "MM", "the tip's chord"},
         {"--span", "MM", "the distance between the two foam faces"},
         {"--sweep", "MM", "the tip's leading edge behind the root's (0 when not given)"},
         {"--raise", "MM", "the tip above the root (0 when not given)"},
         {"--washout", "DEG", "positive lowers the tip's leading edge, turning it about the pivot (0)"},
         {"--pivot", "F", "the washout's pivot, a fraction of the tip chord (0.25)"},
         {"--points", "N", "points per surface (80; a drawing gets twice that in all)"},
         {"--gap", "MM", "from the root's tower to the root face (else the panel is centred between the towers)"},
         {"--root-side", "left|right", "the tower the root stands by (left)"},
         {"--spar", "F:WIDTH:DEPTH:upper|lower", "a spar slot at chord fraction F, in mm; up to three"},
         {"--tip-kerf", "MM", "the tip's own kerf (else the root's)"},
         {"--towers", "MM", "the distance between the towers (else the machine's)"},
         {"--machine", "NAME", "the machine whose travel and towers the panel is placed for (else the window's)"},
     }},
    Wing);

} // namespace
} // namespace plz::cli
