/*
 * Simulates a Grbl controller behind a serial port, in the time of the given Clock. Receive acts
 * on real-time characters at once and queues the other bytes; RunUntil steps the simulated time
 * from event to event, and on each step ProcessInput takes queued lines. ProcessLine checks a line
 * and leaves its work in pending_, which ContinuePending finishes when the planner allows, and
 * only then answers ok. Nothing moves by itself: Receive, Advance and PortOpened bring the
 * simulation up to the clock. Replies gather in output_ until TakeOutput.
 */
#include "machine/sim/GrblSimulator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plz {
namespace {

constexpr size_t LineBuffer = 80;  // the parser's line, its ending included

std::string Fixed3(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

bool Holding(const std::string& state) { return state.rfind("Hold", 0) == 0; }

} // namespace

GrblSimulator::GrblSimulator(Clock& clock, Setup setup)
    : clock_(clock), setup_(setup), planner_(GrblMotionLimits{}) {
    // Given letters win over the axis count, and four of them force four axes on the next line.
    letters_ = !setup.Letters.empty() ? setup.Letters : setup.Axes == 4 ? "XYZA" : "XYZ";
    setup_.Axes = letters_.size() >= 4 ? 4 : setup.Axes;
    const double homing = setup.Homing ? 1.0 : 0.0;
    // This map is the single source for the limits: Limits() builds the planner's from it, $$
    // prints it, and a $n=value line is accepted only for a number already in it.
    settings_ = {{0, 10},    {1, 25},    {10, 3},   {11, setup.JunctionDeviation}, {20, 0}, {21, 0}, {22, homing},
                 {30, 1000}, {31, 0},    {32, 0},   {100, setup.StepsPerMm},       {101, setup.StepsPerMm},
                 {102, setup.StepsPerMm},           {110, setup.MaxRate},          {111, setup.MaxRate},
                 {112, setup.MaxRate},              {120, setup.Acceleration},     {121, setup.Acceleration},
                 {122, setup.Acceleration},         {130, setup.TravelX},          {131, setup.TravelY},
                 {132, 200}};
    if (setup_.Axes == 4) {
        settings_[103] = setup.StepsPerMm;
        settings_[113] = setup.MaxRate;
        settings_[123] = setup.Acceleration;
        // With four axes the third and fourth take the travels of the first and second, as the
        // homing position and the jog limits also assume.
        settings_[132] = setup.TravelX;
        settings_[133] = setup.TravelY;
    }
    // The initializer list could only use default limits, because Limits() reads settings_, which
    // is filled in just above.
    planner_ = GrblMotionPlanner(Limits());
    now_ = clock_.Now();
    PortOpened();
}

GrblMotionLimits GrblSimulator::Limits() const { return GrblMotionLimits::FromSettings(settings_, setup_.Axes == 4 ? 4 : 3); }

void GrblSimulator::ChangeSetting(int n, double value) {
    settings_[n] = value;
    if (n == 22) setup_.Homing = value != 0.0;
    // New limits need a new planner, which would lose planned blocks, so with blocks waiting only
    // the map changes. The new planner must also be told where the axes stand.
    if (planner_.Empty()) {
        planner_ = GrblMotionPlanner(Limits());
        planner_.SetPosition(Position);
    }
}

void GrblSimulator::PortOpened() {
    // A restart of the board: everything it was doing is gone; it locks
    // itself until homed when homing is on.
    RunUntil(std::max(now_, clock_.Now()));
    // The time was caught up first, so Position holds the point reached by now and the start-up
    // delay counts from the present. Replies made on the way are thrown away with output_.
    planner_.Clear();
    planner_.SetPosition(Position);
    blocks_.clear();
    lastTag_ = 0;
    receive_.clear();
    dropping_ = false;
    pending_.reset();
    output_.clear();
    held_ = jogCancel_ = moving_ = statusAsked_ = false;
    spindleStop_ = 0;
    homingUntil_ = -1.0;
    motionMode_ = 0;
    feed_ = 0.0;
    inverseTime_ = false;
    absolute_ = true;
    spindle_ = 0.0;
    spindleOn_ = false;
    SpindleOverride = 100;
    ApplySpindleOutput();
    State = setup_.Homing ? "Alarm" : "Idle";
    // Until this time Receive discards bytes. The banner is sent by RunUntil, so even with a delay
    // of 0 it comes only with the next call that advances the time.
    bootUntil_ = now_ + setup_.BootSeconds;
}

void GrblSimulator::Reply(const std::string& line) {
    if (!Silent) output_ += line + "\r\n";
}

void GrblSimulator::Banner() {
    if (Silent) return;
    output_ += "\r\nGrbl 1.1h ['$' for help]\r\n";
    if (State == "Alarm") output_ += "[MSG:'$H'|'$X' to unlock]\r\n";
}

// Hands over the replies and empties the queue. Once Silent is set, replies queued earlier but not
// yet taken are dropped too.
std::string GrblSimulator::TakeOutput() {
    std::string out;
    out.swap(output_);
    return Silent ? std::string() : out;
}

void GrblSimulator::Receive(std::string_view bytes) {
    if (Silent || PortLost) return;
    // Brings the board up to date before the bytes arrive. Queued lines are taken only inside
    // RunUntil, so the bytes of one call pile up together and must fit in the room left.
    RunUntil(std::max(now_, clock_.Now()));
    for (char c : bytes) {
        if (bootUntil_ >= 0.0) {
            // Still starting: the byte goes nowhere.
            ++BytesBeforeBanner;
            continue;
        }
        // Where char is signed, bytes from 0x80 up are negative; the unsigned copy makes the
        // comparison below work. Real-time characters are picked out before any buffering, so they
        // act even in the middle of a line or while one is being dropped.
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == GrblStatusQuery || c == GrblFeedHold || c == GrblCycleResume || c == GrblSoftReset || u >= 0x80) {
            RealTime(c);
        } else if (dropping_) {
            // The rest of a line that did not fit.
            if (c == '\n') dropping_ = false;
        } else if (receive_.size() >= GrblReceiveBuffer) {
            // No room: the byte is lost and its line garbled. The board never
            // runs that line (its start is taken back out here).
            Overrun = true;
            ++DroppedLines;
            while (!receive_.empty() && receive_.back() != '\n') receive_.pop_back();
            // If the byte that did not fit was the line's own ending, the next byte already starts
            // a new line and must be kept.
            dropping_ = c != '\n';
        } else {
            receive_.push_back(c);
            MostBufferedBytes = std::max(MostBufferedBytes, receive_.size());
        }
    }
}

void GrblSimulator::RealTime(char c) {
    if (c == GrblStatusQuery) {
        Status();
    } else if (c == GrblFeedHold) {
        if (State == "Jog") {
            // A hold ends a jog the way a jog cancel does.
            RealTime(GrblJogCancel);
        } else if (State == "Run" || State == "Idle") {
            // Also taken in Idle, where the planner is at rest and the state goes straight to
            // Hold:0. From a moving Run it is Hold:1 until RunUntil sees the axes stop. While
            // held_ is set, ProcessInput takes no lines.
            held_ = true;
            planner_.Hold();
            State = planner_.AtRest() ? "Hold:0" : "Hold:1";
        }
    } else if (c == GrblCycleResume) {
        // A resume while the axes still slow down is not taken.
        if (held_ && State == "Hold:0") {
            held_ = false;
            if (spindleStop_ != 0) {
                spindleStop_ = 0;
                ApplySpindleOutput();
            }
            planner_.Resume();
            State = planner_.Empty() ? "Idle" : "Run";
        }
    } else if (c == GrblSoftReset) {
        SoftReset();
    } else if (c == GrblSpindleStop) {
        if (Holding(State)) {
            // spindleStop_ is 0 for none, 1 for asked while still slowing down, and 2 for in
            // effect. During Hold:1 it waits at 1 until RunUntil reaches Hold:0; in Hold:0 it goes
            // from 0 to 2 at once, and a second request there brings it back to 0 and the spindle
            // on again.
            if (spindleStop_ == 0) spindleStop_ = 1;
            else if (spindleStop_ == 2) spindleStop_ = 0;
            if (State == "Hold:0" && spindleStop_ == 1) spindleStop_ = 2;
            ApplySpindleOutput();
        }
    } else if (c == GrblSpindleOverrideReset || c == GrblSpindleOverridePlus10 || c == GrblSpindleOverrideMinus10 ||
               c == GrblSpindleOverridePlus1 || c == GrblSpindleOverrideMinus1) {
        const int step = c == GrblSpindleOverridePlus10 ? 10 : c == GrblSpindleOverrideMinus10 ? -10
                         : c == GrblSpindleOverridePlus1 ? 1 : c == GrblSpindleOverrideMinus1 ? -1 : 0;
        // A step of 0 is the reset to 100; otherwise 100 plus 10 gives 110, kept within the
        // limits. SpindleValue stays the programmed speed, and the percentage is applied where a
        // speed is reported or recorded.
        SpindleOverride = step == 0 ? 100 : std::clamp(SpindleOverride + step, GrblSpindleOverrideMin,
                                                        GrblSpindleOverrideMax);
        overrideChanged_ = true;
    } else if (c == GrblJogCancel) {
        if (State == "Jog" && !jogCancel_) {
            // Only starts the slowdown. RunUntil drops the jog lines and returns to Idle once the
            // planner is at rest; a second cancel before then does nothing.
            jogCancel_ = true;
            planner_.Hold();
        }
    }
}

void GrblSimulator::SoftReset() {
    // Read before anything is cleared, because the answer depends on what was interrupted. Hold:0
    // is left out: the axes already stand still, so a reset there ends in Idle without an alarm.
    const bool moving = State == "Run" || State == "Jog" || State == "Home" || State == "Hold:1";
    const bool homing = State == "Home";
    receive_.clear();
    dropping_ = false;
    pending_.reset();
    planner_.Clear();
    Position = planner_.Position();
    blocks_.clear();
    lastTag_ = 0;
    held_ = jogCancel_ = moving_ = statusAsked_ = false;
    spindleStop_ = 0;
    homingUntil_ = -1.0;
    spindle_ = 0.0;
    spindleOn_ = false;
    SpindleOverride = 100;
    ApplySpindleOutput();
    motionMode_ = 0;
    feed_ = 0.0;
    inverseTime_ = false;
    absolute_ = true;
    ++Resets;
    if (moving) {
        // Steps cut off mid-motion: the position can no longer be trusted.
        Reply(homing ? "ALARM:6" : "ALARM:3");
        State = "Alarm";
    } else if (State != "Alarm") {
        State = "Idle";
    }
    Banner();
}

// Stops motion and drops all queued work, but unlike SoftReset keeps the G-code modes, the feed
// and the spindle override, and sends no banner.
void GrblSimulator::Alarm(int code) {
    planner_.Clear();
    Position = planner_.Position();
    blocks_.clear();
    lastTag_ = 0;
    receive_.clear();
    pending_.reset();
    held_ = jogCancel_ = moving_ = false;
    spindleOn_ = false;
    ApplySpindleOutput();
    State = "Alarm";
    Reply("ALARM:" + std::to_string(code));
}

void GrblSimulator::SetSpindle(bool on, double s) {
    spindleOn_ = on;
    spindle_ = s;
    ApplySpindleOutput();
}

void GrblSimulator::ApplySpindleOutput() {
    // spindleOn_ and spindle_ hold what the program asked for, SpindleOn and SpindleValue what
    // comes out. A spindle stop masks only the output, so clearing it restores the programmed
    // speed.
    SpindleOn = spindleOn_ && spindleStop_ != 2;
    SpindleValue = SpindleOn ? spindle_ : 0.0;
}

bool GrblSimulator::LineReady() const { return std::find(receive_.begin(), receive_.end(), '\n') != receive_.end(); }

void GrblSimulator::SyncPlannerToPosition() {
    // At rest the axes are where Position says (a test may have put them there).
    if (planner_.Empty()) planner_.SetPosition(Position);
}

void GrblSimulator::Advance() {
    if (Silent || PortLost) return;
    RunUntil(std::max(now_, clock_.Now()));
}

// Each pass settles the events that are due, takes input, then steps to the nearest of until, the
// end of start-up, the end of homing and the end of a dwell. Input comes before the time check so
// that waiting lines are handled even when no time has passed.
void GrblSimulator::RunUntil(double until) {
    for (int stalled = 0;;) {
        if (bootUntil_ >= 0.0 && now_ >= bootUntil_) {
            bootUntil_ = -1.0;
            Banner();
        }
        if (homingUntil_ >= 0.0 && now_ >= homingUntil_) {
            // Cleared before Status is called, because Status only notes the request while this is
            // set. The late report therefore shows Idle and goes out just before the ok that
            // answers $H.
            homingUntil_ = -1.0;
            Position = {0.0, setup_.TravelY, 0.0, setup_.TravelY};
            planner_.SetPosition(Position);
            State = "Idle";
            // A status asked for while homing is answered now.
            if (statusAsked_) Status();
            statusAsked_ = false;
            pending_.reset();
            Reply("ok");
        }
        ProcessInput();
        // Times closer than this are the same time: no step of motion is ever so short.
        constexpr double Instant = 1e-9;
        if (now_ >= until - Instant) {
            now_ = std::max(now_, until);
            return;
        }
        // Rounding can leave a sliver of dwell too short to step over. It is taken as finished,
        // and the next pass lets ContinuePending complete the line.
        if (pending_ && !pending_->Sync && pending_->DwellLeft > 0.0 && pending_->DwellLeft < Instant) {
            pending_->DwellLeft = 0.0;
            continue;
        }
        double next = until;
        // At least one Instant ahead, so that a due time a hair away from now_ still moves the
        // clock.
        if (bootUntil_ >= 0.0) next = std::min(next, std::max(bootUntil_, now_ + Instant));
        if (homingUntil_ >= 0.0) next = std::min(next, std::max(homingUntil_, now_ + Instant));
        // A dwell counts down only after the motion before it has ended, which Sync marks, and it
        // stands still during a hold.
        const bool dwelling = pending_ && !pending_->Sync && pending_->DwellLeft > 0.0 && !held_;
        if (dwelling) next = std::min(next, now_ + pending_->DwellLeft);
        double used = 0.0;
        bool finished = false;
        if (!planner_.AtRest() && State != "Alarm" && State != "Home") {
            // Run returns the time it really used, which can be less than asked, and now_ advances
            // by that amount only. A dwell or event due later is then reached in further passes.
            used = planner_.Run(next - now_);
            Position = planner_.Position();
            finished = !planner_.Done.empty();
            for (int tag : planner_.Done) MoveDone(tag);
            planner_.Done.clear();
            // Fires when the block of the chosen line has come to the front of the planner. The
            // count test comes first because indexing blocks_ with an unknown tag would add an
            // entry.
            if (Faults.AlarmAtLine != 0 && blocks_.count(planner_.FrontTag()) &&
                blocks_[planner_.FrontTag()].Line == Faults.AlarmAtLine) {
                Alarm(Faults.AlarmCode);
            }
        } else {
            used = next - now_;
        }
        if (dwelling && pending_) pending_->DwellLeft -= used;
        const double before = now_;
        now_ += used;
        if (held_ && State == "Hold:1" && planner_.AtRest()) {
            State = "Hold:0";
            if (spindleStop_ == 1) {
                spindleStop_ = 2;
                ApplySpindleOutput();
            }
        }
        if (jogCancel_ && planner_.AtRest()) {
            // Stopped: the jog and every jog line still buffered are dropped.
            jogCancel_ = false;
            planner_.Clear();
            blocks_.clear();
            lastTag_ = 0;
            receive_.clear();
            pending_.reset();
            State = "Idle";
        }
        // Moves that follow each other without the planner running empty count as one motion with
        // one start and one stop. Standing after the jog cancel above, this also records the stop
        // of a cancelled jog. A held state is kept, and the resume turns it into Idle.
        if (moving_ && planner_.Empty()) {
            moving_ = false;
            MotionStops.push_back(now_);
            if (State == "Run" || State == "Jog") State = "Idle";
        }
        // A step that ran nothing is only ever the edge of a block: never many in a row.
        stalled = now_ > before || finished ? 0 : stalled + 1;
        // After nine passes without progress the time jumps to the next event, so the loop is sure
        // to end.
        if (stalled > 8) now_ = next;
    }
}

void GrblSimulator::MoveDone(int tag) {
    const auto found = blocks_.find(tag);
    if (found == blocks_.end()) return;
    // The speed in effect as the block ends, override included: 1000 at 90 percent is recorded as
    // 900. Visited and SpindleWhileMoving always grow together, so equal indexes belong to the
    // same move.
    const double spindle = SpindleOn ? SpindleValue * SpindleOverride / 100.0 : 0.0;
    Visited.push_back(found->second.End);
    SpindleWhileMoving.push_back(spindle);
    for (const auto& then : found->second.Then) {
        Visited.push_back(then);
        SpindleWhileMoving.push_back(spindle);
    }
    // With no block left to wait for, a later move of no length is recorded at once by PlanMotion.
    if (tag == lastTag_) lastTag_ = 0;
    blocks_.erase(found);
}

void GrblSimulator::ProcessInput() {
    // Nothing is taken while starting, homing, held, dropping a jog, or silent.
    while (!Silent && bootUntil_ < 0.0 && homingUntil_ < 0.0 && !held_ && !jogCancel_) {
        if (pending_) {
            // A line that cannot finish yet blocks the ones behind it. They stay in receive_ and
            // keep using its room, which is how the sender sees the buffer fill.
            if (!ContinuePending()) return;
            continue;
        }
        if (!LineReady()) return;
        std::string line;
        while (receive_.front() != '\n') {
            line += receive_.front();
            receive_.pop_front();
        }
        receive_.pop_front();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        LinesReceived.push_back(line);
        ProcessLine(line);
    }
}

// Carries the pending line through its stages in a fixed order: wait for motion, spindle, program
// end, dwell, move. Each stage clears its mark when done, so a call that returns false can be
// repeated later without doing a stage twice.
bool GrblSimulator::ContinuePending() {
    Pending& p = *pending_;
    if (p.Sync) {
        if (!planner_.Empty()) return false;
        p.Sync = false;
    }
    if (p.Spindle) {
        p.Spindle = false;
        SetSpindle(p.SpindleOnAfter, spindle_);
    }
    if (p.ProgramEnd) {
        p.ProgramEnd = false;
        SetSpindle(false, spindle_);
        motionMode_ = 1;
        absolute_ = true;
        inverseTime_ = false;
    }
    if (p.DwellLeft > 0.0) return false;
    // Copied because p refers into pending_, which an alarm inside PlanMotion resets.
    const int line = p.Line;
    if (p.Motion) {
        // The ok is withheld until a block is free, so a sender that waits for it cannot outrun
        // the planner.
        if (planner_.Full()) return false;
        const GrblMove move = *p.Motion;
        const bool jog = p.Jog;
        p.Motion.reset();
        PlanMotion(move, line, jog);  // may raise an alarm, which drops the pending line
    }
    pending_.reset();
    Reply("ok");
    if (line != 0 && line == Faults.SilentAfterLine) Silent = true;
    if (line != 0 && line == Faults.LostAfterLine) PortLost = true;
    return true;
}

void GrblSimulator::PlanMotion(const GrblMove& move, int line, bool jog) {
    SyncPlannerToPosition();
    GrblMove tagged = move;
    // The tag ties the planner's block to its entry in blocks_, where MoveDone finds the target
    // and the alarm test finds the line number.
    tagged.Tag = nextTag_++;
    if (planner_.Add(tagged)) {
        blocks_[tagged.Tag] = BlockInfo{line, jog, move.Target, {}};
        lastTag_ = tagged.Tag;
        if (!moving_) {
            moving_ = true;
            MotionStarts.push_back(now_);
            if (State == "Idle") State = jog ? "Jog" : "Run";
        }
        // Covers a block that starts at the front at once; one queued behind others is caught in
        // RunUntil when it gets there.
        if (Faults.AlarmAtLine != 0 && line == Faults.AlarmAtLine && planner_.FrontTag() == tagged.Tag)
            Alarm(Faults.AlarmCode);
        return;
    }
    // A move of no length runs nothing; it counts as done after the blocks before it.
    if (lastTag_ != 0 && blocks_.count(lastTag_)) {
        // Attached to the last planned block so that Visited keeps the order of the program.
        blocks_[lastTag_].Then.push_back(move.Target);
    } else {
        Visited.push_back(move.Target);
        SpindleWhileMoving.push_back(SpindleOn ? SpindleValue * SpindleOverride / 100.0 : 0.0);
    }
}

void GrblSimulator::ProcessLine(const std::string& line) {
    if (line.empty()) {
        Reply("ok");
        return;
    }
    // The line ending is already removed here, so 79 characters pass and 80 are refused.
    if (line.size() >= LineBuffer) {
        Reply("error:11");
        return;
    }
    const bool atRest = State == "Idle" || State == "Alarm";
    if (line[0] == '$') {
        if (line == "$$") {
            if (!atRest && State != "Jog") {
                Reply("error:8");
                return;
            }
            for (const auto& [n, v] : settings_) {
                std::string value = Fixed3(v);
                // Whole values below number 100 print without decimals, others with three: $0=10,
                // but $100=80.000 for a value of 80.
                if (v == std::floor(v) && n < 100) value = std::to_string(static_cast<long>(v));
                Reply("$" + std::to_string(n) + "=" + value);
            }
            Reply("ok");
        } else if (line == "$I") {
            Reply("[VER:1.1h.20190825:]");
            Reply("[OPT:V," + std::to_string(GrblPlannerBlocks) + "," + std::to_string(GrblReceiveBuffer) + "]");
            Reply("ok");
        } else if (line == "$X") {
            if (State == "Alarm") {
                State = "Idle";
                Reply("[MSG:Caution: Unlocked]");
            }
            Reply("ok");
        } else if (line == "$H") {
            if (!setup_.Homing) {
                Reply("error:5");
            } else if (!atRest) {
                Reply("error:8");
            } else {
                // The homing cycle answers nothing until it is over, not even '?'.
                State = "Home";
                // Only sets the end time. RunUntil places the axes and sends the ok, and until
                // then ProcessInput takes no further lines.
                homingUntil_ = now_ + setup_.HomingSeconds;
            }
        } else if (line.rfind("$J=", 0) == 0) {
            if (State == "Alarm") {
                Reply("error:9");
            } else if (State != "Idle" && State != "Jog") {
                Reply("error:8");
            } else {
                Pending work;
                work.Jog = true;
                // The text after $J= is checked as G-code. Work is stored only when the check
                // passes, so a refused jog leaves nothing to run.
                const int code = ProcessGcode(line.substr(3), true, work);
                if (code) {
                    Reply("error:" + std::to_string(code));
                } else {
                    pending_ = work;
                }
            }
        } else if (line.size() > 2 && std::isdigit(static_cast<unsigned char>(line[1])) &&
                   line.find('=') != std::string::npos) {
            const size_t eq = line.find('=');
            char* end = nullptr;
            const long n = std::strtol(line.c_str() + 1, &end, 10);
            const double value = std::strtod(line.c_str() + eq + 1, nullptr);
            // The number must reach right up to the equals sign, so $1x=5 is refused, as is a
            // number not in the map.
            if (end != line.c_str() + eq || !settings_.count(static_cast<int>(n))) {
                Reply("error:3");
            } else if (!atRest) {
                Reply("error:8");
            } else {
                ChangeSetting(static_cast<int>(n), value);
                Reply("ok");
            }
        } else {
            Reply("error:3");
        }
        return;
    }
    // Counts only the lines that reach this point: blank, overlong and $ lines are skipped. After
    // $X, G0X1, a blank line and G1X2F100 the count is 2, and the line numbers in Faults follow
    // this count.
    ++GcodeLines;
    const int number = GcodeLines;
    int code = 0;
    Pending work;
    work.Line = number;
    if (number == Faults.ErrorAtLine) code = Faults.ErrorCode;
    else if (State == "Alarm" || State == "Jog") code = 9;
    else code = ProcessGcode(line, false, work);
    if (code) {
        Reply("error:" + std::to_string(code));
        // A refused line does not pass through ContinuePending, so the faults that follow a line
        // are also applied here.
        if (number == Faults.SilentAfterLine) Silent = true;
        if (number == Faults.LostAfterLine) PortLost = true;
        return;
    }
    // No answer yet: ContinuePending sends the ok when the line's work is done or handed to the
    // planner.
    pending_ = work;
}

// Checks a whole line and fills work, returning 0 or an error code. Modes are worked out in local
// variables and stored only after the last check, so a refused line changes nothing.
int GrblSimulator::ProcessGcode(const std::string& text, bool jog, Pending& work) {
    const GcodeWords w = ParseGcodeWords(text, letters_ + "FSP");
    if (w.Error) return w.Error;
    auto has = [&w](char letter) { return w.Values.count(letter) != 0; };
    auto value = [&w](char letter) { return w.Values.at(letter); };
    // A jog starts out absolute and as a feed move, whatever the current modes are; a G91 in it
    // holds for that jog only.
    bool dwell = false, relative = jog ? false : !absolute_, inverse = inverseTime_;
    int motion = jog ? 1 : motionMode_;
    // G numbers come multiplied by ten: 10 is G1 and 210 is G21, so g / 10 gives motion mode 0 or
    // 1.
    for (int g : w.G) {
        switch (g) {
        case 0: case 10: if (jog) return 16; motion = g / 10; break;
        case 40: if (jog) return 16; dwell = true; break;
        case 210: case 170: case 530: break;
        case 900: relative = false; break;
        case 910: relative = true; break;
        case 930: if (jog) return 16; inverse = true; break;
        case 940: if (jog) return 16; inverse = false; break;
        default: return 20;
        }
    }
    if (jog && (!w.M.empty() || has('S'))) return 16;
    bool on = spindleOn_, programEnd = false;
    for (int m : w.M) {
        if (m == 3 || m == 4) on = true;
        else if (m == 5) on = false;
        else if (m == 2 || m == 30) programEnd = true;
        else return 20;
    }
    if (has('F') && value('F') < 0.0) return 4;
    if (has('S') && value('S') < 0.0) return 4;

    // The target, from where the blocks already planned end.
    const std::string& axes = letters_;
    // Position lags behind while blocks wait. With a planned end at X10, a relative X5 must lead
    // to X15 wherever the axes are now.
    const std::array<double, 4> from = planner_.Empty() ? Position : planner_.PlannedPosition();
    std::array<double, 4> target = from;
    bool axisWord = false;
    for (size_t a = 0; a < axes.size() && a < 4; ++a) {
        if (!has(axes[a])) continue;
        axisWord = true;
        target[a] = relative ? from[a] + value(axes[a]) : value(axes[a]);
    }
    if (jog && !axisWord) return 26;
    if (dwell && !has('P')) return 28;
    // The feed: per minute it stays from line to line; in inverse time each
    // move gives its own, and none is left over when per minute comes back.
    double feed = feed_;
    if (inverse) feed = has('F') ? value('F') : 0.0;
    else if (has('F')) feed = value('F');
    else if (inverseTime_ && !jog) feed = 0.0;
    // A jog must bring its own F; the stored feed is not used for it.
    if (jog) feed = has('F') ? value('F') : 0.0;
    if (axisWord && (jog || motion == 1) && feed <= 0.0) return 22;
    if (jog) {
        // As with soft limits on: a jog past the travel is refused whole.
        const double travel[] = {setup_.TravelX, setup_.TravelY, setup_.TravelX, setup_.TravelY};
        // The small margin keeps rounding in a relative sum from refusing a jog that ends exactly
        // on the limit.
        for (size_t a = 0; a < 4; ++a)
            if (target[a] < -1e-9 || target[a] > travel[a] + 1e-9) return 15;
    }

    // The line is good: its modes hold from now on.
    if (!jog) {
        absolute_ = !relative;
        inverseTime_ = inverse;
        feed_ = feed;
        motionMode_ = motion;
    }
    const double s = has('S') ? value('S') : spindle_;
    // A change of the spindle waits for the motion before it.
    const bool spindleChange = on != spindleOn_ || (s != spindle_ && (on || spindleOn_));
    spindle_ = s;
    if (!spindleChange) ApplySpindleOutput();
    // Each of these must wait for an empty planner, so the axes come to rest before it takes
    // effect.
    work.Sync = spindleChange || dwell || programEnd;
    work.Spindle = spindleChange;
    work.SpindleOnAfter = on;
    work.ProgramEnd = programEnd;
    if (dwell) work.DwellLeft = value('P');
    // Without an axis word there is no motion, and the line only changes modes, spindle or dwell.
    if (axisWord) {
        GrblMove move;
        move.Target = target;
        move.Rapid = !jog && motion == 0;
        move.Feed = feed;
        move.InverseTime = !jog && inverse;
        work.Motion = move;
    }
    return 0;
}

void GrblSimulator::Status() {
    if (Silent || bootUntil_ >= 0.0) return;
    if (homingUntil_ >= 0.0) {
        // The homing cycle does not report; the request waits for its end.
        statusAsked_ = true;
        ++StatusUnanswered;
        return;
    }
    std::string report = "<" + State + "|MPos:" + Fixed3(Position[0]) + "," + Fixed3(Position[1]) + "," +
                         Fixed3(Position[2]);
    if (setup_.Axes == 4) report += "," + Fixed3(Position[3]);
    // Free planner blocks, then free receive bytes. The min keeps the first from going below zero.
    report += "|Bf:" + std::to_string(GrblPlannerBlocks - std::min(GrblPlannerBlocks, planner_.Blocks())) + "," +
              std::to_string(GrblReceiveBuffer - receive_.size());
    // The planner's speed is per second and the report's per minute, so 50 is shown as 3000.
    report += "|FS:" + std::to_string(std::lround(planner_.Speed() * 60.0)) + "," +
              std::to_string(std::lround(SpindleOn ? SpindleValue * SpindleOverride / 100.0 : 0.0));
    // As the controller does: the overrides after a change, and now and then.
    if (overrideChanged_ || ++reportsWithoutOverride_ >= 10) {
        report += "|Ov:100,100," + std::to_string(SpindleOverride);
        overrideChanged_ = false;
        reportsWithoutOverride_ = 0;
    }
    report += ">";
    Reply(report);
}

bool SimulatedGrblPort::Write(std::string_view bytes) {
    if (controller_.PortLost) return false;
    controller_.Receive(bytes);
    return true;
}

std::string SimulatedGrblPort::Read() {
    if (controller_.PortLost) return {};
    // Advancing first means that polling Read alone keeps the machine moving, and the replies due
    // by now are in the text returned.
    controller_.Advance();
    return controller_.TakeOutput();
}

GrblSimulator::Setup GrblSimulatorSetupFor(const GcodeMachine& machine) {
    GrblSimulator::Setup setup;
    if (machine.Axes.FourAxes()) {
        setup.Axes = 4;
        setup.Letters = machine.Axes.Letters();
    }
    setup.TravelX = machine.TravelX;
    setup.TravelY = machine.TravelY;
    setup.Homing = machine.Homes;
    setup.MaxRate = machine.RapidFeed;
    // The setup has one acceleration for all axes, so the lower of the two is taken: 500 and 300
    // give 300.
    setup.Acceleration = std::min(machine.AccelerationX, machine.AccelerationY);
    setup.JunctionDeviation = machine.JunctionDeviation;
    return setup;
}

} // namespace plz
