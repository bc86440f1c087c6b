#include "machine/sim/GrblSimulator.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace plz {
namespace {

constexpr size_t PlannerBlocks = 15;
constexpr size_t LineBuffer = 80;  // with its ending

std::string Fixed3(double v) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", v);
    return buffer;
}

} // namespace

GrblSimulator::GrblSimulator(Clock& clock, Setup setup) : clock_(clock), setup_(setup) {
    settings_ = {{0, 10},   {1, 25},   {10, 3},   {20, 0},   {21, 0},   {22, setup.Homing ? 1.0 : 0.0},
                 {30, 1000}, {31, 0},  {32, 0},   {100, 250}, {101, 250}, {110, setup.MaxRate},
                 {111, setup.MaxRate}, {120, 10}, {121, 10},  {130, setup.TravelX}, {131, setup.TravelY}};
    if (setup.Axes == 4) {
        settings_[112] = settings_[113] = setup.MaxRate;
        settings_[132] = setup.TravelX;
        settings_[133] = setup.TravelY;
    }
    motionRead_ = clock_.Now();
    State = setup.Homing ? "Alarm" : "Idle";
    output_ = "\r\nGrbl 1.1h ['$' for help]\r\n";
    if (setup.Homing) output_ += "[MSG:'$H'|'$X' to unlock]\r\n";
}

void GrblSimulator::Reply(const std::string& line) {
    if (!Silent) output_ += line + "\r\n";
}

std::string GrblSimulator::TakeOutput() {
    std::string out;
    out.swap(output_);
    return Silent ? std::string() : out;
}

void GrblSimulator::Receive(std::string_view bytes) {
    if (Silent || PortLost) return;
    for (char c : bytes) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (c == GrblStatusQuery || c == GrblFeedHold || c == GrblCycleResume || c == GrblSoftReset || u >= 0x80) {
            RealTime(c);
        } else if (receive_.size() >= GrblReceiveBuffer) {
            Overrun = true;
        } else {
            receive_.push_back(c);
            MostBufferedBytes = std::max(MostBufferedBytes, receive_.size());
        }
    }
}

void GrblSimulator::RealTime(char c) {
    Advance();
    if (c == GrblStatusQuery) {
        Status();
    } else if (c == GrblFeedHold) {
        if (State == "Run" || State == "Jog") {
            if (State == "Jog") {  // a hold ends a jog
                planner_.clear();
                blockRunning_ = false;
                planned_ = Position;
                State = "Idle";
                return;
            }
            // The axes slow down along the path at the axes' acceleration.
            held_ = true;
            holdFrom_ = clock_.Now();
            const bool moving = blockRunning_ && !planner_.empty() && planner_.front().Kind == BlockKind::Move;
            holdSeconds_ = moving ? planner_.front().Feed / 60.0 / std::max(1.0, settings_[120]) : 0.0;
            State = holdSeconds_ > 0.0 ? "Hold:1" : "Hold:0";
        }
    } else if (c == GrblCycleResume) {
        // A resume while the axes still slow down is not taken.
        if (held_ && State == "Hold:0") {
            held_ = false;
            State = "Run";
        }
    } else if (c == GrblSoftReset) {
        SoftReset();
    } else if (c == GrblSpindleOverrideReset || c == GrblSpindleOverridePlus10 || c == GrblSpindleOverrideMinus10 ||
               c == GrblSpindleOverridePlus1 || c == GrblSpindleOverrideMinus1) {
        const int step = c == GrblSpindleOverridePlus10 ? 10 : c == GrblSpindleOverrideMinus10 ? -10
                         : c == GrblSpindleOverridePlus1 ? 1 : c == GrblSpindleOverrideMinus1 ? -1 : 0;
        SpindleOverride = step == 0 ? 100 : std::clamp(SpindleOverride + step, GrblSpindleOverrideMin,
                                                        GrblSpindleOverrideMax);
        overrideChanged_ = true;
    } else if (c == GrblJogCancel) {
        if (State == "Jog") {
            planner_.clear();
            blockRunning_ = false;
            planned_ = Position;
            State = "Idle";
        }
    }
}

void GrblSimulator::SoftReset() {
    const bool moving = State == "Run" || State == "Jog" || State == "Home" || State == "Hold:1";
    receive_.clear();
    planner_.clear();
    blockRunning_ = false;
    held_ = false;
    homingUntil_ = -1.0;
    SpindleOn = false;
    SpindleValue = 0.0;
    SpindleOverride = 100;
    spindle_ = 0.0;
    spindleOn_ = false;
    motionMode_ = -1;
    planned_ = Position;
    ++Resets;
    lastTime_ = motion_;
    if (moving) {
        Reply(State == "Home" ? "ALARM:6" : "ALARM:3");
        State = "Alarm";
    } else if (State != "Alarm") {
        State = "Idle";
    }
    output_ += Silent ? "" : "\r\nGrbl 1.1h ['$' for help]\r\n";
}

void GrblSimulator::Alarm(int code) {
    planner_.clear();
    receive_.clear();
    blockRunning_ = false;
    held_ = false;
    SpindleOn = false;
    SpindleValue = 0.0;
    planned_ = Position;
    spindleOn_ = false;
    State = "Alarm";
    Reply("ALARM:" + std::to_string(code));
}

bool GrblSimulator::LineReady() const { return std::find(receive_.begin(), receive_.end(), '\n') != receive_.end(); }

void GrblSimulator::RunMotionClock(double now) {
    if (!held_) {
        motion_ += now - motionRead_;
    } else {
        // Speed falls linearly to zero over the deceleration: the motion
        // run since the hold is t - t^2 / 2T, T / 2 in all.
        const double T = holdSeconds_;
        auto run = [T](double t) { return T <= 0.0 ? 0.0 : t < T ? t - t * t / (2.0 * T) : T / 2.0; };
        motion_ += run(now - holdFrom_) - run(std::max(motionRead_, holdFrom_) - holdFrom_);
        State = now - holdFrom_ < T ? "Hold:1" : "Hold:0";
    }
    motionRead_ = now;
}

void GrblSimulator::Advance() {
    if (Silent || PortLost) return;
    const double now = clock_.Now();
    RunMotionClock(now);
    if (homingUntil_ >= 0.0 && now >= homingUntil_) {
        homingUntil_ = -1.0;
        Position = {0.0, setup_.TravelY, 0.0, setup_.TravelY};
        planned_ = Position;
        State = "Idle";
        Reply("ok");
    }
    for (;;) {
        RunBlocks(motion_);
        // Nothing new is taken while held: the lines wait in the receive buffer.
        if (held_ || homingUntil_ >= 0.0 || planner_.size() >= PlannerBlocks || !LineReady() || Silent) break;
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

void GrblSimulator::ProcessLine(const std::string& line) {
    if (line.empty()) {
        Reply("ok");
        return;
    }
    if (line.size() >= LineBuffer) {
        Reply("error:11");
        return;
    }
    if (line[0] == '$') {
        if (line == "$$") {
            for (const auto& [n, v] : settings_) {
                std::string value = Fixed3(v);
                if (v == std::floor(v)) value = std::to_string(static_cast<long>(v));
                Reply("$" + std::to_string(n) + "=" + value);
            }
            Reply("ok");
        } else if (line == "$X") {
            if (State == "Alarm") State = "Idle";
            Reply("[MSG:Caution: Unlocked]");
            Reply("ok");
        } else if (line == "$H") {
            if (!setup_.Homing) {
                Reply("error:5");
            } else if (State != "Idle" && State != "Alarm") {
                Reply("error:8");
            } else {
                State = "Home";
                homingUntil_ = clock_.Now() + setup_.HomingSeconds;
            }
        } else if (line.rfind("$J=", 0) == 0) {
            if (State == "Alarm") {
                Reply("error:9");
            } else if (State != "Idle" && State != "Jog") {
                Reply("error:8");
            } else {
                const int code = ProcessGcode(line.substr(3), true);
                Reply(code ? "error:" + std::to_string(code) : "ok");
            }
        } else {
            Reply("error:3");
        }
        return;
    }
    ++GcodeLines;
    const int number = GcodeLines;
    int code = 0;
    if (number == Faults.ErrorAtLine) code = Faults.ErrorCode;
    else if (State == "Alarm" || State == "Jog") code = 9;
    else code = ProcessGcode(line, false);
    Reply(code ? "error:" + std::to_string(code) : "ok");
    if (number == Faults.SilentAfterLine) Silent = true;
    if (number == Faults.LostAfterLine) PortLost = true;
}

int GrblSimulator::ProcessGcode(const std::string& text, bool jog) {
    // At rest the planned position is where the axes stand (a test may have
    // put them somewhere).
    if (planner_.empty() && !blockRunning_) planned_ = Position;
    // Words of the line, comments and blanks left out.
    std::map<char, double> words;
    std::vector<int> gs, ms;
    bool comment = false;
    std::string code;
    for (char c : text) {
        if (comment) {
            comment = c != ')';
        } else if (c == '(') {
            comment = true;
        } else if (c == ';') {
            break;
        } else if (c != ' ') {
            code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    for (size_t k = 0; k < code.size();) {
        const char letter = code[k++];
        if (!std::isalpha(static_cast<unsigned char>(letter))) return 1;
        // Only a sign, digits and a point make a number (no exponent, no hexadecimal).
        size_t end = k;
        while (end < code.size() && (std::isdigit(static_cast<unsigned char>(code[end])) || code[end] == '.' ||
                                     ((code[end] == '-' || code[end] == '+') && end == k)))
            ++end;
        double value = 0.0;
        const char* first = code.c_str() + k + (k < end && code[k] == '+' ? 1 : 0);
        const auto parsed = std::from_chars(first, code.c_str() + end, value);
        if (end == k || parsed.ec != std::errc() || parsed.ptr != code.c_str() + end) return 2;
        k = end;
        if (letter == 'G') gs.push_back(static_cast<int>(std::lround(value * 10)));
        else if (letter == 'M') ms.push_back(static_cast<int>(value));
        else if (std::string_view("XYZAFSP").find(letter) == std::string_view::npos || (letter == 'A' && setup_.Axes < 4))
            return 20;
        else if (words.count(letter)) return 25;
        else words[letter] = value;
    }
    bool dwell = false, relative = !absolute_;
    int motion = jog ? 10 : motionMode_;
    for (int g : gs) {
        switch (g) {
        case 0: case 10: if (jog && g == 0) return 16; motion = g; break;
        case 40: if (jog) return 16; dwell = true; break;
        case 210: case 940: case 170: break;
        case 900: if (jog) relative = false; else absolute_ = true, relative = false; break;
        case 910: if (jog) relative = true; else absolute_ = false, relative = true; break;
        default: return 20;
        }
    }
    if (jog && (!ms.empty() || words.count('S'))) return 16;
    if (words.count('F')) {
        if (words['F'] <= 0.0) return 22;
        if (!jog) feed_ = words['F'];
    }
    if (words.count('S')) spindle_ = words['S'];
    for (int m : ms) {
        if (m == 3 || m == 5) spindleOn_ = m == 3;
        else if (m != 2 && m != 30) return 20;
    }
    if (!ms.empty() || words.count('S')) {
        // The heat changes in order with the moves around it.
        Block b;
        b.Kind = BlockKind::Spindle;
        b.SpindleOn = spindleOn_;
        b.SpindleValue = spindle_;
        planner_.push_back(b);
    }
    if (dwell) {
        if (!words.count('P')) return 28;
        Block b;
        b.Kind = BlockKind::Dwell;
        b.Seconds = words['P'];
        planner_.push_back(b);
        return 0;
    }
    const char axes[] = {'X', 'Y', 'Z', 'A'};
    bool axisWord = false;
    std::array<double, 4> target = planned_;
    for (size_t a = 0; a < 4; ++a) {
        if (!words.count(axes[a])) continue;
        axisWord = true;
        target[a] = relative ? planned_[a] + words[axes[a]] : words[axes[a]];
    }
    if (!axisWord) return jog ? 26 : 0;
    if (motion < 0) return 31;
    // As with soft limits on: a jog past the travel is refused whole.
    const double travel[] = {setup_.TravelX, setup_.TravelY, setup_.TravelX, setup_.TravelY};
    if (jog)
        for (size_t a = 0; a < 4; ++a)
            if (target[a] < -1e-9 || target[a] > travel[a] + 1e-9) return 15;
    const double feed = jog ? (words.count('F') ? words['F'] : 0.0) : (motion == 0 ? setup_.MaxRate : feed_);
    if (feed <= 0.0) return 22;
    Block b;
    b.Target = target;
    b.Feed = std::min(feed, setup_.MaxRate * (setup_.Axes == 4 ? std::sqrt(2.0) : 1.0));
    b.Jog = jog;
    b.Line = jog ? 0 : GcodeLines;
    if (planner_.empty() && !blockRunning_) lastTime_ = motion_;
    planner_.push_back(b);
    planned_ = target;
    if (jog) State = "Jog";
    if (!jog) motionMode_ = motion;
    return 0;
}

void GrblSimulator::RunBlocks(double until) {
    while (!planner_.empty() && State != "Alarm" && State != "Home") {
        Block& b = planner_.front();
        if (!blockRunning_) {
            blockRunning_ = true;
            blockStarted_ = std::max(lastTime_, blockStarted_);
            blockFrom_ = Position;
            if (b.Kind == BlockKind::Move && b.Line != 0 && b.Line == Faults.AlarmAtLine) {
                Alarm(Faults.AlarmCode);
                return;
            }
        }
        if (State == "Idle") State = b.Jog ? "Jog" : "Run";
        double duration = 0.0;
        if (b.Kind == BlockKind::Dwell) {
            duration = b.Seconds;
        } else if (b.Kind == BlockKind::Move) {
            double squares = 0.0;
            for (size_t a = 0; a < 4; ++a) squares += (b.Target[a] - blockFrom_[a]) * (b.Target[a] - blockFrom_[a]);
            duration = std::sqrt(squares) / (b.Feed / 60.0);
        }
        const double elapsed = until - blockStarted_;
        if (elapsed < duration) {
            if (b.Kind == BlockKind::Move)
                for (size_t a = 0; a < 4; ++a)
                    Position[a] = blockFrom_[a] + (b.Target[a] - blockFrom_[a]) * elapsed / duration;
            return;
        }
        if (b.Kind == BlockKind::Spindle) {
            SpindleOn = b.SpindleOn;
            SpindleValue = b.SpindleOn ? b.SpindleValue : 0.0;
        } else if (b.Kind == BlockKind::Move) {
            Position = b.Target;
            Visited.push_back(Position);
            SpindleWhileMoving.push_back(SpindleOn ? SpindleValue * SpindleOverride / 100.0 : 0.0);
        }
        lastTime_ = blockStarted_ + duration;
        blockStarted_ = lastTime_;
        blockRunning_ = false;
        planner_.pop_front();
    }
    if (planner_.empty() && (State == "Run" || State == "Jog")) State = "Idle";
    if (planner_.empty()) lastTime_ = until;
}

void GrblSimulator::Status() {
    if (Silent) return;
    std::string report = "<" + State + "|MPos:" + Fixed3(Position[0]) + "," + Fixed3(Position[1]) + "," +
                         Fixed3(Position[2]);
    if (setup_.Axes == 4) report += "," + Fixed3(Position[3]);
    report += "|Bf:" + std::to_string(PlannerBlocks - std::min(PlannerBlocks, planner_.size())) + "," +
              std::to_string(GrblReceiveBuffer - receive_.size());
    const double feed = planner_.empty() || held_ ? 0.0 : planner_.front().Feed;
    report += "|FS:" + std::to_string(static_cast<long>(feed)) + "," +
              std::to_string(static_cast<long>(SpindleOn ? SpindleValue * SpindleOverride / 100.0 : 0.0));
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
    controller_.Advance();
    return controller_.TakeOutput();
}

} // namespace plz
