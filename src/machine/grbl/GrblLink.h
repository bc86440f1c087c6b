#pragma once
// The program's side of a GRBL 1.1 controller on a serial port: connecting
// (the banner), its settings ($$), homing ($H), jogging ($J= and jog
// cancel), and streaming a G-code program with the character-counting
// protocol: never more unacknowledged bytes than the controller's receive
// buffer, status reports polled while it runs, feed hold and resume, and a
// wire made cold on every end but completion.
//
// Every wait polls: it reads the port, lets the person's events run
// (Operator::Pump, where STOP sets StopRequested) and tells the Clock of the
// exchange, so tests run on a virtual clock with a simulated controller.
#include "core/Axes.h"
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "machine/sim/Clock.h"
#include "machine/grbl/GrblProtocol.h"
#include "machine/Operator.h"
#include "machine/grbl/SerialPort.h"

namespace plz {

enum class GrblEnd {
    Completed,   // every line acknowledged and the controller idle again
    Held,        // STOP: feed hold, the controller keeps its place
    Abandoned,   // held, then reset with the heat off; or a homing reset by STOP
    Error,       // error:N (Code): the cut was stopped, reset and the heat cut
    Alarm,       // ALARM:N (Code)
    LinkLost,    // the port is gone, or the controller stayed silent for 2 s
    NoController // no GRBL 1.1 banner
};
const char* GrblEndName(GrblEnd end);

class GrblLink {
public:
    GrblLink(SerialPort& port, Clock& clock, Operator& person);

    // Waits for the banner: opening the port restarts most boards, which
    // greet when they are ready and lose whatever comes before, so nothing
    // is sent until then; a board that stays quiet for BootSeconds is asked
    // by a soft reset.
    GrblEnd Connect();
    double BootSeconds = 2.5;
    const std::string& Version() const { return version_; }
    // $$ into Settings; false when the controller does not answer ok.
    GrblEnd ReadSettings();
    std::map<int, double> Settings;
    // $130 and $131 (and $132, $133), when read.
    std::optional<double> Travel(int axis) const;

    // $H, waiting up to timeoutSeconds for its ok. The controller answers
    // nothing while it homes, not even a status report: that silence is no
    // lost link until the timeout. A STOP or a cancelled homing on the way
    // resets the controller: Abandoned, with the flag left for the caller to
    // clear. A controller whose homing is off ($22=0) answers error:5 (Code).
    GrblEnd Home(double timeoutSeconds = 120.0);
    // One jog, relative, at feed mm/min, waiting for its ok (not its end):
    // the left tower by (dx, dy) on the first pair of letters, and on a
    // four-axis machine the right tower by (dx2, dy2) on the second pair; a
    // tower that does not move gets no words.
    GrblEnd Jog(double dx, double dy, double dx2, double dy2, double feed, const MachineAxes& axes);
    // Both towers as one: XY, or XYZA repeating X Y on Z A.
    GrblEnd Jog(double dx, double dy, double feed, bool fourAxes) {
        return Jog(dx, dy, dx, dy, feed, fourAxes ? MachineAxes::Four() : MachineAxes::Two());
    }
    void JogCancel() { Send(std::string(1, GrblJogCancel)); }
    // One absolute move at feed mm/min, streamed, until its end or a STOP
    // (Held) as Stream ends.
    // Both towers go to (x, y).
    GrblEnd MoveTo(double x, double y, double feed, const MachineAxes& axes);
    GrblEnd MoveTo(double x, double y, double feed, bool fourAxes) {
        return MoveTo(x, y, feed, fourAxes ? MachineAxes::Four() : MachineAxes::Two());
    }
    // One line, waiting for its ok or error.
    GrblEnd Command(const std::string& line);

    // Streams lines (comments and blanks dropped) until the end, a STOP
    // (Held), or a failure. Resume and Abandon go on from Held.
    GrblEnd Stream(const std::vector<std::string>& lines);
    GrblEnd Resume();
    GrblEnd Abandon();

    // The heat during a cut: the spindle override, in percent of the S the
    // program gives (clamped to 10..200). A controller takes one step per
    // byte and may merge bytes that arrive together, so one step goes after
    // each status report until the override is the one asked for.
    void RequestSpindleOverride(int percent);
    // The override as the controller last reported it, or as last stepped.
    int SpindleOverride() const { return spindleOverride_; }

    // Polls until the controller reports its axes at rest (after Held: the
    // hold complete, Hold:0, once the axes have slowed down along the path),
    // so LastStatus holds where the wire stands. False when the link is lost
    // or the controller never says so within the time (by default, what the
    // slowest deceleration its settings allow takes, and some).
    bool WaitHoldComplete(double seconds = 0.0);

    // The heat during a hold: the spindle stop of the controller (taken only
    // while held; a resume brings the spindle back by itself). True once a
    // status report confirms the spindle at the state asked for.
    bool HeatWhileHeld(bool on);
    // The controller's last report gave its spindle at 0 (FS:...,0).
    bool SpindleConfirmedOff() const { return LastStatus.SpindleReported && LastStatus.Spindle == 0.0; }

    // A controller that the link's own reset stopped in motion (ALARM:3)
    // stands locked; the link tells the person (Msg::GrblUnlocked: the
    // position may be lost) and only then unlocks it with $X.
    // After a jog's ok: follows it to its end, cancelling it once
    // cancelRequested says so (read at every poll). Completed when the
    // controller is idle again.
    GrblEnd FollowJog(const std::function<bool()>& cancelRequested);

    // Called after every poll that brought a new status report; the
    // procedure behind a panel follows the wire from LastStatus.
    std::function<void()> StatusReceived;

    // The state a panel shows.
    GrblStatus LastStatus;
    size_t LinesSent = 0;
    size_t LinesAcknowledged = 0;
    size_t LinesTotal = 0;
    int Code = 0;                 // error or alarm number of the last failure
    size_t MostUnacknowledged = 0; // bytes, for tests and the benchmark
    double StatusInterval = 0.2;  // seconds between two '?'
    int AlarmsAfterReset = 0;     // ALARM:3 answers to the link's own resets (tests)

private:
    bool Send(const std::string& bytes);
    // Reads and handles what arrived; false when the link is lost or silent.
    bool Poll();
    void Handle(const GrblMessage& message);
    GrblEnd RunStream();
    // Feed hold, soft reset, then heat off: the wire is cold whatever the
    // controller was doing (nothing is sent on a lost port).
    void MakeCold(bool lost);
    bool WaitForBanner(double seconds);
    // Asks for status reports until one shows the axes at rest.
    bool WaitForRest(double seconds);
    // stoppable: a STOP or a cancelled homing resets the controller (Abandoned).
    GrblEnd WaitForReply(double timeoutSeconds, bool stoppable = false);

    // The longest a hold can take to come to rest, from the settings read.
    double HoldSeconds() const;
    // After the link's own reset: tells the person and unlocks when the
    // reset stopped the axes in motion.
    void UnlockAfterReset();

    double silenceAllowed_ = GrblSilenceSeconds;
    int lastAlarm_ = 0;
    bool heldSpindleStopped_ = false;
    SerialPort& port_;
    Clock& clock_;
    Operator& person_;
    GrblLineReader reader_;
    std::string version_;
    double lastHeard_ = 0.0;
    double lastQuery_ = -1.0;
    bool bannerSeen_ = false;
    // Streaming.
    std::vector<std::string> program_;
    std::deque<size_t> inFlight_;  // byte count of each unacknowledged line
    size_t unacknowledged_ = 0;
    std::optional<GrblMessage> failure_;  // error or alarm received
    std::optional<GrblMessage> reply_;    // reply to a single command
    bool statusSinceAck_ = false;         // a status arrived after the last acknowledgement
    void StepSpindleOverride();
    int spindleOverride_ = 100;
    int spindleTarget_ = 100;
};

} // namespace plz
