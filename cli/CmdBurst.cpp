// plenzor-cli burst --machine NAME --speeds START CRUISE END --steps S1 S2 S3 S4:
// one move record planned by the burst calculation for a machine type, with
// the 31 bytes that go into its Data packet.
#include <charconv>
#include <iostream>
#include <limits>
#include <optional>
#include <sstream>

#include "Commands.h"
#include "Json.h"
#include "core/Numbers.h"
#include "machine/interpolator/Bursts.h"
#include "settings/MachineType.h"

namespace plz::cli {

namespace {

// The text is checked before ParseNumber sees it, and an empty result lets PlanBurst name the
// offending argument in its message.
std::optional<float> ReadSpeed(std::string text) {
    if (!IsDecimalNumber(text)) return std::nullopt;
    return static_cast<float>(ParseNumber(text));
}

// The whole text has to be one integer: from_chars skips no blanks and takes no plus sign, and for
// "12x" it stops at the x, short of the end.
std::optional<int32_t> ReadSteps(const std::string& text) {
    // Parsed in 64 bits so that 2147483648, one past the 32-bit maximum, is still read and then
    // refused by the range test; a number too long even for 64 bits already comes back as an
    // error.
    int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto result = std::from_chars(text.data(), end, value);
    if (result.ec != std::errc() || result.ptr != end || text.empty()) return std::nullopt;
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) return std::nullopt;
    return static_cast<int32_t>(value);
}

// Options may come in any order, each at most once. Nothing is printed to standard output until
// every argument has been accepted, so a failed call leaves no partial JSON there.
int PlanBurst(const std::vector<std::string>& args) {
    std::optional<std::string> machine;
    std::vector<std::string> speeds, steps;
    for (size_t k = 0; k < args.size(); ++k) {
        // Takes the count arguments after the option and leaves k on the last of them, for the
        // loop's ++k to step past. With "--speeds 1 2 3" alone, k = 0 and 0 + 3 < 4, so it fits;
        // one value fewer and it returns false with nothing taken. Values aren't tested for a
        // leading dash, which lets negative step counts through.
        auto take = [&](size_t count, std::vector<std::string>& into) {
            if (k + count >= args.size()) return false;
            for (size_t j = 1; j <= count; ++j) into.push_back(args[k + j]);
            k += count;
            return true;
        };
        if (args[k] == "--machine" && k + 1 < args.size() && !machine) {
            machine = args[++k];
        } else if (args[k] == "--speeds" && speeds.empty()) {
            if (!take(3, speeds)) return Fail(UsageText("burst"));
        } else if (args[k] == "--steps" && steps.empty()) {
            if (!take(4, steps)) return Fail(UsageText("burst"));
        } else {
            // Unknown words end here, and so do a repeated option and a --machine with no name
            // after it.
            return Fail(UsageText("burst"));
        }
    }
    // Catches options left out altogether.
    if (!machine || speeds.size() != 3 || steps.size() != 4) return Fail(UsageText("burst"));

    MachineType type;
    if (!LoadMachineType(*machine, type)) return Fail("unknown machine type: " + *machine);
    std::array<float, 3> v{};
    for (size_t i = 0; i < 3; ++i) {
        const auto speed = ReadSpeed(speeds[i]);
        if (!speed) return Fail("not a speed: " + speeds[i]);
        v[i] = *speed;
    }
    std::array<int32_t, 4> s{};
    for (size_t i = 0; i < 4; ++i) {
        const auto count = ReadSteps(steps[i]);
        if (!count) return Fail("not a 32-bit step count: " + steps[i]);
        s[i] = *count;
    }
    RampTable ramp;
    BuildRampTable(ramp);
    const MoveRecord r = CalculSalveData(type, ramp, v[0], v[1], v[2], s[0], s[1], s[2], s[3]);

    std::ostringstream out;
    out << "{\"flags\": " << static_cast<int>(r.Flags) << ", \"ticks\": " << r.Ticks << ", \"counts\": [";
    for (size_t c = 0; c < r.Counts.size(); ++c) out << (c ? ", " : "") << r.Counts[c];
    // The casts to int make byte-sized values print as numbers, not as characters.
    out << "], \"ramp_start\": " << static_cast<int>(r.RampStart) << ", \"ramp_end\": " << static_cast<int>(r.RampEnd)
        << ", \"decel_tick\": " << r.DecelTick << ", \"duration\": " << JsonFloat(r.Duration)
        << ", \"status\": " << r.Status << ", \"bytes\": [";
    const auto bytes = r.WireBytes();
    for (size_t b = 0; b < bytes.size(); ++b) out << (b ? ", " : "") << static_cast<int>(bytes[b]);
    out << "]}\n";
    std::cout << out.str();
    return 0;
}

// Constructed during static initialisation, this object hands PlanBurst over together with its
// help. The name is also the one passed to UsageText above, so change them together.
const CommandRegistration registration(
    "burst",
    {"plans one move record of a machine type, with the bytes of its Data packet",
     {"--machine NAME --speeds START CRUISE END --steps S1 S2 S3 S4"},
     {},
     {
         {"--machine", "NAME", "the built-in machine type whose calibration plans the move"},
         {"--speeds", "START CRUISE END", "the speeds at the start of the move, while cruising and at its end"},
         {"--steps", "S1 S2 S3 S4", "the steps of each of the four motors, whole numbers (32-bit)"},
     }},
    PlanBurst);

} // namespace

} // namespace plz::cli
