#include "machine/grbl/GcodeWriter.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"
#include "core/Numbers.h"
#include "settings/IniFile.h"

namespace plz {
namespace {

// Comments hold printable ASCII only, without the parentheses that would end
// them early; each other character becomes '?'.
std::string Comment(const std::string& text) {
    std::string inside;
    for (size_t k = 0; k < text.size(); ++k) {
        const unsigned char c = static_cast<unsigned char>(text[k]);
        if (c >= 0x80) {
            while (k + 1 < text.size() && (static_cast<unsigned char>(text[k + 1]) & 0xC0) == 0x80) ++k;
            inside += '?';
        } else if (c == '(') {
            inside += '[';
        } else if (c == ')') {
            inside += ']';
        } else {
            inside += c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c);
        }
    }
    if (inside.size() > GcodeMaxLineLength - 2) inside.resize(GcodeMaxLineLength - 2);
    return "(" + inside + ")";
}

std::string DurationWords(double seconds) {
    const long total = std::lround(std::max(0.0, seconds));
    const long h = total / 3600, m = total % 3600 / 60, s = total % 60;
    std::string out;
    if (h > 0) out += std::to_string(h) + " h ";
    if (h > 0 || m > 0) out += std::to_string(m) + " min ";
    return out + std::to_string(s) + " s";
}

// The axis words of a position of both towers: the first pair of letters
// for the left tower, the second for the right on a four-axis machine.
std::string AxisWords(const GcodeMachine& machine, double x, double y, double rx, double ry) {
    const MachineAxes& a = machine.Axes;
    std::string out = std::string(1, a.Letter(0)) + GcodeNumber(x) + " " + a.Letter(1) + GcodeNumber(y);
    if (a.FourAxes()) out += std::string(" ") + a.Letter(2) + GcodeNumber(rx) + " " + a.Letter(3) + GcodeNumber(ry);
    return out;
}
// A constant section: the second tower repeats the first.
std::string AxisWords(const GcodeMachine& machine, double x, double y) { return AxisWords(machine, x, y, x, y); }

} // namespace

std::string GcodeNumber(double value) { return FormatNumber(value, 3, 0); }

std::string GcodeInverseTimeNumber(double value) {
    // The first significant digit's place, from the number's magnitude.
    const double magnitude = std::fabs(value);
    const int first = magnitude > 0.0 && std::isfinite(magnitude) ? static_cast<int>(std::floor(std::log10(magnitude))) : 0;
    return FormatNumber(value, std::clamp(5 - first, 3, 12), 0);
}

double GcodeInverseTimeFeed(double seconds) { return 60.0 / std::max(seconds, 0.001); }

int GcodePanelProblem(const Sequence& wire, const GcodeMachine& machine, const GcodeJob& job) {
    if (!job.Panel()) return 0;
    if (!machine.Axes.FourAxes()) return Msg::PanelNeedsFourAxes;
    if (job.RightTower.Points.size() != wire.Points.size() || job.SegmentSeconds.size() + 1 != wire.Points.size())
        return Msg::DurationFailed;
    for (double seconds : job.SegmentSeconds)
        if (!std::isfinite(seconds) || seconds < 0.0) return Msg::DurationFailed;
    return 0;
}

double GcodeHeatValue(float heatPercent, float fullScale) {
    return static_cast<double>(heatPercent) * static_cast<double>(fullScale) / 100.0;
}

double GcodeWireFeedOf(const SequencePoint& point, const GcodeMachine& machine) {
    if (point.RapidMove) return machine.RapidFeed;
    return std::min(static_cast<double>(point.Speed) * 60.0, static_cast<double>(machine.MaxFeed));
}

double GcodeFeedOf(const SequencePoint& point, const GcodeMachine& machine) {
    // The controller applies F along the move of all its axes: with the
    // second tower repeating the first, that move is sqrt(2) times the wire's.
    const double feed = GcodeWireFeedOf(point, machine);
    return machine.Axes.FourAxes() ? feed * std::sqrt(2.0) : feed;
}

GrblMotionLimits GcodeMotionLimits(const GcodeMachine& machine) {
    GrblMotionLimits limits;
    limits.Axes = machine.Axes.FourAxes() ? 4 : 2;
    // The second tower's axes share the first's X and Y accelerations.
    const double x = machine.AccelerationX, y = machine.AccelerationY;
    limits.Acceleration = {x, y, x, y};
    limits.JunctionDeviation = machine.JunctionDeviation;
    // No axis is asked for more than the wire's feed, which is never above
    // the higher of the two feeds.
    const double rate = std::max(machine.RapidFeed, machine.MaxFeed);
    limits.MaxRate = {rate, rate, rate, rate};
    return limits;
}

std::vector<double> GcodePointSeconds(const Sequence& wire, const GcodeMachine& machine, const GcodeJob& job) {
    if (!job.Panel()) return GcodePointSeconds(wire, machine);
    std::vector<double> seconds;
    if (wire.Points.empty() || GcodePanelProblem(wire, machine, job) != 0) return seconds;
    auto written = [](double value) { return ParseNumber(GcodeNumber(value)); };
    const std::vector<SequencePoint>& right = job.RightTower.Points;
    auto targetOf = [&](size_t k) {
        return std::array<double, 4>{written(wire.Points[k].X), written(wire.Points[k].Y), written(right[k].X),
                                     written(right[k].Y)};
    };
    std::vector<GrblProgramItem> program;
    for (size_t k = 1; k < wire.Points.size(); ++k) {
        GrblProgramItem item;
        item.Motion.Target = targetOf(k);
        item.Motion.Feed = ParseNumber(GcodeInverseTimeNumber(GcodeInverseTimeFeed(job.SegmentSeconds[k - 1])));
        item.Motion.InverseTime = true;
        program.push_back(item);
    }
    const std::vector<double> ends = GrblProgramMoveEnds(program, GcodeMotionLimits(machine), targetOf(0));
    seconds.reserve(wire.Points.size());
    seconds.push_back(0.0);
    seconds.insert(seconds.end(), ends.begin(), ends.end());
    return seconds;
}

std::vector<double> GcodePointSeconds(const Sequence& wire, const GcodeMachine& machine) {
    std::vector<double> seconds;
    if (wire.Points.empty()) return seconds;
    // The numbers as the program writes them.
    auto written = [](double value) { return ParseNumber(GcodeNumber(value)); };
    const bool four = machine.Axes.FourAxes();
    auto targetOf = [&](const SequencePoint& p) {
        const double x = written(p.X), y = written(p.Y);
        return std::array<double, 4>{x, y, four ? x : 0.0, four ? y : 0.0};
    };
    std::vector<GrblProgramItem> program;
    for (size_t k = 1; k < wire.Points.size(); ++k) {
        GrblProgramItem item;
        item.Motion.Target = targetOf(wire.Points[k]);
        item.Motion.Feed = written(GcodeFeedOf(wire.Points[k], machine));
        program.push_back(item);
    }
    const std::vector<double> ends = GrblProgramMoveEnds(program, GcodeMotionLimits(machine), targetOf(wire.Points.front()));
    seconds.reserve(wire.Points.size());
    seconds.push_back(0.0);
    seconds.insert(seconds.end(), ends.begin(), ends.end());
    return seconds;
}

std::vector<std::string> WriteGcode(const Sequence& wire, const GcodeMachine& machine, const GcodeJob& job) {
    std::vector<std::string> lines;
    if (wire.Points.empty()) return lines;
    const bool panel = job.Panel();
    if (GcodePanelProblem(wire, machine, job) != 0) return lines;
    // A point without a feed would stop a controller mid-cut with the wire hot.
    for (size_t k = 1; k < wire.Points.size() && !panel; ++k)
        if (GcodeFeedOf(wire.Points[k], machine) < 0.001) return lines;
    const double heat = GcodeHeatValue(job.HeatPercent, machine.HeatFullScale);
    lines.push_back(Comment(job.Program + " " + PLENZOR_VERSION));
    lines.push_back(Comment("Project: " + job.Project));
    lines.push_back(Comment("Machine: " + machine.Name + ", axes " + machine.Axes.Letters()));
    lines.push_back(Comment("Material: " + (job.Material.empty() ? std::string("none") : job.Material)));
    lines.push_back(Comment("Heat: " + GcodeNumber(job.HeatPercent) + " % = S" + GcodeNumber(heat) + " of " +
                            GcodeNumber(machine.HeatFullScale)));
    lines.push_back(Comment("Speed: " + GcodeNumber(job.SpeedMmPerS) + " mm/s"));
    lines.push_back(Comment("Duration: " + DurationWords(job.DurationSeconds) + ", warm-up " +
                            std::to_string(job.WarmUpSeconds) + " s"));
    lines.push_back("G21 G90 G94");

    // The wire is still cold on the way to its first point.
    const SequencePoint& first = wire.Points.front();
    const SequencePoint& firstRight = panel ? job.RightTower.Points.front() : first;
    lines.push_back("G0 " + AxisWords(machine, first.X, first.Y, firstRight.X, firstRight.Y));
    lines.push_back("M3 S" + GcodeNumber(heat));
    if (job.WarmUpSeconds > 0) lines.push_back("G4 P" + std::to_string(job.WarmUpSeconds));
    std::string feed;
    if (panel) {
        // Inverse time: each line lasts its segment's time whichever axes
        // move, where a feed per minute would be measured differently on
        // four axes by each controller.
        lines.push_back("G93");
        for (size_t k = 1; k < wire.Points.size(); ++k) {
            const SequencePoint& p = wire.Points[k];
            const SequencePoint& r = job.RightTower.Points[k];
            lines.push_back("G1 " + AxisWords(machine, p.X, p.Y, r.X, r.Y) + " F" +
                            GcodeInverseTimeNumber(GcodeInverseTimeFeed(job.SegmentSeconds[k - 1])));
        }
        // Back to feeds per minute: a feed move after this gives its F again.
        lines.push_back("G94");
    }
    for (size_t k = 1; k < wire.Points.size() && !panel; ++k) {
        const SequencePoint& p = wire.Points[k];
        std::string line = "G1 " + AxisWords(machine, p.X, p.Y);
        const std::string pointFeed = GcodeNumber(GcodeFeedOf(p, machine));
        if (pointFeed != feed) {
            line += " F" + pointFeed;
            feed = pointFeed;
        }
        lines.push_back(std::move(line));
    }
    lines.push_back("M5");
    lines.push_back("G0 " + AxisWords(machine, 0.0, machine.TravelY));
    lines.push_back("M2");
    return lines;
}

std::string GcodeFileText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

bool SaveGcodeFile(const std::string& path, const std::vector<std::string>& lines) {
    return WriteFileAtomically(path, GcodeFileText(lines));
}

} // namespace plz
