/*
 * Plans and runs straight moves through a look-ahead buffer, and times whole G-code programs with
 * the same planner. Add turns a target into a block of whole steps with its speed limits,
 * Recalculate then sets the entry speeds, and Run consumes the front block phase by phase, leaving
 * finished tags in Done. Planned entry and junction speeds are kept squared, so v² = u² + 2as
 * needs no root until Run works out durations. GrblProgramOf turns text lines into items, which
 * RunProgram feeds to a planner while adding up the time.
 */
#include "machine/grbl/GrblMotionPlanner.h"

#include "machine/grbl/GrblProtocol.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace plz {
namespace {

constexpr double MinimumFeed = 1.0;  // mm/min: the firmware never plans slower
// Stands for no limit, both for a rate when no axis moves and for a squared junction speed.
constexpr double Huge = 1e30;

// The firmware's rule for a value given per axis along a direction: the
// smallest of value[i] / |unit[i]| over the axes that move.
double LimitAlong(const std::array<double, 4>& value, const std::array<double, 4>& unit, int axes) {
    // With value {500, 500} and unit {0.6, 0.8} the ratios are 833 and 625, so 625 along the path
    // keeps both axes within their own limits.
    double limit = Huge;
    for (int i = 0; i < axes; ++i)
        if (unit[static_cast<size_t>(i)] != 0.0)
            limit = std::min(limit, std::fabs(value[static_cast<size_t>(i)] / unit[static_cast<size_t>(i)]));
    return limit;
}

} // namespace

GrblMotionLimits GrblMotionLimits::FromSettings(const std::map<int, double>& settings, int axes) {
    GrblMotionLimits limits;
    limits.Axes = axes;
    auto read = [&settings](int n, double& into) {
        const auto found = settings.find(n);
        // A missing, non-finite, zero or negative setting leaves the default in place, so no zero
        // read here reaches the divisions by StepsPerMm.
        if (found != settings.end() && std::isfinite(found->second) && found->second > 0.0) into = found->second;
    };
    read(11, limits.JunctionDeviation);
    for (int i = 0; i < 4; ++i) {
        const size_t k = static_cast<size_t>(i);
        read(100 + i, limits.StepsPerMm[k]);
        read(110 + i, limits.MaxRate[k]);
        read(120 + i, limits.Acceleration[k]);
    }
    return limits;
}

GrblMotionPlanner::GrblMotionPlanner(const GrblMotionLimits& limits) : limits_(limits) {
    // Axes bounds the loops over four-element arrays, so a larger count would run past their end.
    limits_.Axes = std::clamp(limits_.Axes, 1, 4);
}

void GrblMotionPlanner::SetPosition(const std::array<double, 4>& position) {
    position_ = position;
    for (size_t i = 0; i < 4; ++i) {
        // The planned position is the nearest whole step: at 250 steps/mm, 1.001 mm is 250.25
        // steps, planned as 250 steps or 1.000 mm. position_ keeps the value as given.
        plannedSteps_[i] = std::llround(position[i] * limits_.StepsPerMm[i]);
        planned_[i] = static_cast<double>(plannedSteps_[i]) / limits_.StepsPerMm[i];
    }
    previousUnit_ = {};
    previousNominal_ = 0.0;
}

void GrblMotionPlanner::Clear() {
    blocks_.clear();
    planned_index_ = 0;
    speed_ = 0.0;
    holding_ = false;
    // Planning must restart from where the axes stand, otherwise the next move would be measured
    // from the end of a dropped block. Done is left as it is.
    SetPosition(position_);
}

bool GrblMotionPlanner::Add(const GrblMove& move) {
    if (Full()) return false;
    const int axes = limits_.Axes;
    std::array<long long, 4> steps = plannedSteps_;
    std::array<double, 4> delta{};
    bool moves = false;
    double squares = 0.0;
    for (int i = 0; i < axes; ++i) {
        const size_t k = static_cast<size_t>(i);
        steps[k] = std::llround(move.Target[k] * limits_.StepsPerMm[k]);
        // Measured between whole-step positions, not between requested targets, so rounding errors
        // do not add up over many short moves.
        delta[k] = static_cast<double>(steps[k] - plannedSteps_[k]) / limits_.StepsPerMm[k];
        moves = moves || steps[k] != plannedSteps_[k];
        squares += delta[k] * delta[k];
    }
    // Besides dropping the move, this keeps a zero length out of the division that makes the unit
    // vector.
    if (!moves) return false;

    Block b;
    b.Length = b.Millimetres = std::sqrt(squares);
    for (size_t k = 0; k < 4; ++k) b.Unit[k] = delta[k] / b.Length;
    b.From = planned_;
    b.Acceleration = LimitAlong(limits_.Acceleration, b.Unit, axes);
    const double rapid = LimitAlong(limits_.MaxRate, b.Unit, axes);  // mm/min
    // In inverse time the feed scales with length: Feed 2 over 30 mm gives 60 mm/min, which takes
    // half a minute.
    double feed = move.Rapid ? rapid : move.InverseTime ? move.Feed * b.Length : move.Feed;
    feed = std::max(MinimumFeed, std::min(feed, rapid));
    b.Nominal = feed / 60.0;
    b.Tag = move.Tag;

    if (blocks_.empty()) {
        // From rest.
        b.EntrySquared = 0.0;
        b.MaxJunctionSquared = 0.0;
    } else {
        // The junction deviation rule: the speed at which a circle of radius
        // r tangent to both moves, whose edge passes within $11 of the
        // corner, would be taken at the acceleration along the corner.
        double cosTheta = 0.0;
        std::array<double, 4> junction{};
        for (size_t k = 0; k < 4; ++k) {
            // The sign is reversed: going straight on gives -1, a square corner 0 and turning back
            // +1.
            cosTheta -= previousUnit_[k] * b.Unit[k];
            junction[k] = b.Unit[k] - previousUnit_[k];
        }
        if (cosTheta > 0.999999) {
            b.MaxJunctionSquared = 0.0;  // turning back: stop
        } else if (cosTheta < -0.999999) {
            // This case must stay apart: the difference of the unit vectors is almost zero here
            // and sinHalf almost 1, so both divisions below would break down.
            b.MaxJunctionSquared = Huge;  // straight on
        } else {
            double norm = 0.0;
            for (double j : junction) norm += j * j;
            norm = std::sqrt(norm);
            for (double& j : junction) j /= norm;
            const double acceleration = LimitAlong(limits_.Acceleration, junction, axes);
            const double sinHalf = std::sqrt(0.5 * (1.0 - cosTheta));
            // For a square X to Y corner with the default limits, acceleration is 10 / 0.7071 =
            // 14.14 and sinHalf is 0.7071, giving 0.1 / 0.2929 = 0.341, or about 0.58 mm/s through
            // the corner.
            b.MaxJunctionSquared = std::max(0.0, acceleration * limits_.JunctionDeviation * sinHalf / (1.0 - sinHalf));
        }
    }
    // No faster into the block than either side of the junction allows.
    b.MaxEntrySquared = b.Nominal > previousNominal_ ? previousNominal_ * previousNominal_ : b.Nominal * b.Nominal;
    b.MaxEntrySquared = std::min(b.MaxEntrySquared, b.MaxJunctionSquared);
    if (blocks_.empty()) b.MaxEntrySquared = 0.0;

    previousUnit_ = b.Unit;
    previousNominal_ = b.Nominal;
    plannedSteps_ = steps;
    for (size_t k = 0; k < 4; ++k)
        planned_[k] = k < static_cast<size_t>(axes) ? static_cast<double>(steps[k]) / limits_.StepsPerMm[k] : planned_[k];
    b.To = planned_;
    blocks_.push_back(b);
    Recalculate();
    return true;
}

// The firmware's two passes. Backward from the last block, which must be
// able to stop at its end: each entry speed is the most from which the
// block can slow down to the next one's. Forward from the first block not
// yet optimal: no entry speed higher than the block before can reach. The
// running block enters at the speed the axes have now, over what is left
// of it. Blocks before planned_index_ cannot get any faster: adding blocks
// only ever raises the speeds the buffer allows.
void GrblMotionPlanner::Recalculate() {
    if (blocks_.empty()) return;
    // Under a hold the front entry is left alone, since Resume plans the whole buffer again.
    // Otherwise the ceiling is raised along with the entry, so that the actual speed never exceeds
    // it.
    if (!holding_) {
        blocks_.front().EntrySquared = speed_ * speed_;
        blocks_.front().MaxEntrySquared = std::max(blocks_.front().MaxEntrySquared, speed_ * speed_);
    }
    size_t index = blocks_.size() - 1;
    if (index == planned_index_) return;
    Block* current = &blocks_[index];
    // The last block must end at rest, so v² is at most 2as: 5 mm at 10 mm/s² allows 100, an entry
    // at 10 mm/s.
    current->EntrySquared = std::min(current->MaxEntrySquared, 2.0 * current->Acceleration * current->Millimetres);
    --index;
    while (index != planned_index_) {
        const Block* next = current;
        current = &blocks_[index];
        if (current->EntrySquared != current->MaxEntrySquared) {
            current->EntrySquared =
                std::min(current->MaxEntrySquared, next->EntrySquared + 2.0 * current->Acceleration * current->Millimetres);
        }
        --index;
    }
    // k starts from a copy of planned_index_, so moving the index inside the loop does not disturb
    // the pass.
    for (size_t k = planned_index_; k + 1 < blocks_.size(); ++k) {
        const Block& here = blocks_[k];
        Block& next = blocks_[k + 1];
        if (here.EntrySquared < next.EntrySquared) {
            const double reachable = here.EntrySquared + 2.0 * here.Acceleration * here.Millimetres;
            if (reachable < next.EntrySquared) {
                next.EntrySquared = reachable;
                // The block before accelerates over its whole length to get here, so later blocks
                // cannot raise this entry and the next backward pass may stop at it.
                planned_index_ = k + 1;
            }
        }
        // An entry at its ceiling is final too, whatever is added behind it.
        if (next.EntrySquared == next.MaxEntrySquared) planned_index_ = k + 1;
    }
}

double GrblMotionPlanner::ExitSquared() const { return blocks_.size() > 1 ? blocks_[1].EntrySquared : 0.0; }

double GrblMotionPlanner::NominalFeed() const {
    if (AtRest()) return 0.0;
    return blocks_.front().Nominal * 60.0;
}

void GrblMotionPlanner::Hold() {
    if (!blocks_.empty()) holding_ = true;
}

void GrblMotionPlanner::Resume() {
    if (!holding_) return;
    // Must be cleared before Recalculate, which takes the front block's entry from speed_ only
    // when not holding. That also covers a resume before the axes have stopped.
    holding_ = false;
    if (blocks_.empty()) return;
    // From where the axes stand, as a new start.
    for (Block& b : blocks_) b.EntrySquared = 0.0;
    blocks_.front().MaxEntrySquared = speed_ * speed_;
    for (size_t k = 1; k < blocks_.size(); ++k) {
        Block& b = blocks_[k];
        const Block& before = blocks_[k - 1];
        b.MaxEntrySquared = std::min({b.MaxJunctionSquared, b.Nominal * b.Nominal, before.Nominal * before.Nominal});
    }
    planned_index_ = 0;
    // The backward pass from the end, whatever was planned before.
    for (size_t k = blocks_.size(); k-- > 1;) {
        Block& b = blocks_[k];
        const double exit = k + 1 < blocks_.size() ? blocks_[k + 1].EntrySquared : 0.0;
        b.EntrySquared = std::min(b.MaxEntrySquared, exit + 2.0 * b.Acceleration * b.Millimetres);
    }
    Recalculate();
}

double GrblMotionPlanner::Run(double seconds) {
    double used = 0.0;
    // Each turn handles one phase in closed form, not in small time steps, so seconds may be
    // infinite: the block's end then stops the run.
    while (used < seconds && !blocks_.empty()) {
        Block& b = blocks_.front();
        const double a = b.Acceleration;
        const double s = b.Millimetres;
        const double v = speed_;
        const double left = seconds - used;
        // One phase of the profile: its duration, its acceleration (+a, 0 or
        // -a) and whether it ends the block.
        double duration = 0.0, accel = 0.0;
        bool endsBlock = false;
        if (holding_) {
            if (v <= 0.0) {
                speed_ = 0.0;
                return used;
            }
            accel = -a;
            // Stopping takes v²/2a: from 10 mm/s at 10 mm/s² that is 5 mm. If less is left, the
            // block is finished while slowing and the hold goes on in the next one.
            if (v * v / (2.0 * a) < s) {
                duration = v / a;
            } else {
                duration = (v - std::sqrt(std::max(0.0, v * v - 2.0 * a * s))) / a;
                endsBlock = true;
            }
        } else {
            const double exit2 = ExitSquared();
            // Braking starts once the distance left is just enough to reach the exit speed. The
            // small tolerances keep rounding from leaving a sliver of cruise before it.
            if (v * v - exit2 >= 2.0 * a * s * (1.0 - 1e-9) - 1e-12) {
                accel = -a;
                duration = (v - std::sqrt(std::max(0.0, v * v - 2.0 * a * s))) / a;
                endsBlock = true;
            } else if (v < b.Nominal * (1.0 - 1e-12)) {
                // The speed where the accelerating and braking curves meet. For 4 mm from rest to
                // rest at 10 mm/s² it is sqrt(40) = 6.32 mm/s, so a nominal 8.33 is not reached
                // and there is no cruise.
                const double peak = std::sqrt((2.0 * a * s + v * v + exit2) / 2.0);
                accel = a;
                duration = (std::min(b.Nominal, peak) - v) / a;
            } else {
                // Cruise covers what is left after setting aside the braking distance to the exit
                // speed.
                const double cruise = s - (v * v - exit2) / (2.0 * a);
                duration = cruise / v;
            }
        }
        if (!(duration > 0.0) && !endsBlock) {
            // A phase of no length, at the edge of the next one by rounding:
            // slow down over what is left, which ends the block.
            accel = -a;
            duration = (v - std::sqrt(std::max(0.0, v * v - 2.0 * a * s))) / a;
            endsBlock = true;
            // The comma puts both assignments under the condition: the remainder is run at
            // constant speed, or in no time at all from rest.
            if (!(duration > 0.0)) duration = v > 0.0 ? s / v : 0.0, accel = 0.0;
        }
        const double dt = std::min(duration, left);
        double ds = v * dt + 0.5 * accel * dt * dt;
        double v1 = std::max(0.0, v + accel * dt);
        // Takes the exact remainder, so rounding in the formula cannot leave a scrap of the block
        // behind.
        if (dt == duration && endsBlock) ds = s;
        // A held stop must end at exactly zero, because AtRest and the check at the end of the
        // loop test for it.
        if (holding_ && !endsBlock && dt == duration) v1 = 0.0;
        ds = std::clamp(ds, 0.0, s);
        b.Millimetres -= ds;
        speed_ = v1;
        used += dt;
        const double done = b.Length - b.Millimetres;
        for (size_t k = 0; k < 4; ++k) position_[k] = b.From[k] + b.Unit[k] * done;
        if (b.Millimetres <= 1e-9 || (dt == duration && endsBlock)) {
            // Lands on the whole-step end, where the next block's From begins.
            position_ = b.To;
            Done.push_back(b.Tag);
            blocks_.pop_front();
            // Removing the front block shifts every index down by one, so the planned mark has to
            // follow.
            if (planned_index_ > 0) --planned_index_;
            if (blocks_.empty()) speed_ = 0.0;
            return used;
        }
        if (holding_ && speed_ <= 0.0) return used;
    }
    return used;
}

namespace {

// Runs the program; ends (when given) receives the end time of each Move
// item, in order.
double RunProgram(const std::vector<GrblProgramItem>& program, const GrblMotionLimits& limits,
                  const std::array<double, 4>& start, std::vector<double>* ends) {
    GrblMotionPlanner planner(limits);
    planner.SetPosition(start);
    double seconds = 0.0;
    // Each Move item's end, by its place among the moves; -1 until known.
    std::vector<double> moveEnds;
    auto collect = [&] {
        for (int tag : planner.Done)
            if (tag >= 0 && static_cast<size_t>(tag) < moveEnds.size()) moveEnds[static_cast<size_t>(tag)] = seconds;
        planner.Done.clear();
    };
    auto run = [&] {
        // With no time limit each call finishes one block. The time is added before collect, which
        // stamps the finished tags with it.
        seconds += planner.Run(std::numeric_limits<double>::infinity());
        collect();
    };
    auto drain = [&] {
        while (!planner.Empty()) run();
    };
    for (const GrblProgramItem& item : program) {
        if (item.What == GrblProgramItem::Move) {
            while (planner.Full()) run();
            GrblMove move = item.Motion;
            // Overwrites the caller's tag with the move's place in moveEnds, which is how collect
            // finds its slot.
            move.Tag = static_cast<int>(moveEnds.size());
            moveEnds.push_back(-1.0);
            planner.Add(move);
        } else {
            // A dwell or sync empties the buffer, so the motion before it ends at rest and the
            // next move starts from rest.
            drain();
            if (item.What == GrblProgramItem::Dwell) seconds += item.Seconds;
        }
    }
    drain();
    if (ends) {
        double before = 0.0;
        // Ends of {1.5, -1, 3.0} become {1.5, 1.5, 3.0}; a dropped first move gets 0.
        for (double& end : moveEnds) {
            if (end < 0.0) end = before;  // dropped: no time of its own
            before = end;
        }
        *ends = std::move(moveEnds);
    }
    return seconds;
}

} // namespace

double GrblProgramSeconds(const std::vector<GrblProgramItem>& program, const GrblMotionLimits& limits,
                          const std::array<double, 4>& start) {
    return RunProgram(program, limits, start, nullptr);
}

std::vector<double> GrblProgramMoveEnds(const std::vector<GrblProgramItem>& program, const GrblMotionLimits& limits,
                                        const std::array<double, 4>& start) {
    std::vector<double> ends;
    RunProgram(program, limits, start, &ends);
    return ends;
}

std::vector<GrblProgramItem> GrblProgramOf(const std::vector<std::string>& lines, int axes,
                                           const std::array<double, 4>& start) {
    return GrblProgramOf(lines, std::string(axes == 4 ? "XYZA" : "XYZ"), start);
}

std::vector<GrblProgramItem> GrblProgramOf(const std::vector<std::string>& lines, const std::string& letters,
                                           const std::array<double, 4>& start) {
    std::vector<GrblProgramItem> items;
    std::array<double, 4> at = start;
    int motion = 0;
    bool absolute = true, inverse = false, spindleOn = false;
    double feed = 0.0, spindle = 0.0;
    for (const std::string& line : lines) {
        // G numbers come back times ten, so 10 is G1 and 900 is G90, while M numbers are plain.
        const GcodeWords w = ParseGcodeWords(line, letters + "FSPN");
        if (w.Error || (!line.empty() && line[0] == '$')) continue;
        // The line's modes go into local copies and reach the modal state only further down, so a
        // line skipped before that point does not change them.
        bool dwell = false, end = false, lineAbsolute = absolute, lineInverse = inverse, known = true;
        int lineMotion = motion;
        for (int g : w.G) {
            if (g == 0 || g == 10) lineMotion = g / 10;
            else if (g == 40) dwell = true;
            else if (g == 900 || g == 910) lineAbsolute = g == 900;
            else if (g == 930 || g == 940) lineInverse = g == 930;
            else if (g != 210 && g != 170) known = false;
        }
        bool on = spindleOn;
        for (int m : w.M) {
            if (m == 3 || m == 4) on = true;
            else if (m == 5) on = false;
            else if (m == 2 || m == 30) end = true;
            else known = false;
        }
        if (!known) continue;
        const auto f = w.Values.find('F');
        // An inverse-time line needs its own F. On leaving inverse time the old feed is in another
        // unit and counts as 0, so a G1 move without a new F is then skipped.
        double lineFeed = lineInverse ? (f != w.Values.end() ? f->second : 0.0)
                                      : (f != w.Values.end() ? f->second : (inverse ? 0.0 : feed));
        const auto s = w.Values.find('S');
        const double lineS = s != w.Values.end() ? s->second : spindle;
        // A new speed matters only while the spindle is on before or after the line; with it off,
        // S is just remembered.
        if (on != spindleOn || ((on || spindleOn) && lineS != spindle) || end) items.push_back({GrblProgramItem::Sync, {}, 0.0});
        if (dwell) {
            const auto p = w.Values.find('P');
            if (p == w.Values.end()) continue;
            items.push_back({GrblProgramItem::Dwell, {}, p->second});
        }
        std::array<double, 4> target = at;
        bool moves = false;
        // A letter's place in letters is its axis index. In incremental mode X5 from 10 gives 15.
        for (size_t a = 0; a < 4 && a < letters.size(); ++a) {
            const auto v = w.Values.find(letters[a]);
            if (v == w.Values.end()) continue;
            moves = true;
            target[a] = lineAbsolute ? v->second : at[a] + v->second;
        }
        if (moves && lineMotion == 1 && lineFeed <= 0.0) continue;  // refused: no feed
        absolute = lineAbsolute;
        inverse = lineInverse;
        motion = lineMotion;
        feed = lineFeed;
        spindleOn = on && !end;
        spindle = lineS;
        // The end of a program restores absolute, per-minute feed and G1 for the lines that
        // follow, after this line's own values were stored.
        if (end) absolute = true, inverse = false, motion = 1;
        if (!moves) continue;
        GrblProgramItem item;
        item.Motion.Target = target;
        item.Motion.Rapid = lineMotion == 0;
        item.Motion.Feed = lineFeed;
        item.Motion.InverseTime = lineInverse;
        items.push_back(item);
        // Kept as the requested target, not rounded to steps; the planner does that rounding
        // itself.
        at = target;
    }
    return items;
}

} // namespace plz
