#pragma once
// Reads a G-code program back the way a controller does, for the tests: the
// modal state (motion mode, feed, heat) and every position the axes reach,
// with a record of each rule a GRBL 1.1 controller would refuse. The axes
// are the machine's letters (left X, left Y, right X, right Y): Z and A of a
// move hold the third and fourth letter's positions, whatever they are.
#include <cctype>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace plz::test {

struct GcodeMove {
    bool Rapid = false;
    double X = 0, Y = 0, Z = 0, A = 0;
    double Feed = 0;     // mm/min in force for a G1; 1/min in inverse time
    bool InverseTime = false;  // G93: the move lasts 1/Feed minutes
    bool HeatOn = false;
    double Heat = 0;     // S in force
    size_t Line = 0;     // 0-based line of the program
};

struct GcodeRun {
    std::vector<GcodeMove> Moves;
    std::vector<double> Dwells;       // seconds
    std::vector<std::string> Faults;  // every rule broken, with its line
    bool Metric = false, Absolute = false, FeedPerMinute = false, Ended = false;
    // Stays 0 when the program has no dwell, so it means something only if Dwells is not empty.
    size_t FirstDwellLine = 0;
};

inline GcodeRun ReadGcode(const std::vector<std::string>& lines, const std::string& axes = "XYZA") {
    GcodeRun run;
    int motion = -1;
    double feed = 0, heat = 0;
    bool heatOn = false, inverse = false;
    double pos[4] = {0, 0, 0, 0};
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string& line = lines[n];
        auto fault = [&](const std::string& what) { run.Faults.push_back("line " + std::to_string(n + 1) + ": " + what + ": " + line); };
        if (line.size() > 79) fault("longer than GRBL's line buffer");
        std::string code;
        bool inComment = false;
        for (char c : line) {
            if (static_cast<unsigned char>(c) >= 0x80 || (static_cast<unsigned char>(c) < 0x20)) fault("not printable ASCII");
            if (inComment) {
                if (c == '(') fault("nested comment");
                if (c == ')') inComment = false;
            } else if (c == '(') {
                inComment = true;
            } else if (c == ')') {
                fault("unmatched )");
            } else if (c != ' ') {
                code += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            }
        }
        if (inComment) fault("comment not closed");
        std::map<char, double> words;
        std::vector<int> gs, ms;
        for (size_t k = 0; k < code.size();) {
            const char letter = code[k++];
            const size_t start = k;
            while (k < code.size() && (std::isdigit(static_cast<unsigned char>(code[k])) || code[k] == '.' || code[k] == '-')) ++k;
            const std::string number = code.substr(start, k - start);
            if (number.empty()) {
                fault("word without a number");
                continue;
            }
            // An inverse-time F carries the digits its segment's time needs.
            const size_t dot = number.find('.');
            const bool inverseFeed = letter == 'F' && (inverse || code.find("G93") != std::string::npos);
            if (dot != std::string::npos && number.size() - dot - 1 > 3 && !inverseFeed) fault("more than 3 decimals");
            const double value = std::strtod(number.c_str(), nullptr);
            if (letter == 'G') {
                gs.push_back(static_cast<int>(value));
                if (value != static_cast<int>(value)) fault("G with a fraction");
            } else if (letter == 'M') {
                ms.push_back(static_cast<int>(value));
            } else if ((axes + "FSP").find(letter) != std::string::npos) {
                if (words.count(letter)) fault("word repeated");
                words[letter] = value;
            } else {
                fault(std::string("word GRBL does not take: ") + letter);
            }
        }
        int dwell = 0;
        for (int g : gs) {
            if (g == 0 || g == 1) motion = g;
            else if (g == 21) run.Metric = true;
            else if (g == 90) run.Absolute = true;
            else if (g == 94) {
                // Per minute again: the feed of the inverse-time lines is none.
                if (inverse) feed = 0;
                inverse = false;
                run.FeedPerMinute = true;
            } else if (g == 93) {
                inverse = true;
                feed = 0;
            }
            else if (g == 4) dwell = 1;
            else fault("G" + std::to_string(g) + " not expected");
        }
        if (words.count('F')) feed = words['F'];
        // In inverse time each feed move gives its own F.
        const bool ownFeed = words.count('F') != 0;
        if (words.count('S')) heat = words['S'];
        for (int m : ms) {
            if (m == 3) heatOn = true;
            else if (m == 5) heatOn = false;
            else if (m == 2 || m == 30) run.Ended = true;
            else fault("M" + std::to_string(m) + " not expected");
        }
        if (dwell) {
            if (!words.count('P')) fault("dwell without P");
            if (run.Dwells.empty()) run.FirstDwellLine = n;
            run.Dwells.push_back(words['P']);
        } else if (words.count('P')) {
            fault("P outside a dwell");
        }
        bool axisWord = false;
        for (size_t a = 0; a < 4 && a < axes.size(); ++a)
            if (words.count(axes[a])) {
                pos[a] = words[axes[a]];
                axisWord = true;
            }
        if (axisWord) {
            if (motion < 0) fault("axis words with no motion mode");
            if (motion == 1 && feed <= 0) fault("G1 with no feed");
            if (motion == 1 && inverse && !ownFeed) fault("G1 in inverse time without its own F");
            GcodeMove move{motion == 0, pos[0], pos[1], pos[2], pos[3], feed, inverse && motion == 1, heatOn, heat, n};
            run.Moves.push_back(move);
            if (inverse) feed = 0;
        }
    }
    return run;
}

} // namespace plz::test
