/*
 * Turns the text a controller sends into typed messages, and G-code text into words, without
 * keeping state between calls. ParseGrblLine picks the kind of a line by its opening characters
 * and hands "<...>" reports to ParseStatus; both read figures through strict helpers, so a figure
 * that does not parse leaves a line as Other or a field at its default. ParseGcodeWords first
 * passes its text through WithoutComments, then scans letter and number pairs and stops at the
 * first error. The two meaning functions look a code up in a fixed table.
 */
#include "machine/grbl/GrblProtocol.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace plz {
namespace {

// A text shorter than the prefix is compared whole and comes out unequal, so short lines need no
// length check first.
bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// A number as a controller writes one: no infinity, no NaN, nothing a
// machine of this world could reach (the view turns positions into pixels).
std::optional<double> Number(std::string_view text) {
    double value = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be consumed: "12abc" stops at "a" and gives nothing, as does an empty
    // text.
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    // from_chars accepts "inf" and "nan", so both are turned away here. The 1e7 cap also lets
    // callers cast a result to int without overflow.
    if (!std::isfinite(value) || std::fabs(value) > 1e7) return std::nullopt;
    return value;
}

// Accepts a whole decimal number only. "1.5" stops at the point, and a value too large for an int
// sets an error code; both give nothing.
std::optional<int> Integer(std::string_view text) {
    int value = 0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
    if (result.ec != std::errc() || result.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

// "a,b,c" into up to n numbers; the count read, or -1 on a bad number.
int Numbers(std::string_view text, double* out, int n) {
    int count = 0;
    // Reading stops after n numbers and ignores the rest. "1,2," gives 2, since nothing is left
    // after the last comma, while "1,,2" gives -1 for the empty middle part.
    while (!text.empty() && count < n) {
        const size_t comma = text.find(',');
        const auto value = Number(text.substr(0, comma));
        if (!value) return -1;
        out[count++] = *value;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return count;
}

// The line must have at least its two brackets, which are cut off here. For
// "<Idle|MPos:1.000,2.000,0.000|FS:500,0>" the state is Idle, Axes is 3, Feed 500 and Spindle 0.
// The message arrives by value with Text already filled in.
GrblMessage ParseStatus(std::string_view line, GrblMessage message) {
    std::string_view body = line.substr(1, line.size() - 2);
    GrblStatus& s = message.Status;
    size_t bar = body.find('|');
    const std::string_view state = body.substr(0, bar);
    const size_t colon = state.find(':');
    s.State = std::string(state.substr(0, colon));
    // "Hold:0" gives 0. A part after the colon that is not a whole number gives -1, the same as no
    // part at all.
    if (colon != std::string_view::npos) s.SubState = Integer(state.substr(colon + 1)).value_or(-1);
    // bar is an offset into body, so it is searched again each time the front is cut off. After
    // the last field it becomes npos and the loop ends.
    while (bar != std::string_view::npos) {
        body.remove_prefix(bar + 1);
        bar = body.find('|');
        const std::string_view field = body.substr(0, bar);
        double values[4] = {};
        if (StartsWith(field, "MPos:") || StartsWith(field, "WPos:")) {
            const int n = Numbers(field.substr(5), values, 4);
            // A position with a bad number or fewer than two axes voids the whole report: the
            // fields read so far are dropped and just the text is kept.
            if (n < 2) return GrblMessage{GrblMessageKind::Other, 0, 0.0, {}, {}, std::string(line)};
            s.Axes = n;
            for (int k = 0; k < n; ++k) s.Position[static_cast<size_t>(k)] = values[k];
        } else if (StartsWith(field, "FS:") && Numbers(field.substr(3), values, 2) == 2) {
            s.Feed = values[0];
            s.Spindle = values[1];
            s.SpindleReported = true;
        } else if (StartsWith(field, "F:") && Numbers(field.substr(2), values, 1) == 1) {
            s.Feed = values[0];
        } else if (StartsWith(field, "Ov:") && Numbers(field.substr(3), values, 3) == 3) {
            // A percentage outside the limits leaves SpindleOverride at -1, as if the report had
            // not given one.
            if (values[2] >= GrblSpindleOverrideMin && values[2] <= GrblSpindleOverrideMax)
                s.SpindleOverride = static_cast<int>(values[2]);
        } else if (StartsWith(field, "Bf:") && Numbers(field.substr(3), values, 2) == 2) {
            s.PlannerFree = static_cast<int>(values[0]);
            s.ReceiveFree = static_cast<int>(values[1]);
        }
    }
    // Without a state name and a position the line is no usable status, so it goes back as Other.
    if (s.State.empty() || s.Axes == 0) return GrblMessage{GrblMessageKind::Other, 0, 0.0, {}, {}, std::string(line)};
    message.Kind = GrblMessageKind::Status;
    return message;
}

} // namespace

// Kind stays Other until a branch has understood the line in full, and Text holds the raw line in
// every case.
GrblMessage ParseGrblLine(std::string_view line) {
    GrblMessage m;
    m.Text = std::string(line);
    if (line == "ok") {
        m.Kind = GrblMessageKind::Ok;
    } else if (StartsWith(line, "error:")) {
        // The kind is set only once the number is read, so "error:abc" stays Other rather than
        // becoming an error with code 0.
        if (auto code = Integer(line.substr(6))) {
            m.Kind = GrblMessageKind::Error;
            m.Code = *code;
        }
    } else if (StartsWith(line, "ALARM:")) {
        if (auto code = Integer(line.substr(6))) {
            m.Kind = GrblMessageKind::Alarm;
            m.Code = *code;
        }
    } else if (StartsWith(line, "Grbl ")) {
        const std::string_view rest = line.substr(5);
        // "Grbl 1.1h ['$' for help]" gives "1.1h". With no further space the rest of the line is
        // the version.
        m.Version = std::string(rest.substr(0, rest.find(' ')));
        m.Kind = GrblMessageKind::Banner;
    } else if (line.size() >= 2 && line.front() == '<' && line.back() == '>') {
        return ParseStatus(line, m);
    } else if (line.size() > 2 && line[0] == '$' && line.find('=') != std::string_view::npos) {
        // "$110=500.000" gives Code 110 and Value 500. "$N0=G20" also has this shape, but "N0" is
        // not a number, so it stays Other.
        const size_t eq = line.find('=');
        const auto number = Integer(line.substr(1, eq - 1));
        std::string_view value = line.substr(eq + 1);
        value = value.substr(0, value.find(' '));  // some builds add a description
        const auto parsed = Number(value);
        if (number && parsed) {
            m.Kind = GrblMessageKind::Setting;
            m.Code = *number;
            m.Value = *parsed;
        }
    } else if (line.size() >= 2 && line.front() == '[' && line.back() == ']') {
        // The content between the brackets is not taken apart; a caller finds it in Text.
        m.Kind = GrblMessageKind::Feedback;
    }
    return m;
}

// Comments do not nest: in "(a(b)c" the first ")" ends the comment and "c" is kept. A ";" inside
// brackets is comment text, an unclosed "(" swallows the rest of the line, and a ")" outside a
// comment is passed on.
std::string WithoutComments(std::string_view line) {
    std::string out;
    bool comment = false;
    for (char c : line) {
        if (comment) {
            comment = c != ')';
        } else if (c == '(') {
            comment = true;
        } else if (c == ';') {
            break;
        } else {
            out += c;
        }
    }
    return out;
}

// "g1 x-2.5 f300" becomes "G1X-2.5F300" and then G {10}, X -2.5 and F 300. On an error the words
// read before it stay in the result, so callers must look at Error first.
GcodeWords ParseGcodeWords(std::string_view text, std::string_view allowed) {
    GcodeWords out;
    std::string code;
    // Blanks go before the scan, so "X 1 0" reads as X10. The cast to unsigned char is needed
    // because toupper is undefined for negative char values.
    for (char c : WithoutComments(text))
        if (c != ' ' && c != '\t') code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (size_t k = 0; k < code.size();) {
        const char letter = code[k++];
        // Each word must open with a letter, so "10X" ends here with error 1.
        if (!std::isalpha(static_cast<unsigned char>(letter))) {
            out.Error = 1;
            return out;
        }
        // Only a sign, digits and a point make a number (no exponent, no hexadecimal).
        size_t end = k;
        // A sign is taken only as the first character. "X1-2" therefore yields X1 and then fails
        // on "-" as a missing letter, and "X1E3" yields two words, X1 and E3.
        while (end < code.size() && (std::isdigit(static_cast<unsigned char>(code[end])) || code[end] == '.' ||
                                     ((code[end] == '-' || code[end] == '+') && end == k)))
            ++end;
        double value = 0.0;
        // from_chars does not accept a leading plus, so it is stepped over. The k < end test keeps
        // this from looking at a character when the number is missing.
        const char* first = code.c_str() + k + (k < end && code[k] == '+' ? 1 : 0);
        const auto parsed = std::from_chars(first, code.c_str() + end, value);
        // Catches a letter with no number, a lone sign, and "1.2.3", where from_chars stops before
        // the second point.
        if (end == k || parsed.ec != std::errc() || parsed.ptr != code.c_str() + end || !std::isfinite(value)) {
            out.Error = 2;
            return out;
        }
        k = end;
        if (letter == 'G') {
            // Tenths keep codes such as G38.2 apart as 382. Rounding is needed because the product
            // may land just below the whole number. Repeated G words are all kept, in order.
            out.G.push_back(static_cast<int>(std::lround(value * 10)));
        } else if (letter == 'M') {
            out.M.push_back(static_cast<int>(value));
        } else if (allowed.find(letter) == std::string_view::npos) {
            // Tested before the repeat check, so an unknown letter gives 20 even when it appears
            // twice. Letters are upper-case by now, so allowed must list them that way.
            out.Error = 20;
            return out;
        } else if (out.Values.count(letter)) {
            // A second use of a letter ends the parse; the first value stays in the map.
            out.Error = 25;
            return out;
        } else {
            out.Values[letter] = value;
        }
    }
    return out;
}

// The table is built once, on the first call. It has no entries for 18 and 19, so they get the
// fallback text like any number past 38.
std::string GrblErrorMeaning(int code) {
    static const std::map<int, const char*> meanings = {
        {1, "G-code words consist of a letter and a value; the letter was not found."},
        {2, "A numeric value is missing or its format is not valid."},
        {3, "The '$' system command was not recognised or is not supported."},
        {4, "A negative value was received for a value that must be positive."},
        {5, "Homing is not enabled in the settings."},
        {6, "The step pulse time must be greater than 3 microseconds."},
        {7, "Reading the settings from EEPROM failed; defaults were restored."},
        {8, "This '$' command can only be used while the controller is idle."},
        {9, "G-code is locked out during an alarm or a jog."},
        {10, "Soft limits cannot be enabled without homing."},
        {11, "The line is longer than the controller's line buffer; it was not run."},
        {12, "The setting's value exceeds the highest step rate the controller supports."},
        {13, "The safety door was detected open."},
        {14, "The build information or start-up line is too long for EEPROM."},
        {15, "The jog target lies outside the machine's travel; the jog was ignored."},
        {16, "The jog command has no '=' or holds G-code a jog may not use."},
        {17, "Laser mode needs a PWM output."},
        {20, "An unsupported or invalid G-code command was found in the line."},
        {21, "More than one G-code command of the same modal group in the line."},
        {22, "The feed rate has not been set or is undefined."},
        {23, "The G-code command needs a whole number."},
        {24, "More than one G-code command that uses axis words in the line."},
        {25, "A G-code word is repeated in the line."},
        {26, "The G-code command needs axis words and none were found."},
        {27, "The line number is not valid."},
        {28, "The G-code command is missing a required value word."},
        {29, "G59.x work coordinate systems are not supported."},
        {30, "G53 is only allowed with G0 and G1."},
        {31, "Axis words were found with no command that uses them."},
        {32, "A G2/G3 arc needs at least one axis word in its plane."},
        {33, "The motion target is not valid."},
        {34, "The arc radius is not valid."},
        {35, "A G2/G3 arc needs at least one offset word in its plane."},
        {36, "Unused value words were found in the line."},
        {37, "The G43.1 offset is not on the tool length axis."},
        {38, "The tool number is greater than the largest supported."},
    };
    const auto found = meanings.find(code);
    return found != meanings.end() ? found->second : "Unknown error number.";
}

// Covers 1 to 10; 0 or 11, for example, gets the fallback text.
std::string GrblAlarmMeaning(int code) {
    static const std::map<int, const char*> meanings = {
        {1, "Hard limit triggered; the position is likely lost. Home again."},
        {2, "The motion target exceeds the machine's travel (soft limit); the position was kept."},
        {3, "Reset while in motion; the position is likely lost. Home again."},
        {4, "Probe fail: the probe is not in its expected state before the cycle."},
        {5, "Probe fail: the probe did not touch within the travel."},
        {6, "Homing fail: the homing cycle was reset."},
        {7, "Homing fail: the safety door was opened during homing."},
        {8, "Homing fail: pulling off did not clear the limit switch."},
        {9, "Homing fail: no limit switch was found within the search distance."},
        {10, "Homing fail: the second switch of a dual axis was not found."},
    };
    const auto found = meanings.find(code);
    return found != meanings.end() ? found->second : "Unknown alarm number.";
}

} // namespace plz
