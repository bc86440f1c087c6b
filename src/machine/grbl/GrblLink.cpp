/*
 * Talks to a GRBL controller over a serial port, with each wait built as a loop around Poll, which
 * pumps the person's events, reads the port and passes the parsed lines to Handle. Handle sorts
 * them into shared state: an acknowledgement frees room in the stream's byte count or becomes the
 * reply to a single command, while failures and status reports are kept for the loops to test.
 * Single commands wait in WaitForReply and programs run in RunStream. Connect comes first, then
 * ReadSettings, from which Travel and HoldSeconds take their figures. A held stream stays intact
 * for Resume, while MakeCold drops it and resets the controller.
 */
#include "machine/grbl/GrblLink.h"

#include <algorithm>
#include <cmath>

#include "core/Messages.h"

namespace plz {
namespace {

// A line as the controller should get it: no comment, no blanks at either end.
std::string StreamedLine(const std::string& line) {
    const std::string out = WithoutComments(line);
    const size_t first = out.find_first_not_of(' ');
    // A line that held only a comment or blanks comes back empty, and Stream leaves it out.
    if (first == std::string::npos) return {};
    return out.substr(first, out.find_last_not_of(' ') - first + 1);
}

// Three decimals with a point, as G-code needs: 12.34567 gives 12.346, also where the locale would
// print 12,346.
std::string Number3(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    std::string text(buffer);
    for (char& c : text)
        if (c == ',') c = '.';  // whatever the C locale of the process
    return text;
}

} // namespace

const char* GrblEndName(GrblEnd end) {
    switch (end) {
    case GrblEnd::Completed: return "completed";
    case GrblEnd::Held: return "held";
    case GrblEnd::Abandoned: return "abandoned";
    case GrblEnd::Error: return "error";
    case GrblEnd::Alarm: return "alarm";
    case GrblEnd::LinkLost: return "link-lost";
    case GrblEnd::NoController: return "no-controller";
    }
    return "";
}

GrblLink::GrblLink(SerialPort& port, Clock& clock, Operator& person)
    : port_(port), clock_(clock), person_(person), lastHeard_(clock.Now()) {}

bool GrblLink::Send(const std::string& bytes) { return port_.Write(bytes); }

// False means either a lost port or too long a silence; callers that must tell them apart ask
// port_.Lost() afterwards. Events are pumped before the read, so a STOP is already set when the
// caller looks at its flags.
bool GrblLink::Poll() {
    person_.Pump();
    clock_.OnExchange();
    const std::string bytes = port_.Read();
    if (port_.Lost()) return false;
    const double now = clock_.Now();
    if (!bytes.empty()) lastHeard_ = now;
    bool statusArrived = false;
    reader_.Feed(bytes, [this, &statusArrived](std::string_view line) {
        const GrblMessage message = ParseGrblLine(line);
        statusArrived = statusArrived || message.Kind == GrblMessageKind::Status;
        Handle(message);
    });
    // Done once per poll, after all the lines read have been handled, so several reports arriving
    // together still release only one override byte and StatusReceived sees the newest one.
    if (statusArrived) {
        StepSpindleOverride();
        if (StatusReceived) StatusReceived();
    }
    return now - lastHeard_ <= silenceAllowed_;
}

void GrblLink::RequestSpindleOverride(int percent) {
    spindleTarget_ = std::clamp(percent, GrblSpindleOverrideMin, GrblSpindleOverrideMax);
}

// Goes by tens while ten or more are missing, then by ones. From 100 to 137 takes three steps of
// +10 and seven of +1, so ten status reports.
void GrblLink::StepSpindleOverride() {
    const int missing = spindleTarget_ - spindleOverride_;
    if (missing == 0) return;
    const bool coarse = std::abs(missing) >= 10;
    const char step = missing > 0 ? (coarse ? GrblSpindleOverridePlus10 : GrblSpindleOverridePlus1)
                                  : (coarse ? GrblSpindleOverrideMinus10 : GrblSpindleOverrideMinus1);
    // Taken as done until a report says otherwise.
    if (Send(std::string(1, step))) spindleOverride_ += (missing > 0 ? 1 : -1) * (coarse ? 10 : 1);
}

void GrblLink::Handle(const GrblMessage& m) {
    switch (m.Kind) {
    case GrblMessageKind::Ok:
    case GrblMessageKind::Error:
        // GRBL answers lines in the order it got them, so an answer belongs to the oldest line in
        // flight. With nothing in flight it can only be the reply to a single command.
        if (!inFlight_.empty()) {
            unacknowledged_ -= inFlight_.front();
            inFlight_.pop_front();
            ++LinesAcknowledged;
            statusSinceAck_ = false;
            // The first failure is kept: errors for lines already in the controller's buffer must
            // not replace the one that ends the stream.
            if (m.Kind == GrblMessageKind::Error && !failure_) failure_ = m;
        } else {
            reply_ = m;
        }
        break;
    case GrblMessageKind::Alarm:
        // An alarm belongs to no particular line, so it is stored for both kinds of waiting:
        // RunStream tests failure_, WaitForReply and FollowJog test reply_.
        if (!failure_) failure_ = m;
        reply_ = m;
        lastAlarm_ = m.Code;
        break;
    case GrblMessageKind::Status:
        LastStatus = m.Status;
        statusSinceAck_ = true;
        if (m.Status.SpindleOverride >= 0) spindleOverride_ = m.Status.SpindleOverride;
        break;
    case GrblMessageKind::Banner:
        bannerSeen_ = true;
        version_ = m.Version;
        break;
    case GrblMessageKind::Setting:
        Settings[m.Code] = m.Value;
        break;
    default:
        break;
    }
}

// Silence does not end this wait, only a lost port or the time running out. It returns at once if
// bannerSeen_ is still set, so callers clear the flag before they send a reset.
bool GrblLink::WaitForBanner(double seconds) {
    const double until = clock_.Now() + seconds;
    while (!bannerSeen_) {
        if (!Poll() && port_.Lost()) return false;
        if (clock_.Now() > until) return false;
    }
    return true;
}

GrblEnd GrblLink::Connect() {
    bannerSeen_ = false;
    lastHeard_ = clock_.Now();
    // Opening the port restarts most boards, which then greet; others are
    // asked by a soft reset. Nothing goes out before: a board still starting
    // would take it for garbage.
    if (!WaitForBanner(BootSeconds)) {
        if (port_.Lost()) return GrblEnd::LinkLost;
        // Half a line left from before the reset would otherwise be joined to the front of the
        // banner.
        reader_.Clear();
        if (!Send(std::string(1, GrblSoftReset))) return GrblEnd::LinkLost;
        if (!WaitForBanner(1.5)) return port_.Lost() ? GrblEnd::LinkLost : GrblEnd::NoController;
    }
    // Only the start is compared: 1.1h is accepted, 0.9j is not.
    if (version_.rfind("1.1", 0) != 0) return GrblEnd::NoController;
    return GrblEnd::Completed;
}

// Waits until Handle fills reply_, which the caller must have emptied before sending. Running out
// of time counts as a lost link.
GrblEnd GrblLink::WaitForReply(double timeoutSeconds, bool stoppable) {
    const double until = clock_.Now() + timeoutSeconds;
    while (!reply_) {
        if (stoppable && (person_.StopRequested || person_.HomingCancelled)) {
            // Nothing but a reset ends a homing cycle; the controller then
            // stands in alarm until it is homed again.
            bannerSeen_ = false;
            if (!Send(std::string(1, GrblSoftReset))) return GrblEnd::LinkLost;
            spindleOverride_ = spindleTarget_ = 100;
            WaitForBanner(1.0);
            // An alarm raised by the reset itself is dropped here, or it would pass for a failure
            // of whatever comes next.
            reply_.reset();
            failure_.reset();
            return port_.Lost() ? GrblEnd::LinkLost : GrblEnd::Abandoned;
        }
        if (!Poll()) {
            // A controller busy homing answers status reports but no ok.
            if (port_.Lost()) return GrblEnd::LinkLost;
        }
        const double now = clock_.Now();
        if (now > until) return GrblEnd::LinkLost;
        if (now - lastQuery_ >= StatusInterval) {
            lastQuery_ = now;
            if (!Send(std::string(1, GrblStatusQuery))) return GrblEnd::LinkLost;
        }
        if (now - lastHeard_ > silenceAllowed_) return GrblEnd::LinkLost;
    }
    const GrblMessage reply = *reply_;
    reply_.reset();
    if (reply.Kind == GrblMessageKind::Error) {
        Code = reply.Code;
        return GrblEnd::Error;
    }
    if (reply.Kind == GrblMessageKind::Alarm) {
        Code = reply.Code;
        return GrblEnd::Alarm;
    }
    return GrblEnd::Completed;
}

// Works only with no streamed line in flight, since Handle would otherwise count the answer as
// that line's. The silence is measured from now, because nothing may have been polled since the
// last exchange.
GrblEnd GrblLink::Command(const std::string& line) {
    reply_.reset();
    lastHeard_ = clock_.Now();
    if (!Send(line + "\n")) return GrblEnd::LinkLost;
    return WaitForReply(10.0);
}

GrblEnd GrblLink::ReadSettings() {
    Settings.clear();
    return Command("$$");
}

std::optional<double> GrblLink::Travel(int axis) const {
    const auto found = Settings.find(130 + axis);
    if (found == Settings.end()) return std::nullopt;
    return found->second;
}

GrblEnd GrblLink::Home(double timeoutSeconds) {
    reply_.reset();
    lastHeard_ = clock_.Now();
    if (!Send("$H\n")) return GrblEnd::LinkLost;
    // A homing board says nothing until it is done.
    silenceAllowed_ = std::max(GrblSilenceSeconds, timeoutSeconds);
    const GrblEnd end = WaitForReply(timeoutSeconds, true);
    silenceAllowed_ = GrblSilenceSeconds;
    // The quiet time spent homing must not count against the normal limit at the next poll.
    lastHeard_ = clock_.Now();
    return end;
}

GrblEnd GrblLink::Jog(double dx, double dy, double dx2, double dy2, double feed, const MachineAxes& axes) {
    std::string line = "$J=G91";
    auto word = [&line, &axes](int axis, double value) { line += std::string(" ") + axes.Letter(axis) + Number3(value); };
    const bool four = axes.FourAxes();
    if (!four || dx != 0.0 || dy != 0.0) {
        word(0, dx);
        word(1, dy);
    }
    if (four && (dx2 != 0.0 || dy2 != 0.0)) {
        word(2, dx2);
        word(3, dy2);
    }
    line += " F" + Number3(feed);
    return Command(line);
}

// Streamed rather than sent with Command, so that STOP can hold it on the way. The first line sets
// millimetres, absolute positions and feed per minute, as the move would otherwise be read in
// whatever modes were last set.
GrblEnd GrblLink::MoveTo(double x, double y, double feed, const MachineAxes& axes) {
    std::string move = std::string("G1 ") + axes.Letter(0) + Number3(x) + " " + axes.Letter(1) + Number3(y);
    if (axes.FourAxes()) move += std::string(" ") + axes.Letter(2) + Number3(x) + " " + axes.Letter(3) + Number3(y);
    return Stream({"G21 G90 G94", move + " F" + Number3(feed)});
}

GrblEnd GrblLink::Stream(const std::vector<std::string>& lines) {
    program_.clear();
    for (const std::string& line : lines) {
        std::string streamed = StreamedLine(line);
        if (!streamed.empty()) program_.push_back(std::move(streamed));
    }
    LinesSent = LinesAcknowledged = 0;
    LinesTotal = program_.size();
    inFlight_.clear();
    unacknowledged_ = 0;
    failure_.reset();
    Code = 0;
    statusSinceAck_ = false;
    lastHeard_ = clock_.Now();
    // A STOP from before this stream must not hold it at its first poll.
    person_.StopRequested = false;
    // The program's own S, whatever an earlier cut left the override at.
    spindleOverride_ = spindleTarget_ = 100;
    if (!Send(std::string(1, GrblSpindleOverrideReset))) {
        MakeCold(true);
        return GrblEnd::LinkLost;
    }
    return RunStream();
}

// Goes on from the state RunStream left at Held: the program, the count of lines sent and the
// bytes still in flight are all untouched.
GrblEnd GrblLink::Resume() {
    person_.StopRequested = false;
    lastHeard_ = clock_.Now();
    heldSpindleStopped_ = false;  // the resume brings the spindle back
    // A resume is only taken once the hold is complete.
    if (!WaitForRest(HoldSeconds())) {
        MakeCold(port_.Lost());
        return GrblEnd::LinkLost;
    }
    if (!Send(std::string(1, GrblCycleResume))) {
        MakeCold(true);
        return GrblEnd::LinkLost;
    }
    return RunStream();
}

GrblEnd GrblLink::Abandon() {
    MakeCold(port_.Lost());
    return port_.Lost() ? GrblEnd::LinkLost : GrblEnd::Abandoned;
}

// Each pass polls once, then tests for failure, then for STOP, and only then sends, so no further
// line goes out after either.
GrblEnd GrblLink::RunStream() {
    for (;;) {
        if (!Poll()) {
            if (port_.Lost()) {
                MakeCold(true);
            } else {
                // Silent: say it all at once in case it still listens, wait for nothing.
                program_.clear();
                inFlight_.clear();
                unacknowledged_ = 0;
                Send(std::string{GrblFeedHold, GrblSoftReset} + "M5\nS0\n");
            }
            return GrblEnd::LinkLost;
        }
        if (failure_) {
            const GrblMessage failure = *failure_;
            MakeCold(false);
            // Set after MakeCold, whose own M5 and S0 may be refused and overwrite Code; the
            // failure was copied beforehand for the same reason.
            Code = failure.Code;
            return failure.Kind == GrblMessageKind::Alarm ? GrblEnd::Alarm : GrblEnd::Error;
        }
        if (person_.StopRequested) {
            person_.StopRequested = false;
            if (!Send(std::string(1, GrblFeedHold))) {
                MakeCold(true);
                return GrblEnd::LinkLost;
            }
            return GrblEnd::Held;
        }
        // Character counting: the next line goes when the controller's
        // receive buffer has room for all of it.
        while (LinesSent < program_.size()) {
            const size_t bytes = program_[LinesSent].size() + 1;
            // The line end counts too. With a limit of 128 and 110 bytes unacknowledged, a line of
            // 17 characters (18 bytes) still goes, one of 18 waits for the next ok.
            if (unacknowledged_ + bytes > GrblReceiveBuffer) break;
            if (!Send(program_[LinesSent] + "\n")) {
                MakeCold(true);
                return GrblEnd::LinkLost;
            }
            inFlight_.push_back(bytes);
            unacknowledged_ += bytes;
            MostUnacknowledged = std::max(MostUnacknowledged, unacknowledged_);
            ++LinesSent;
        }
        const double now = clock_.Now();
        if (now - lastQuery_ >= StatusInterval) {
            lastQuery_ = now;
            // The query is a realtime byte that GRBL takes out before its line buffer, so it is
            // not added to unacknowledged_.
            if (!Send(std::string(1, GrblStatusQuery))) {
                MakeCold(true);
                return GrblEnd::LinkLost;
            }
        }
        // An ok only says that a line was accepted, the motion may still be running. The Idle must
        // come from a report newer than the last ok, or one from before the motion began would end
        // the stream early.
        if (LinesAcknowledged == program_.size() && statusSinceAck_ && LastStatus.State == "Idle")
            return GrblEnd::Completed;
    }
}

// Any state but Run, Jog and Hold:1 counts as rest, so Idle and Alarm do too; a caller that needs
// a real hold checks LastStatus itself.
bool GrblLink::WaitForRest(double seconds) {
    const double until = clock_.Now() + seconds;
    statusSinceAck_ = false;
    while (clock_.Now() < until) {
        if (!Poll() && port_.Lost()) return false;
        if (statusSinceAck_ && (LastStatus.State != "Run" && LastStatus.State != "Jog") &&
            !(LastStatus.State == "Hold" && LastStatus.SubState == 1))
            return true;
        const double now = clock_.Now();
        if (now - lastQuery_ >= 0.05) {
            lastQuery_ = now;
            // A report handled before this query no longer counts; the next one has to show the
            // rest.
            statusSinceAck_ = false;
            if (!Send(std::string(1, GrblStatusQuery))) return false;
        }
    }
    return false;
}

double GrblLink::HoldSeconds() const {
    // From the highest rate to rest at the lowest acceleration, with room
    // for the reports to come.
    double longest = 0.0;
    for (int axis = 0; axis < 4; ++axis) {
        const auto rate = Settings.find(110 + axis);
        const auto acceleration = Settings.find(120 + axis);
        // An axis without both settings, or with no acceleration to divide by, is left out.
        if (rate == Settings.end() || acceleration == Settings.end() || acceleration->second <= 0.0) continue;
        longest = std::max(longest, rate->second / 60.0 / acceleration->second);
    }
    // A rate of 3000 mm/min at 10 mm/s² takes 5 s to stop, which gives 11 s here. With no settings
    // read the result is the lower bound, 5 s.
    return std::clamp(2.0 * longest + 1.0, 5.0, 60.0);
}

bool GrblLink::WaitHoldComplete(double seconds) {
    lastHeard_ = clock_.Now();
    return WaitForRest(seconds > 0.0 ? seconds : HoldSeconds());
}

bool GrblLink::HeatWhileHeld(bool on) {
    lastHeard_ = clock_.Now();
    if (!WaitForRest(HoldSeconds()) || LastStatus.State != "Hold") return false;
    // Already as asked: another byte would toggle it the wrong way. Off is still true only if the
    // last report shows the spindle at 0.
    if (on == !heldSpindleStopped_) return on || SpindleConfirmedOff();
    // One byte toggles it: stopped, then back.
    if (!Send(std::string(1, GrblSpindleStop))) return false;
    // Noted as soon as the byte is out, even if no report confirms it, because the next call
    // decides from this whether to toggle.
    heldSpindleStopped_ = !on;
    const double until = clock_.Now() + 2.0;
    while (clock_.Now() < until) {
        statusSinceAck_ = false;
        if (!Send(std::string(1, GrblStatusQuery))) return false;
        const double asked = clock_.Now();
        while (!statusSinceAck_ && clock_.Now() - asked < 0.5)
            if (!Poll() && port_.Lost()) return false;
        // A report may still show the old spindle speed, so the query is repeated for up to 2 s
        // until one agrees.
        if (statusSinceAck_ && LastStatus.SpindleReported && (LastStatus.Spindle == 0.0) == !on) return true;
    }
    return false;
}

// Relies on MakeCold having cleared lastAlarm_ before its reset, so that a 3 found here comes from
// that reset and not from an earlier one.
void GrblLink::UnlockAfterReset() {
    if (lastAlarm_ != 3) return;
    lastAlarm_ = 0;
    ++AlarmsAfterReset;
    // The axes were cut off while they moved: say so before unlocking, the
    // person then knows the position shown may be wrong.
    person_.ShowMessage(Msg::GrblUnlocked, MessageIcon::Warning);
    Command("$X");
}

GrblEnd GrblLink::FollowJog(const std::function<bool()>& cancelRequested) {
    lastHeard_ = clock_.Now();
    statusSinceAck_ = false;
    reply_.reset();
    bool cancelled = false;
    for (;;) {
        // Silence ends the following here as well as a lost port.
        if (!Poll()) return GrblEnd::LinkLost;
        if (reply_ && reply_->Kind == GrblMessageKind::Alarm) {
            Code = reply_->Code;
            reply_.reset();
            return GrblEnd::Alarm;
        }
        if (!cancelled && cancelRequested()) {
            cancelled = true;
            // Only a report read after the cancel may show the jog as ended.
            statusSinceAck_ = false;
            if (!Send(std::string(1, GrblJogCancel))) return GrblEnd::LinkLost;
        }
        const double now = clock_.Now();
        if (now - lastQuery_ >= StatusInterval) {
            lastQuery_ = now;
            if (!Send(std::string(1, GrblStatusQuery))) return GrblEnd::LinkLost;
        }
        if (statusSinceAck_ && LastStatus.State == "Idle") return GrblEnd::Completed;
    }
}

// The stream is forgotten first, even on a lost port: with lines still in flight, the answers to
// M5 and S0 below would be booked to them and never reach reply_.
void GrblLink::MakeCold(bool lost) {
    program_.clear();
    inFlight_.clear();
    unacknowledged_ = 0;
    if (lost) return;
    // Stop the motion where it is, then empty the controller's buffers (a
    // reset turns the heat off too) and say it in G-code as well. A reset
    // while the axes still slow down would lose the position: wait for the
    // hold to be complete first.
    Send(std::string(1, GrblFeedHold));
    // If the axes are not seen at rest in time but the port is still there, the reset goes out all
    // the same: a cold wire comes before a known position.
    if (!WaitForRest(HoldSeconds()) && port_.Lost()) return;
    bannerSeen_ = false;
    lastAlarm_ = 0;
    Send(std::string(1, GrblSoftReset));
    spindleOverride_ = spindleTarget_ = 100;  // a reset takes the overrides back
    heldSpindleStopped_ = false;
    WaitForBanner(1.0);
    UnlockAfterReset();
    for (const char* line : {"M5", "S0"}) {
        reply_.reset();
        if (!Send(std::string(line) + "\n")) return;
        // A refusal of M5 does not keep S0 from being sent; only a missing answer or a failed
        // write ends the loop.
        if (WaitForReply(1.0) == GrblEnd::LinkLost) return;
    }
}

} // namespace plz
