#pragma once
// The serial protocol of GRBL 1.1 controllers: the messages they send (the
// start-up banner, ok, error:N, ALARM:N, status reports, settings lines) and
// the real-time command bytes they take.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plz {

// Real-time commands: acted on as soon as they arrive, never buffered.
inline constexpr char GrblStatusQuery = '?';
inline constexpr char GrblFeedHold = '!';
inline constexpr char GrblCycleResume = '~';
inline constexpr char GrblSoftReset = 0x18;
inline constexpr char GrblJogCancel = static_cast<char>(0x85);
// Spindle override: back to 100 % of the programmed S, then steps of 10 and
// of 1 % up or down, within 10..200 %. The heat during a cut rides on it.
inline constexpr char GrblSpindleOverrideReset = static_cast<char>(0x99);
inline constexpr char GrblSpindleOverridePlus10 = static_cast<char>(0x9A);
inline constexpr char GrblSpindleOverrideMinus10 = static_cast<char>(0x9B);
inline constexpr char GrblSpindleOverridePlus1 = static_cast<char>(0x9C);
inline constexpr char GrblSpindleOverrideMinus1 = static_cast<char>(0x9D);
// Spindle stop, taken only during a feed hold: the spindle stops once the
// axes stand, and comes back with the next one of these or with the resume.
inline constexpr char GrblSpindleStop = static_cast<char>(0x9E);
inline constexpr int GrblSpindleOverrideMin = 10;
inline constexpr int GrblSpindleOverrideMax = 200;
// The controller's serial receive buffer: never more unacknowledged bytes.
inline constexpr size_t GrblReceiveBuffer = 128;
// A controller that sends nothing for this long (while it is asked for its
// status several times a second) is gone.
inline constexpr double GrblSilenceSeconds = 2.0;

enum class GrblMessageKind { Other, Banner, Ok, Error, Alarm, Status, Setting, Feedback };

struct GrblStatus {
    std::string State;           // Idle, Run, Hold, Jog, Alarm, Door, Check, Home, Sleep
    int SubState = -1;           // Hold:0 (done) / Hold:1 (stopping), -1 when not given
    std::array<double, 4> Position{};  // machine position of the board's axes in its order (X Y Z A, X Y U V), mm
    int Axes = 0;                // how many positions the report gave
    double Feed = 0.0;
    double Spindle = 0.0;
    bool SpindleReported = false;  // the report had its FS: field
    int PlannerFree = -1;        // Bf: blocks free, -1 when not reported
    int ReceiveFree = -1;        // Bf: bytes free in the receive buffer
    int SpindleOverride = -1;    // Ov: percent of the programmed S, -1 when not reported
};

struct GrblMessage {
    GrblMessageKind Kind = GrblMessageKind::Other;
    int Code = 0;                // error or alarm number; setting number
    double Value = 0.0;          // setting value
    std::string Version;         // "1.1h" of the banner
    GrblStatus Status;
    std::string Text;            // the line as received
};

// One line the controller sent, without its line ending.
GrblMessage ParseGrblLine(std::string_view line);

// What error:N and ALARM:N mean (English, as the controller's makers word
// them); a plain "unknown" text for a number outside their tables.
std::string GrblErrorMeaning(int code);
std::string GrblAlarmMeaning(int code);

// The words of one G-code line as the controller's parser reads them:
// comments and blanks left out, letters upper-cased, a number after each.
struct GcodeWords {
    int Error = 0;                  // the error:N the controller answers for the line's form, 0 when none
    std::vector<int> G;             // G numbers times ten: G4 is 40, G93 is 930
    std::vector<int> M;
    std::map<char, double> Values;  // every other letter, once
};
// allowed: the value letters the controller knows (others are error:20).
GcodeWords ParseGcodeWords(std::string_view line, std::string_view allowed);
// A line without its comments, "(...)" and what follows ";", as the
// controller reads it.
std::string WithoutComments(std::string_view line);

// Splits arriving bytes into lines ("\r\n" or "\n" endings), keeping an
// unfinished line for the next bytes.
class GrblLineReader {
public:
    template <class Each>
    void Feed(std::string_view bytes, Each each) {
        for (char c : bytes) {
            if (c == '\n') {
                if (!pending_.empty() && pending_.back() == '\r') pending_.pop_back();
                if (!pending_.empty()) each(std::string_view(pending_));
                pending_.clear();
            } else if (pending_.size() < 512) {  // a garbled stream never grows without bound
                pending_ += c;
            }
        }
    }
    void Clear() { pending_.clear(); }

private:
    std::string pending_;
};

} // namespace plz
