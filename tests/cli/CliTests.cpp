// plenzor-cli run as a person runs it: every command prints JSON with the keys
// it promises and exits 0, or exits 1 with its message on standard error and
// nothing on standard output.
#include <gtest/gtest.h>

#include <array>
#include "settings/SettingsFile.h"

#include "settings/GcodeMachine.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "library/ProfileFiles.h"
#include "core/Messages.h"
#include "library/ProjectFile.h"

namespace plz {
namespace {

// A JSON value, enough to check what the commands print.
struct Json {
    // Null is the starting state, so a value whose parse fails before a kind is set still reads as
    // Null.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    // Holds the value of a Number, and 1 for true. For false it keeps its starting 0, so check
    // kind before reading a zero as a number.
    double number = 0;
    std::string text;
    std::vector<Json> items;
    // Sorted by key, so the order in which a command printed its keys is not kept and cannot be
    // tested through this map.
    std::map<std::string, Json> members;

    // Answers false for every kind but Object, so it can be asked of a value of unknown shape
    // without a check first.
    bool Has(const std::string& key) const { return kind == Object && members.count(key) > 0; }
    // Uses at(), so an absent key throws std::out_of_range instead of quietly adding an empty
    // member. The tests assert Has() first where the key itself is in question.
    const Json& operator[](const std::string& key) const { return members.at(key); }
};

// A strict parser: the whole text must be one value; false on any fault.
class JsonParser {
public:
    // Only a reference to the text is kept. In JsonParser(run.out).Parse(v) the text outlives the
    // call, and a temporary string made from a literal lives to the end of that full expression.
    // Do not store a parser built from a temporary.
    explicit JsonParser(const std::string& text) : s_(text) {}
    // Reads one value at depth 0, then allows only white space up to the end. For {"a": 1} extra
    // the object parses, but pos_ stops at the e and the result is false. After a failure, out may
    // hold the part read so far.
    bool Parse(Json& out) {
        if (!Value(out, 0)) return false;
        Space();
        return pos_ == s_.size();
    }

private:
    void Space() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n' || s_[pos_] == '\r' || s_[pos_] == '\t'))
            ++pos_;
    }
    // Moves past the word only when all of it matches, so Value can try one literal after another
    // from the same place. Value has already checked that pos_ is inside the text, which compare()
    // needs in order not to throw.
    bool Literal(const char* word) {
        const std::string w(word);
        if (s_.compare(pos_, w.size(), w) != 0) return false;
        pos_ += w.size();
        return true;
    }
    // Appends to out and leaves pos_ just after the closing quote. Reaching the end of the text
    // without that quote is a failure, so a cut-off string never passes.
    bool Str(std::string& out) {
        if (pos_ >= s_.size() || s_[pos_] != '"') return false;
        for (++pos_; pos_ < s_.size(); ++pos_) {
            const char c = s_[pos_];
            if (c == '"') {
                ++pos_;
                return true;
            }
            // JSON wants control characters escaped inside strings. The cast matters: where char
            // is signed, the bytes of UTF-8 letters such as é are negative and would be refused
            // here as below 0x20.
            if (static_cast<unsigned char>(c) < 0x20) return false;
            if (c != '\\') {
                out += c;
                continue;
            }
            // Steps onto the character after the backslash; a text ending in a lone backslash
            // fails here.
            if (++pos_ >= s_.size()) return false;
            const char e = s_[pos_];
            if (e == 'u') {
                // The fourth hex digit sits at pos_ + 4, which must be a valid index. With u at
                // index 10, the text has to be at least 15 characters long.
                if (pos_ + 4 >= s_.size()) return false;
                for (int k = 1; k <= 4; ++k)
                    if (!std::isxdigit(static_cast<unsigned char>(s_[pos_ + k]))) return false;
                pos_ += 4;
                out += '?';
            } else if (std::string("\"\\/bfnrt").find(e) != std::string::npos) {
                // Keeps the letter after the backslash as it stands: an escaped quote gives a
                // quote, while \n gives the letter n. That is enough to check validity and to
                // search for plain words in a message.
                out += e;
            } else {
                return false;
            }
        }
        return false;
    }
    // Walks the number's grammar by hand before converting: an optional minus, digits, then an
    // optional fraction and exponent that each need at least one digit. For -2.5e3 it passes -, 2,
    // .5 and e3 and yields -2500.
    bool Num(double& out) {
        const size_t start = pos_;
        if (pos_ < s_.size() && s_[pos_] == '-') ++pos_;
        auto digits = [this] {
            const size_t from = pos_;
            while (pos_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[pos_]))) ++pos_;
            // True only if at least one digit was passed, which is what refuses "1." and "1e".
            return pos_ > from;
        };
        if (!digits()) return false;
        if (pos_ < s_.size() && s_[pos_] == '.') {
            ++pos_;
            if (!digits()) return false;
        }
        if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
            ++pos_;
            if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
            if (!digits()) return false;
        }
        // stod sees only the characters already checked. Given the raw text it would also take
        // forms such as nan, inf or hexadecimal, which JSON does not have.
        out = std::stod(s_.substr(start, pos_ - start));
        return true;
    }
    // Looks at the first character after white space to choose the kind, and calls itself for
    // members and items. Each branch either leaves pos_ just after the value or returns false, and
    // a false ends the whole parse.
    bool Value(Json& out, int depth) {
        // Bounds the recursion, so badly nested output fails the test instead of exhausting the
        // stack. The outermost value is at depth 0, so 64 levels may lie inside it.
        if (depth > 64) return false;
        Space();
        if (pos_ >= s_.size()) return false;
        const char c = s_[pos_];
        if (c == '{') {
            out.kind = Json::Object;
            ++pos_;
            Space();
            // The empty object has to be handled before the loop, which demands a key each time
            // round. That same demand refuses {"a": 1,} because after the comma a } stands where a
            // quote must be.
            if (pos_ < s_.size() && s_[pos_] == '}') return ++pos_, true;
            for (;;) {
                Space();
                std::string key;
                if (!Str(key)) return false;
                Space();
                // The index moves on even when the character is not a colon; this does no harm, as
                // the parse ends there.
                if (pos_ >= s_.size() || s_[pos_++] != ':') return false;
                if (out.members.count(key)) return false;  // a key printed twice
                // The member is created first and filled in place. References into a std::map stay
                // valid while other members are added, so the nested parse can write through it.
                if (!Value(out.members[key], depth + 1)) return false;
                Space();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                // Anything but a comma after a member must be the closing brace. Running out of
                // text, as with an unclosed object, also gives false.
                return pos_ < s_.size() && s_[pos_++] == '}';
            }
        }
        if (c == '[') {
            out.kind = Json::Array;
            ++pos_;
            Space();
            if (pos_ < s_.size() && s_[pos_] == ']') return ++pos_, true;
            for (;;) {
                // The new item is filled in place. The nested call adds only to that item's own
                // lists, never to this one, so the reference from back() stays valid until it
                // returns.
                out.items.emplace_back();
                if (!Value(out.items.back(), depth + 1)) return false;
                Space();
                if (pos_ < s_.size() && s_[pos_] == ',') {
                    ++pos_;
                    continue;
                }
                return pos_ < s_.size() && s_[pos_++] == ']';
            }
        }
        if (c == '"') {
            out.kind = Json::String;
            return Str(out.text);
        }
        // The comma operator sets the kind and then returns true. Literals are tried before
        // numbers, so a word that matches none of them falls through to Num.
        if (Literal("null")) return out.kind = Json::Null, true;
        if (Literal("true")) return out.kind = Json::Bool, out.number = 1, true;
        if (Literal("false")) return out.kind = Json::Bool, true;
        // Whatever is left must be a number. For nan, Literal("null") fails at the second letter,
        // Num finds no digit, and the text is refused, so a command that prints a not-a-number
        // value fails its test.
        out.kind = Json::Number;
        return Num(out.number);
    }

    const std::string& s_;
    size_t pos_ = 0;
};

// Tests the checker before the commands rely on it. The refused texts are the mistakes
// hand-written JSON output tends to make: a trailing comma, nan, text after the end, a key printed
// twice, nothing at all and a list left open.
TEST(JsonChecker, AcceptsJsonAndRejectsTheRest) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {
        {R"({"a": [1, -2.5e3, "x\"y", null, true], "b": {}})", true},
        {"[]", true},
        {R"({"a": 1,})", false},
        {R"({"a": nan})", false},
        {R"({"a": 1} extra)", false},
        {R"({"a": 1, "a": 2})", false},
        {"", false},
        {"[1, 2", false},
    };
    for (const auto& c : cases) {
        // A new value for each case, since Parse adds to what it is given and does not clear it
        // first.
        Json value;
        EXPECT_EQ(JsonParser(c.text).Parse(value), c.valid) << c.text;
    }
}

struct CliRun {
    // Stays -1 when the command could not be started or did not exit normally, a value no exit can
    // give, so it matches neither 0 nor 1 in a test.
    int exitCode = -1;
    std::string out;
    std::string err;
};

// Makes one shell word of any argument. Nothing is special to the shell inside single quotes
// except the quote itself, so that one is closed, escaped and reopened: it's becomes 'it'\''s'.
// Spaces, $ and accented letters pass unchanged, and an empty argument stays an argument as ''.
std::string Quoted(const std::string& arg) {
    std::string q = "'";
    for (char c : arg) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Runs the command in workingFolder when one is given; environment is a
// prefix such as "env -u DISPLAY " for the command; program is the one built
// unless another copy is named.
CliRun RunCli(const std::vector<std::string>& args, const std::string& workingFolder = "",
              const std::string& environment = "", const std::string& program = PLENZOR_CLI) {
    // popen gives back one stream only, so standard error goes to a file here while standard
    // output comes through the pipe. That keeps the two apart, which the tests of failures depend
    // on.
    test::TempFolder scratch;
    // Joined with &&, so if the folder cannot be entered the program does not run and the shell's
    // own failure is returned.
    std::string command = workingFolder.empty() ? "" : "cd " + Quoted(workingFolder) + " && ";
    // The environment prefix goes in unquoted, because the shell must split it into words: env -u
    // DISPLAY and then the program. It needs its trailing space.
    command += environment + Quoted(program);
    for (const std::string& a : args) command += ' ' + Quoted(a);
    // Input from /dev/null gives end of file at once, so a command that reads standard input
    // cannot hang the test run.
    command += " 2>" + Quoted(scratch.File("stderr")) + " </dev/null";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return run;
    // Output is read to its end before pclose. Waiting first could deadlock, as a program with
    // more output than the pipe holds would block on writing. Standard error cannot fill up in the
    // same way, since it goes to a file.
    char buffer[65536];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    // The status is that of the shell popen starts, which passes on the program's exit code and
    // gives 127 when the program is not found. Tests that expect exactly 1 therefore tell a
    // refusal from a program that never ran.
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = test::ReadBytes(scratch.File("stderr"));
    return run;
}

// A square profile of 20 mm inside a 200 x 100 mm block, as the program saves it.
void WriteSquareProject(const std::string& path) {
    // The outline is closed by repeating its first corner, so four corners make NombrePoints=5,
    // the count the export test expects. X runs from 40 to 60 and Y from 20 to 40.
    test::WriteBytes(path,
                     "[ParametresSequences]\r\nNombreSequences=1\r\n"
                     "[Sequence1]\r\nNombrePoints=5\r\n"
                     "1=40.000000:20.000000:0\r\n2=60.000000:20.000000:0\r\n3=60.000000:40.000000:0\r\n"
                     "4=40.000000:40.000000:0\r\n5=40.000000:20.000000:0\r\n"
                     "[Bloc]\r\nBlocX=200.000000\r\nBlocY=100.000000\r\n"
                     "[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=0\r\n");
}

// The square project moved wholly left of the machine's travel: the clip leaves nothing to cut.
void WriteProjectOutsideTheTravel(const std::string& path) {
    // X runs from -60 to -40, all below zero. The file itself is well formed, so the tests that
    // use it reach the planning step and fail there, not in reading.
    test::WriteBytes(path,
                     "[ParametresSequences]\r\nNombreSequences=1\r\n"
                     "[Sequence1]\r\nNombrePoints=3\r\n"
                     "1=-60.000000:20.000000:0\r\n2=-40.000000:20.000000:0\r\n3=-40.000000:40.000000:0\r\n"
                     "[Bloc]\r\nBlocX=200.000000\r\nBlocY=100.000000\r\n"
                     "[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=0\r\n");
}

// A 12 x 12 black square on white, plain PBM.
void WriteSquarePicture(const std::string& path) {
    // In PBM 1 is black and 0 is white. The picture is 24 x 24 with the square on columns and rows
    // 6 to 17, which leaves 6 white pixels on every side so that its outline touches no edge.
    std::string pbm = "P1\n24 24\n";
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 24; ++x) pbm += (x >= 6 && x < 18 && y >= 6 && y < 18) ? "1 " : "0 ";
        pbm += '\n';
    }
    test::WriteBytes(path, pbm);
}

// An empty list passes, so a test that needs points must also check that the list is not empty.
bool IsPointList(const Json& v) {
    if (v.kind != Json::Array) return false;
    for (const Json& p : v.items)
        if (p.kind != Json::Array || p.items.size() != 2 || p.items[0].kind != Json::Number ||
            p.items[1].kind != Json::Number)
            return false;
    return true;
}

// GoogleTest builds a new fixture for each test, so every test has its own folder and the same
// file names can be used again without one test seeing another's files.
class CliCommands : public ::testing::Test {
protected:
    test::TempFolder folder;
};

// Checks the shape of the output only; the values are looked at in the later tests.
TEST_F(CliCommands, SuccessfulCommandsPrintTheirKeys) {
    const std::string project = folder.File("square.plz");
    WriteSquareProject(project);
    const std::string picture = folder.File("square.pbm");
    WriteSquarePicture(picture);
    const std::string airfoil = test::DataFile("library/samples/dat/e387.dat");

    const struct {
        std::vector<std::string> args;
        std::vector<std::string> keys;
    } cases[] = {
        {{"--version"}, {"program", "version"}},
        {{"preview", airfoil}, {"profiles"}},
        {{"texts", "francais"}, {"code", "flag", "messages", "labels", "controls"}},
        {{"texts", "english", "Plenzor_v1.0"}, {"code", "flag", "messages", "labels", "controls"}},
        {{"burst", "--machine", "Plenzor_v1.2", "--speeds", "1", "4", "1", "--steps", "1600", "0", "1600", "0"},
         {"flags", "ticks", "counts", "ramp_start", "ramp_end", "decel_tick", "duration", "status", "bytes"}},
        {{"vectorise", picture}, {"width", "height", "traced", "outlines", "millimetres"}},
        {{"plan", project},
         {"path", "entry", "exit", "offset_path", "wire", "root", "tip", "left", "right", "root_section",
          "tip_section", "warnings", "messages", "crossings", "motion_seconds", "warmup_seconds", "duration_text",
          "records"}},
        {{"cut", project}, {"messages", "outcome", "trace", "final_steps", "simulated_seconds"}},
        {{"export", project, folder.File("square.dxf")}, {"written", "format", "profiles", "points"}},
        {{"naca", "2412", "-o", folder.File("naca2412.dat")}, {"written", "section", "points"}},
        {{"wing", folder.File("wing.plz"), "--root", "naca:2412", "--tip", "naca:0009", "--root-chord", "200",
          "--tip-chord", "120", "--span", "600"},
         {"project", "block_width", "block_height", "tower_distance", "root_face", "tip_face"}},
    };
    for (const auto& c : cases) {
        // Names the command in every failure message below, since all the cases share the same
        // lines.
        SCOPED_TRACE(c.args[0]);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_TRUE(run.err.empty()) << run.err;
        Json value;
        // A failed ASSERT leaves the whole test, not just this case, so the cases after it are not
        // run. The start of the output is enough to show what went wrong.
        ASSERT_TRUE(JsonParser(run.out).Parse(value)) << run.out.substr(0, 400);
        ASSERT_EQ(value.kind, Json::Object);
        for (const std::string& key : c.keys) EXPECT_TRUE(value.Has(key)) << key;
        // With each promised key present and none printed twice, which the parser refuses, equal
        // counts mean there is no extra key. Adding a key to a command therefore means adding it
        // to the list above.
        EXPECT_EQ(value.members.size(), c.keys.size());
    }
}

// Each block has its own run and value, but the blocks share the folder and run in order: the cut
// near the end reads the square.plz that the plan block before it writes.
TEST_F(CliCommands, OutputsHoldWhatTheyPromise) {
    {
        const CliRun run = RunCli({"preview", test::DataFile("library/samples/dat/e387.dat")});
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v));
        ASSERT_EQ(v["profiles"].items.size(), 1u);
        const Json& profile = v["profiles"].items[0];
        // Asserts the keys before they are read, so that a missing one is named in the failure
        // instead of throwing out of the test.
        for (const char* key : {"points", "min_x", "max_x", "min_y", "max_y"}) ASSERT_TRUE(profile.Has(key)) << key;
        EXPECT_TRUE(IsPointList(profile["points"]));
        // The airfoil's chord becomes 100 mm.
        EXPECT_NEAR(profile["max_x"].number - profile["min_x"].number, 100.0, 0.01);
    }
    {
        // An SVG sign: the frame in true size, the text named in the note.
        const std::string sign = folder.File("sign.svg");
        // 10 cm across a viewBox 100 units wide makes one unit 1 mm, so the rectangle of 50 units
        // must come out 50 mm high. A reader that ignored width or viewBox would have to guess the
        // scale.
        test::WriteBytes(sign, "<svg xmlns='http://www.w3.org/2000/svg' width='10cm' height='5cm' viewBox='0 0 100 50'>"
                               "<rect width='100' height='50'/><text>SALE</text></svg>");
        const CliRun run = RunCli({"preview", sign});
        EXPECT_EQ(run.exitCode, 0) << run.err;
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v)) << run.out;
        ASSERT_EQ(v["profiles"].items.size(), 1u);
        EXPECT_NEAR(v["profiles"].items[0]["max_y"].number - v["profiles"].items[0]["min_y"].number, 50.0, 0.01);
        EXPECT_NE(v["note"].text.find("1 text left out"), std::string::npos) << run.out;
    }
    {
        const CliRun run = RunCli({"texts", "francais"});
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v));
        // The messages are keyed by their number written as text, hence "51" and not 51.
        ASSERT_TRUE(v["messages"].Has("51"));
        EXPECT_EQ(v["messages"]["51"]["title"].text, "Copie de fichiers");
    }
    {
        WriteSquarePicture(folder.File("square.pbm"));
        const std::string dxf = folder.File("square.dxf");
        const CliRun run = RunCli({"vectorise", folder.File("square.pbm"), "--dxf", dxf});
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v)) << run.err;
        EXPECT_EQ(v["width"].number, 24);
        // Must be an ASSERT: the next line takes the first item, and indexing an empty vector is
        // undefined.
        ASSERT_FALSE(v["outlines"].items.empty());
        EXPECT_TRUE(IsPointList(v["outlines"].items[0]["points"]));
        // The saved drawing reads back through the preview command.
        const CliRun back = RunCli({"preview", dxf});
        EXPECT_EQ(back.exitCode, 0) << back.err;
    }
    {
        WriteSquareProject(folder.File("square.plz"));
        const CliRun run = RunCli({"plan", folder.File("square.plz")});
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v)) << run.err;
        EXPECT_TRUE(IsPointList(v["wire"]));
        EXPECT_FALSE(v["wire"].items.empty());
        EXPECT_GT(v["records"].number, 0);
    }
    {
        // The whole cut on the simulated machine ends with message 39, the wire at rest.
        const CliRun run = RunCli({"cut", folder.File("square.plz")});
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v)) << run.err;
        EXPECT_EQ(v["outcome"].text, "completed");
        ASSERT_FALSE(v["messages"].items.empty());
        // Looks at the last message only, so others may come before it without failing the test.
        EXPECT_EQ(v["messages"].items.back().number, 39);
        ASSERT_EQ(v["final_steps"].items.size(), 4u);
        EXPECT_EQ(v["final_steps"].items[0].number, 0);
    }
}

TEST_F(CliCommands, FilesNamedRelativeToTheWorkingFolder) {
    // The airfoil is copied into the test's folder under a short name, so that it can be named
    // relative to the folder the command is started in.
    test::WriteBytes(folder.File("wing.dat"), test::ReadBytes(test::DataFile("library/samples/dat/e387.dat")));
    WriteSquareProject(folder.File("square.plz"));
    WriteSquarePicture(folder.File("square.pbm"));
    // The folder has to exist for ./sub/../wing.dat to open, as the system looks up every part of
    // a path, even one that the next part leaves again.
    std::filesystem::create_directory(folder.File("sub"));
    const struct {
        std::vector<std::string> args;
        const char* key;  // a list the output must hold something in
    } cases[] = {
        {{"preview", "wing.dat"}, "profiles"},
        {{"preview", "./sub/../wing.dat"}, "profiles"},
        {{"plan", "square.plz"}, "wire"},
        {{"cut", "square.plz"}, "trace"},
        {{"vectorise", "square.pbm"}, "outlines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[0] + " " + c.args[1]);
        // Started in the test's folder, while the test itself runs elsewhere. A command that
        // looked for the file anywhere but in its own working folder would not find it.
        const CliRun run = RunCli(c.args, folder.Path());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v)) << run.out.substr(0, 200);
        ASSERT_TRUE(v.Has(c.key));
        // Exit 0 with valid JSON is not enough: the list must hold something, which shows that the
        // file was really read.
        EXPECT_FALSE(v[c.key].items.empty());
    }
}

TEST_F(CliCommands, VectorisesEveryPictureTheWindowOpens) {
    WriteSquarePicture(folder.File("square.pbm"));
    // The plain PBM needs no image decoder of note, so its outlines serve as the measure for the
    // other formats.
    const CliRun reference = RunCli({"vectorise", folder.File("square.pbm")});
    Json expected;
    ASSERT_TRUE(JsonParser(reference.out).Parse(expected)) << reference.err;
    // Begins with the eight bytes of the PNG signature and then holds no PNG data, so it looks
    // like a picture at first and can fail only when it is decoded.
    test::WriteBytes(folder.File("broken.png"), "\x89PNG\r\n\x1a\n and nothing a picture holds");

    // The same square as PNG, JPEG and GIF gives the same outlines.
    for (const char* name : {"square.png", "square.jpg", "square.gif"}) {
        SCOPED_TRACE(name);
        const CliRun run = RunCli({"vectorise", test::DataFile(std::string("images/") + name)});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v)) << run.out.substr(0, 200);
        EXPECT_EQ(v["width"].number, 24);
        EXPECT_EQ(v["height"].number, 24);
        // The counts are asserted here and again for each outline, because the loops index both
        // lists by the reference's sizes.
        ASSERT_EQ(v["outlines"].items.size(), expected["outlines"].items.size());
        for (size_t k = 0; k < expected["outlines"].items.size(); ++k) {
            const Json& ours = v["outlines"].items[k]["points"];
            const Json& theirs = expected["outlines"].items[k]["points"];
            ASSERT_EQ(ours.items.size(), theirs.items.size());
            for (size_t j = 0; j < theirs.items.size(); ++j) {
                // Compared exactly, without a tolerance: the outlines must not depend on the
                // format, not even for JPEG, which does not store pixels exactly.
                EXPECT_EQ(ours.items[j].items[0].number, theirs.items[j].items[0].number);
                EXPECT_EQ(ours.items[j].items[1].number, theirs.items[j].items[1].number);
            }
        }
    }
    // A picture with transparency, and one the reader cannot decode.
    const CliRun letter = RunCli({"vectorise", test::DataFile("images/letter_q.png")});
    EXPECT_EQ(letter.exitCode, 0) << letter.err;
    Json v;
    ASSERT_TRUE(JsonParser(letter.out).Parse(v));
    EXPECT_EQ(v["width"].number, 150);
    EXPECT_FALSE(v["outlines"].items.empty());
    const CliRun broken = RunCli({"vectorise", folder.File("broken.png")});
    EXPECT_EQ(broken.exitCode, 1);
    // Even a failure found late, while decoding, must leave standard output empty, so that a
    // script never takes half an answer for a result.
    EXPECT_TRUE(broken.out.empty());
    EXPECT_NE(broken.err.find("Impossible d'afficher l'image"), std::string::npos) << broken.err;
}

TEST_F(CliCommands, ExportWritesTheDrawingTheWindowWrites) {
    WriteSquareProject(folder.File("square.plz"));
    // What the window's Export writes: the project's points through the DXF writer.
    const ProjectReadResult read = ReadProjectFile(folder.File("square.plz"));
    // The expected bytes are made in the test by the library's own reader and writer. A change to
    // the DXF format then moves both sides together; this test guards only that the command and
    // the library agree.
    ASSERT_TRUE(read.Ok);
    Project project;
    project.ProjectSequences = read.Data.Sequences;
    const std::string expected = WriteDxf(ProjectExportPoints(project), "");

    // Two ways to ask for the same drawing: relative names with no format given, and full paths
    // with --format before the file names. Both must give the same bytes and the same report.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", "square.plz", "square.dxf"},
          std::vector<std::string>{"export", "--format", "dxf", folder.File("square.plz"), folder.File("square.dxf")}}) {
        // Clears the result of the round before, so the second form cannot pass on the first one's
        // file. In the first round there is nothing to remove, which remove() accepts without an
        // error.
        std::filesystem::remove(folder.File("square.dxf"));
        const CliRun run = RunCli(args, folder.Path());
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v)) << run.out;
        // The report gives the full path even when the command was given a relative one.
        EXPECT_EQ(v["written"].text, folder.File("square.dxf"));
        EXPECT_EQ(v["format"].text, "dxf");
        EXPECT_EQ(v["profiles"].number, 1);
        // Five and not four, because the repeated first corner that closes the square is counted.
        EXPECT_EQ(v["points"].number, 5);
        EXPECT_EQ(test::ReadBytes(folder.File("square.dxf")), expected);
    }
    // The drawing reads back as the square.
    const CliRun back = RunCli({"preview", folder.File("square.dxf")});
    ASSERT_EQ(back.exitCode, 0) << back.err;
    Json v;
    ASSERT_TRUE(JsonParser(back.out).Parse(v));
    ASSERT_EQ(v["profiles"].items.size(), 1u);
    EXPECT_EQ(v["profiles"].items[0]["max_x"].number - v["profiles"].items[0]["min_x"].number, 20);
}

TEST_F(CliCommands, FailedExportLeavesTheTargetAsItWas) {
    WriteSquareProject(folder.File("square.plz"));
    test::WriteBytes(folder.File("empty.plz"),
                     "[ParametresSequences]\r\nNombreSequences=0\r\n[Bloc]\r\nBlocX=200\r\nBlocY=100\r\n"
                     "[Decoupe]\r\nTypeEntree=0\r\nTypeSortie=0\r\n");
    // Announces three sequences and holds none, so reading fails. The empty project above says
    // zero and means it: that one reads well and is refused later, for having nothing to draw.
    test::WriteBytes(folder.File("broken.plz"), "[ParametresSequences]\r\nNombreSequences=3\r\n");
    const std::string target = folder.File("kept.dxf");
    const struct {
        std::vector<std::string> args;
        std::string says;
    } cases[] = {
        {{"export", folder.File("missing.plz"), target}, "cannot read the project"},
        {{"export", folder.File("broken.plz"), target}, "cannot read the project"},
        {{"export", folder.File("empty.plz"), target}, "Pas de tracé dans le bloc."},
        {{"export", folder.File("square.plz"), target, "--format", "gif"}, "unknown format: gif (known formats: dxf, gcode)"},
        {{"export", folder.File("square.plz")}, "usage"},
        {{"export", folder.File("square.plz"), folder.File("no/such/folder/out.dxf")}, "cannot write"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1] + " " + c.args.back());
        // Written again before every case, so that a case which damaged the target fails alone and
        // does not pass its damage on to the next.
        test::WriteBytes(target, "the previous drawing");
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // Refusing is not enough: a target that already exists must keep its bytes. Opening it for
        // writing before the project had been checked would empty it and fail here.
        EXPECT_EQ(test::ReadBytes(target), "the previous drawing");
    }
}

// A settings file with one G-code machine and one material.
std::string SettingsWithMachine(const std::string& machine) {
    // The machine's name is part of the section's name, and --machine takes what follows
    // MachineGCode_. SettingsWithMachine("Atelier") makes [MachineGCode_Atelier], chosen with
    // --machine Atelier. Since only that name differs between files, the machine a run knows tells
    // which file it read.
    return "[MachineGCode_" + machine + "]\r\nCourseX=600\r\nCourseY=300\r\nMargeCourse=2\r\nAvanceRapide=1200\r\n"
           "AvanceMaxi=600\r\nPleineChauffe=1000\r\nAxes=XY\r\n[Matiere_Balsa]\r\nChauffeDecoupe=70\r\n"
           "VitesseDecoupe=3.0\r\n";
}

// The program in a folder of its own, as a person who copies it there has it
// (a hard link: the program knows its folder by the name it was started by).
std::string ProgramIn(const std::string& folder) {
    std::filesystem::create_directories(folder);
    const std::string program = folder + "/plenzor-cli";
    std::error_code error;
    std::filesystem::create_hard_link(PLENZOR_CLI, program, error);
    // A hard link works only within one file system, so when the temporary folder lies on another
    // the program is copied instead. This second call has no error code and throws if it fails
    // too.
    if (error) std::filesystem::copy_file(PLENZOR_CLI, program);
    return program;
}

// The file a run reads: the one named with --settings, else the working
// folder's, else the one beside the program, as the window has it there.
TEST_F(CliCommands, SettingsFileIsTheOneNamedElseTheWorkingFoldersElseTheWindows) {
    // The files are laid out so that each step of the search can be told apart: bin holds the
    // program and a file, scripts has a file of its own, empty has none, and named.ini lies where
    // no search would look.
    const std::string program = ProgramIn(folder.File("bin"));
    test::WriteBytes(folder.File("bin/Plenzor_Software.ini"), SettingsWithMachine("Beside"));
    std::filesystem::create_directory(folder.File("empty"));
    std::filesystem::create_directory(folder.File("scripts"));
    test::WriteBytes(folder.File("scripts/Plenzor_Software.ini"), SettingsWithMachine("Working"));
    test::WriteBytes(folder.File("named.ini"), SettingsWithMachine("Named"));
    WriteSquareProject(folder.File("square.plz"));
    const struct {
        const char* workingFolder;
        std::vector<std::string> settings;  // the option, as given
        std::string read;                   // the file named by --help
        // Known to this one file and to neither of the other two.
        const char* machine;                // the G-code machine that file holds
    } cases[] = {
        {"empty", {}, folder.File("bin/Plenzor_Software.ini"), "Beside"},
        {"scripts", {}, folder.File("scripts/Plenzor_Software.ini"), "Working"},
        {"scripts", {"--settings", "../named.ini"}, folder.File("named.ini"), "Named"},
        {"empty", {"--settings", folder.File("named.ini")}, folder.File("named.ini"), "Named"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.workingFolder) + " " + (c.settings.empty() ? "" : c.settings[1]));
        const std::string where = folder.File(c.workingFolder);
        std::vector<std::string> help = c.settings;
        help.push_back("--help");
        // The --help text names the settings file in use, which makes the choice visible without
        // planning anything. The path is printed in full: ../named.ini given from scripts must
        // appear as named.ini in the test's folder.
        const CliRun usage = RunCli(help, where, "", program);
        ASSERT_EQ(usage.exitCode, 0) << usage.err;
        EXPECT_NE(usage.out.find("settings file: " + c.read + "\n"), std::string::npos) << usage.out;
        // The option stands before the command or among its arguments alike.
        std::vector<std::string> plan = {"plan", "../square.plz", "--machine", c.machine};
        // Here the option goes at the end, after the command's own arguments, whereas the help run
        // has it first.
        plan.insert(plan.end(), c.settings.begin(), c.settings.end());
        const CliRun planned = RunCli(plan, where, "", program);
        EXPECT_EQ(planned.exitCode, 0) << planned.err;
        // The machines of the other files are not known.
        plan[3] = std::string(c.machine) == "Beside" ? "Working" : "Beside";
        // Item 3 of the arguments is the machine's name, now one that a different file holds. It
        // must be refused, which shows that one file is read and the others are not merged into
        // it.
        const CliRun other = RunCli(plan, where, "", program);
        EXPECT_EQ(other.exitCode, 1);
        EXPECT_NE(other.err.find("unknown machine type: " + plan[3]), std::string::npos) << other.err;
    }
    // Without a file in the working folder nor beside the program, none is read and none is made.
    std::filesystem::remove(folder.File("bin/Plenzor_Software.ini"));
    // The program's folder has lost its file by now, and the path is still named, with a remark
    // that nothing is there. Planning must work all the same on built-in values.
    const CliRun usage = RunCli({"--help"}, folder.File("empty"), "", program);
    EXPECT_NE(usage.out.find("settings file: " + folder.File("bin/Plenzor_Software.ini") + " (not there"),
              std::string::npos) << usage.out;
    EXPECT_EQ(RunCli({"plan", "../square.plz"}, folder.File("empty"), "", program).exitCode, 0);
    // A run that finds no settings file must not leave one behind, or the next run would read it.
    EXPECT_FALSE(std::filesystem::exists(folder.File("bin/Plenzor_Software.ini")));
}

TEST_F(CliCommands, ASettingsFileThatCannotServeStopsEveryCommand) {
    WriteSquareProject(folder.File("square.plz"));
    test::WriteBytes(folder.File("locked.ini"), SettingsWithMachine("Atelier"));
    // The file exists and is well formed but nobody may open it, so it tests the failure to read
    // apart from the failure to find.
    std::filesystem::permissions(folder.File("locked.ini"), std::filesystem::perms::none);
    // The settings end up after the command's arguments. A lone --settings is then the last word
    // and has no value to take, and two of them are refused even when both name the same file.
    const struct {
        std::vector<std::string> settings;
        std::string says;
    } cases[] = {
        {{"--settings", folder.File("missing.ini")}, "the settings file " + folder.File("missing.ini") + " does not exist"},
        {{"--settings", folder.Path()}, "is a folder, not a file"},
        {{"--settings"}, "missing value for --settings"},
        {{"--settings", folder.File("square.plz"), "--settings", folder.File("square.plz")}, "--settings is given twice"},
        {{"--settings", folder.File("locked.ini")}, "cannot read the settings file"},
    };
    for (const auto& c : cases) {
        // Root reads a file whatever its permissions say.
        if (c.says.find("cannot read") != std::string::npos && geteuid() == 0) continue;
        // Two commands of different kinds: plan works with a machine, while texts only lists the
        // words of a language. Both must stop, so a bad settings file is never passed over just
        // because a command could do without it. The arguments are taken by value, as the loop
        // adds to them.
        for (std::vector<std::string> args : {std::vector<std::string>{"plan", folder.File("square.plz")},
                                              std::vector<std::string>{"texts", "francais"}}) {
            SCOPED_TRACE(args[0] + ": " + c.says);
            args.insert(args.end(), c.settings.begin(), c.settings.end());
            const CliRun run = RunCli(args);
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_TRUE(run.out.empty()) << run.out.substr(0, 200);
            EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        }
    }
}

TEST_F(CliCommands, CommandsLeaveTheSettingsFileAsItWas) {
    WriteSquareProject(folder.File("square.plz"));
    const std::string settings = folder.File("settings.ini");
    const std::string bytes = SettingsWithMachine("Atelier");
    test::WriteBytes(settings, bytes);
    // Taken right after writing. The time catches a file that was saved again with the same
    // content, which comparing the bytes alone would miss.
    const auto written = std::filesystem::last_write_time(settings);
    const std::vector<std::string> commands[] = {
        {"plan", "square.plz", "--machine", "Atelier", "--material", "Balsa"},
        {"plan", "square.plz", "--material", "Balsa"},
        {"cut", "square.plz", "--material", "Balsa"},
        {"export", "--format", "gcode", "square.plz", "out.nc", "--machine", "Atelier"},
        {"export", "square.plz", "out.dxf"},
        {"plan", "square.plz", "--machine", "Missing"},
        {"--help"},
    };
    for (std::vector<std::string> args : commands) {
        SCOPED_TRACE(args[0] + " " + args.back());
        // Put first only after the trace has been made, so that the trace still begins with the
        // command's name.
        args.insert(args.begin(), {"--settings", settings});
        // The exit code is ignored on purpose: one of the commands names an unknown machine and
        // must leave the file alone just as the successful ones do.
        RunCli(args, folder.Path());
        EXPECT_EQ(test::ReadBytes(settings), bytes);
        EXPECT_EQ(std::filesystem::last_write_time(settings), written);
    }
    // The commands run in this folder, where the default file would be looked for, so one created
    // on the side would show up here.
    EXPECT_FALSE(std::filesystem::exists(folder.File("Plenzor_Software.ini")));
}

// Letters of a font every Debian machine with the program has, set without a
// display: an "O" has two outlines, a "B" three; capitals as tall as asked,
// and a "B" of DejaVu Sans 0.709 of its height wide (as cairo draws it too).
TEST_F(CliCommands, TextOutlinesOfKnownLettersWithoutADisplay) {
    // The counts are of closed lines: an O has an outer and an inner one, a B an outer one and two
    // holes, so OB gives 2 + 3 = 5. The width of the B is 0.709 x 50 = 35.45 mm.
    const struct {
        const char* Text;
        size_t Outlines;
        double Width, Height;  // of the whole text, mm; 0 when not checked
    } cases[] = {
        {"O", 2, 0, 0},
        {"B", 3, 35.45, 50.0},
        {"OB", 5, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        const CliRun run = RunCli({"text", c.Text, "--font", "DejaVu Sans", "--height", "50"}, "",
                                  "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ");
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v)) << run.out.substr(0, 400);
        const auto& profiles = v["profiles"].items;
        ASSERT_EQ(profiles.size(), c.Outlines);
        // Starts the extremes far outside any letter, so the first profile replaces them all. They
        // then cover the whole text, not one outline.
        double x0 = 1e30, x1 = -1e30, y0 = 1e30, y1 = -1e30;
        for (const Json& p : profiles) {
            EXPECT_TRUE(IsPointList(p["points"]));
            const auto& points = p["points"].items;
            // A triangle is the smallest closed outline, and with its first point repeated at the
            // end it has four points.
            ASSERT_GE(points.size(), 4u);
            // Closed, as a letter is.
            EXPECT_EQ(points.front().items[0].number, points.back().items[0].number);
            EXPECT_EQ(points.front().items[1].number, points.back().items[1].number);
            x0 = std::min(x0, p["min_x"].number), x1 = std::max(x1, p["max_x"].number);
            y0 = std::min(y0, p["min_y"].number), y1 = std::max(y1, p["max_y"].number);
        }
        if (c.Height > 0) {
            EXPECT_NEAR(y1 - y0, c.Height, 0.05);
            EXPECT_NEAR(y0, 0.0, 0.05);  // standing on the baseline
            EXPECT_NEAR(x1 - x0, c.Width, 0.3);
        }
    }
}

TEST_F(CliCommands, FailuresExitOneWithTheMessageOnStandardError) {
    const std::string broken = folder.File("broken.dxf");
    // The length is given because the first byte is zero: built from the literal alone, the string
    // would end there and the file would be empty. The ten bytes are two control bytes, the seven
    // letters and the last byte.
    test::WriteBytes(broken, std::string("\x00\x01garbage\xff", 10));
    const std::string noProject = folder.File("missing.plz");
    const std::string outside = folder.File("outside.plz");
    WriteProjectOutsideTheTravel(outside);
    const std::string noPoints = folder.File("empty.txt");
    test::WriteBytes(noPoints, "a title line and nothing else\n");
    const std::string unknownKind = folder.File("notes.xyz");
    // The lines look like points, so it is the unknown extension that must be refused, not the
    // content.
    test::WriteBytes(unknownKind, "0:0\n10:10\n");
    // Some cases hold two mistakes, and the expected words fix which is found first. A missing
    // project with --heat 0 must complain about the heat, and a broken picture with --threshold
    // 500 about the threshold: options are checked before any file is read.
    const struct {
        std::vector<std::string> args;
        std::string says;  // a piece of the message
    } cases[] = {
        {{"frobnicate"}, "unknown command"},
        {{"preview"}, "usage"},
        {{"preview", folder.File("missing.dat")}, "Impossible"},
        {{"preview", broken}, "Impossible"},
        {{"preview", noPoints}, "no profile"},
        {{"preview", unknownKind}, "Extension de fichier non valide"},
        {{"texts", "klingon"}, "known codes: francais, USA, english, deutsch, espanol"},
        {{"plan", outside}, "Pas de tracé chargé"},
        {{"cut", outside}, "(message 37)"},
        {{"burst", "--machine", "Plenzor_v1.2", "--speeds", "1", "4"}, "usage"},
        {{"burst", "--machine", "NoSuchMachine", "--speeds", "1", "4", "1", "--steps", "1", "0", "1", "0"},
         "unknown machine type"},
        {{"burst", "--machine", "Plenzor_v1.2", "--speeds", "1", "x", "1", "--steps", "1", "0", "1", "0"},
         "not a speed"},
        {{"vectorise", folder.File("missing.bmp")}, ""},
        {{"vectorise", broken, "--threshold", "500"}, "--threshold"},
        {{"plan", noProject}, "cannot read the project"},
        {{"plan", noProject, "--heat", "0"}, "heat"},
        {{"cut", noProject}, "cannot read the project"},
        {{"cut", noProject, "--stop-at-record", "1", "--then", "resume"}, "--stop-at-record"},
        {{"text", "ABC", "--height", "50"}, "usage"},
        {{"text", "ABC", "--font", "No Such Font Family", "--height", "50"}, "font not installed"},
        {{"text", "ABC", "--font", "DejaVu Sans", "--height", "fifty"}, "not a height"},
        {{"text", "ABC", "--font", "DejaVu Sans", "--height", "0"}, "above 0"},
        {{"text", "   ", "--font", "DejaVu Sans", "--height", "50"}, "no outline"},
        {{"naca"}, "usage"},
        {{"naca", "2412x"}, "not a NACA section"},
        {{"naca", "23612"}, "not a NACA section"},
        {{"naca", "2412", "--points", "9"}, "from 10 to 2000"},
        {{"naca", "2412", "--points", "many"}, "from 10 to 2000"},
    };
    for (const auto& c : cases) {
        std::string name;
        // The whole command goes into the trace, as many cases share their first word.
        for (const std::string& a : c.args) name += a + ' ';
        SCOPED_TRACE(name);
        const CliRun run = RunCli(c.args);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.empty()) << run.out.substr(0, 200);
        EXPECT_FALSE(run.err.empty());
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
}

TEST_F(CliCommands, NacaPrintsOrWritesADatTheAirfoilReaderReads) {
    const CliRun printed = RunCli({"naca", "naca:23112", "--points", "50", "--closed"});
    ASSERT_EQ(printed.exitCode, 0) << printed.err;
    std::vector<ExchangePoint> points;
    std::string name;
    // The printed text goes straight into the library's reader. This proves that the output is a
    // complete airfoil file, title line included, and not JSON as with the other form of the
    // command.
    ASSERT_EQ(ReadDat(printed.out, points, &name), ReadSucceeded);
    EXPECT_EQ(name, "NACA 23112");
    // 50 points asked for on each surface give 2 x 50 - 1 = 99, the point at the nose being shared
    // by both.
    ASSERT_EQ(points.size(), 99u);
    EXPECT_FLOAT_EQ(points.front().X, points.back().X);  // closed on request
    EXPECT_FLOAT_EQ(points.front().Y, points.back().Y);

    const std::string file = folder.File("tip.dat");
    const CliRun written = RunCli({"naca", "0009", "-o", file});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // Ten characters: the nine of the title and its line end, so a longer title would fail as
    // well.
    EXPECT_EQ(test::ReadBytes(file).substr(0, 10), "NACA 0009\n");
    // Without --points the count is 159, which is 2 x 80 - 1, so the default is 80 on each
    // surface.
    EXPECT_NE(written.out.find("\"points\": 159"), std::string::npos) << written.out;
    // Refused digits leave the file as it was.
    const std::string before = test::ReadBytes(file);
    // The section is refused while -o names a file that exists, so opening the output has to wait
    // until the digits have been accepted.
    EXPECT_EQ(RunCli({"naca", "9999x", "-o", file}).exitCode, 1);
    EXPECT_EQ(test::ReadBytes(file), before);
}

// The wing command's arguments for a panel that fits the shipped machines
// (travel 304 x 266 mm, towers 1000 mm apart), with extra options after.
std::vector<std::string> WingArgs(const std::string& out, std::vector<std::string> extra = {}) {
    // The extras go last because the tests of bad input repeat options already set here: --span
    // 600 followed by --span 0 must be refused for the 0, so the later value is the one that
    // counts. --spar differs in that each use adds a slot.
    std::vector<std::string> args = {"wing", out, "--root", "naca:2412", "--tip", "naca:0009", "--root-chord", "200",
                                     "--tip-chord", "120", "--span", "600", "--sweep", "30", "--washout", "2"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

TEST_F(CliCommands, WingWritesAProjectOfOnePanel) {
    const std::string out = folder.File("wing.plz");
    const CliRun run = RunCli(WingArgs(out, {"--raise", "4", "--pivot", "0.3", "--points", "40", "--gap", "150",
                                             "--root-side", "right", "--spar", "0.25:6:4:upper", "--spar",
                                             "0.6:5,5:3:lower", "--tip-kerf", "0.8"}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Json v;
    ASSERT_TRUE(JsonParser(run.out).Parse(v)) << run.out.substr(0, 400);
    EXPECT_EQ(v["project"].text, out);
    EXPECT_EQ(v["tower_distance"].number, 1000.0);
    ASSERT_EQ(v["root_face"].items.size(), 1u);
    ASSERT_EQ(v["tip_face"].items.size(), 1u);
    EXPECT_TRUE(IsPointList(v["root_face"].items[0]));
    // Both faces must have the same number of points, since the wire passes through point k of one
    // and point k of the other at the same moment.
    EXPECT_EQ(v["root_face"].items[0].items.size(), v["tip_face"].items[0].items.size());

    const std::string bytes = test::ReadBytes(out);
    // The file holds the description of the panel and no drawn sequences. The search just below
    // includes the opening bracket, so it does not hit [ParametresSequences].
    EXPECT_NE(bytes.find("NombreSequences=0\r\n"), std::string::npos);
    EXPECT_EQ(bytes.find("[Sequence"), std::string::npos);
    const ProjectReadResult read = ReadProjectFile(out);
    ASSERT_TRUE(read.Ok) << read.Detail;
    ASSERT_TRUE(read.Data.Panel.has_value());
    const WingPanel& p = *read.Data.Panel;
    EXPECT_EQ(p.Root.Source, "naca:2412");
    EXPECT_TRUE(p.Root.Airfoil && p.Tip.Airfoil);
    EXPECT_FLOAT_EQ(p.RootChord, 200.0f);
    EXPECT_FLOAT_EQ(p.TipChord, 120.0f);
    EXPECT_FLOAT_EQ(p.Span, 600.0f);
    EXPECT_FLOAT_EQ(p.Sweep, 30.0f);
    EXPECT_FLOAT_EQ(p.Raise, 4.0f);
    EXPECT_FLOAT_EQ(p.WashoutDegrees, 2.0f);
    EXPECT_FLOAT_EQ(p.Pivot, 0.3f);
    EXPECT_EQ(p.PointsPerSurface, 40);
    EXPECT_EQ(p.RootSide, TowerSide::Right);
    EXPECT_EQ(p.Gap, 150.0f);
    EXPECT_EQ(p.TipKerf, 0.8f);
    ASSERT_EQ(p.Spars.size(), 2u);
    // The second slot was given as 0.6:5,5:3:lower. A decimal comma is read like a point, so its
    // width is 5.5 mm.
    EXPECT_EQ(p.Spars[1], (SparSlot{0.6f, 5.5f, 3.0f, PanelSurface::Lower}));
    // The block holds both faces, inside the placement margins.
    EXPECT_FLOAT_EQ(read.Data.BlockWidth, static_cast<float>(v["block_width"].number));
    // Wider than the 200 mm root chord, as the sections need some foam around them, and at most
    // 302 mm: with the block starting at X = 2, as the loop below takes it, its far side then lies
    // at 304, the end of the travel.
    EXPECT_GT(read.Data.BlockWidth, 200.0f);
    EXPECT_LE(read.Data.BlockWidth, 302.0f);
    for (const Json& point : v["root_face"].items[0].items) {
        EXPECT_GE(point.items[0].number, 5.0 - 1e-3);
        EXPECT_LE(point.items[0].number, 2.0 + read.Data.BlockWidth);
        EXPECT_GE(point.items[1].number, 3.0 - 1e-3);
        EXPECT_LE(point.items[1].number, read.Data.BlockHeight);
    }

    // A DAT airfoil at the root is brought to unit chord; no option leaves its default.
    const std::string fromDat = folder.File("dat.plz");
    const CliRun dat = RunCli({"wing", fromDat, "--root", test::DataFile("library/samples/dat/e387.dat"), "--tip",
                               "naca:0009", "--root-chord", "180", "--tip-chord", "120", "--span", "500"});
    ASSERT_EQ(dat.exitCode, 0) << dat.err;
    const ProjectReadResult datRead = ReadProjectFile(fromDat);
    // Checked together before the panel is used, because reading an empty optional is undefined.
    ASSERT_TRUE(datRead.Ok && datRead.Data.Panel) << datRead.Detail;
    const PanelSection& root = datRead.Data.Panel->Root;
    EXPECT_TRUE(root.Airfoil);
    ASSERT_EQ(root.Outlines.size(), 1u);
    // The outline is stored from 0 to 1 and its chord is kept apart as 180 mm, so the size can be
    // changed later without scaling the points again.
    EXPECT_NEAR(root.Outlines[0].MinX, 0.0f, 1e-6);
    EXPECT_NEAR(root.Outlines[0].MaxX, 1.0f, 1e-6);
    EXPECT_EQ(datRead.Data.Panel->RootSide, TowerSide::Left);
    // An option that was not given stays unset in the file, which differs from being stored with a
    // value, so the gap can still follow from the towers and the span.
    EXPECT_FALSE(datRead.Data.Panel->Gap.has_value());
    EXPECT_FALSE(datRead.Data.Panel->TipKerf.has_value());
    EXPECT_TRUE(datRead.Data.Panel->Spars.empty());
}

TEST_F(CliCommands, WingRefusesBadInputAndWritesNothing) {
    const std::string out = folder.File("refused.plz");
    const std::string square = folder.File("square.dat");
    // A closed line of readable points, so the file itself is accepted and only the test for an
    // airfoil's shape can refuse it.
    test::WriteBytes(square, "a square, not an airfoil\n0 0\n1 0\n1 1\n0 1\n0 0\n");
    // Each extra breaks one rule on a panel that is otherwise good. A 500 mm gap plus the 600 mm
    // span needs 1100 mm between towers 1000 mm apart. A slot 40 mm deep is more than a 12 %
    // section of 200 mm chord is thick, which is 24 mm.
    const struct {
        std::vector<std::string> extra;
        std::string says;
    } cases[] = {
        {{"--root", "naca:123"}, "--root: unknown NACA digits 123"},
        {{"--tip", "naca:23612"}, "--tip: unknown NACA digits 23612"},
        {{"--root-chord", "0"}, "--root-chord: "},
        {{"--tip-chord", "-5"}, "--tip-chord: "},
        {{"--span", "0"}, "--span: "},
        {{"--gap", "500"}, "--gap: "},
        {{"--towers", "550"}, "--gap: "},  // centred: the span alone is beyond 550 mm towers
        {{"--towers", "0"}, "--towers must be above 0"},
        {{"--root", square}, "is not an airfoil"},
        {{"--root", folder.File("missing.dxf")}, "--root: cannot read"},
        {{"--spar", "0.2:5:3:upper", "--spar", "0.4:5:3:upper", "--spar", "0.6:5:3:lower", "--spar", "0.8:5:3:lower"},
         "no fourth spar"},
        {{"--spar", "0.3:6:40:upper"}, "--spar: "},
        {{"--spar", "0.3:6:upper"}, "--spar takes FRACTION:WIDTH:DEPTH:upper|lower"},
        {{"--spar", "0.3:6:4:top"}, "--spar takes FRACTION:WIDTH:DEPTH:upper|lower"},
        {{"--root-side", "middle"}, "--root-side is left or right"},
        {{"--points", "many"}, "--points takes a whole number"},
        {{"--points", "0"}, "--points: "},
        {{"--span", "wide"}, "not a number for --span"},
        {{"--machine", "NoSuchMachine"}, "unknown machine type"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.says);
        const CliRun run = RunCli(WingArgs(out, c.extra));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.out.empty()) << run.out.substr(0, 200);
        EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
        // The same name is used for all the cases, so a file left by one would also make the later
        // ones fail; the first failure is the one to look at.
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Without its chords, it says which values it needs.
    const CliRun missing = RunCli({"wing", out, "--root", "naca:2412", "--tip", "naca:0009"});
    EXPECT_EQ(missing.exitCode, 1);
    EXPECT_NE(missing.err.find("--root-chord, --tip-chord and --span are needed"), std::string::npos) << missing.err;
}

// Turns a printed list into plain pairs, so that whole paths can be compared with == and !=. It
// does not check the shape: use it only on lists whose items are arrays of two numbers.
std::vector<std::array<double, 2>> PointsOf(const Json& list) {
    std::vector<std::array<double, 2>> out;
    for (const Json& p : list.items) out.push_back({p.items[0].number, p.items[1].number});
    return out;
}

// The simulated GRBL controller the window offers, named by its port: a
// panel is placed for its travel, planned as G-code on its four axes with
// the towers apart, and cut on the virtual clock back to rest.
TEST_F(CliCommands, APanelIsPlannedAndCutOnTheSimulatedGrblMachine) {
    // An empty file is named explicitly, so that no settings file found by the usual search can
    // change the result. The machine is then known by the simulated port's name alone.
    const std::string settings = folder.File("empty.ini");
    test::WriteBytes(settings, "");
    const std::string wing = folder.File("wing.plz");
    ASSERT_EQ(RunCli(WingArgs(wing, {"--machine", SimulatedGrblPortName, "--settings", settings})).exitCode, 0);

    const CliRun plan = RunCli({"plan", wing, "--machine", SimulatedGrblPortName, "--settings", settings});
    ASSERT_EQ(plan.exitCode, 0) << plan.err;
    Json v;
    ASSERT_TRUE(JsonParser(plan.out).Parse(v));
    EXPECT_EQ(v["records"].number, 0.0);  // G-code, not interpolator records
    EXPECT_TRUE(v["messages"].items.empty());
    // The root and the tip differ in size and section, so the two ends of the wire must follow
    // different paths. Equal lists would mean that the taper had been lost.
    EXPECT_NE(PointsOf(v["left"]), PointsOf(v["right"]));

    const CliRun cut = RunCli({"cut", wing, "--machine", SimulatedGrblPortName, "--settings", settings});
    ASSERT_EQ(cut.exitCode, 0) << cut.err;
    Json done;
    ASSERT_TRUE(JsonParser(cut.out).Parse(done)) << cut.out;
    EXPECT_EQ(done["outcome"].text, "completed");
    EXPECT_EQ(done["messages"].items.back().number, double(Msg::EndOfCut));
    // Both towers back at the rest position of its 300 mm travel, after the
    // cut's simulated minutes, not the milliseconds the run took.
    for (const char* tower : {"final_position", "final_right"}) {
        ASSERT_EQ(done[tower].items.size(), 2u) << tower;
        EXPECT_NEAR(done[tower].items[0].number, 0.0, 0.01) << tower;
        EXPECT_NEAR(done[tower].items[1].number, 300.0, 0.01) << tower;
    }
    // Simulated time. The loop above has shown that the towers got back, and this shows that they
    // took as long as a real cut would.
    EXPECT_GT(done["seconds"].number, 60.0);
}

// plan: the wire on each face and on each tower, one point each per point of
// the wire, and the placed sections.
TEST_F(CliCommands, PlanGivesTheWireOnBothFacesAndBothTowers) {
    {
        const std::string project = folder.File("square.plz");
        WriteSquareProject(project);
        const CliRun run = RunCli({"plan", project});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v));
        const auto wire = PointsOf(v["wire"]);
        ASSERT_FALSE(wire.empty());
        // A constant section: one wire on both faces and both towers.
        for (const char* key : {"root", "tip", "left", "right"}) EXPECT_EQ(PointsOf(v[key]), wire) << key;
        EXPECT_EQ(PointsOf(v["root_section"]), PointsOf(v["tip_section"]));
        EXPECT_FALSE(v["root_section"].items.empty());
        EXPECT_TRUE(v["warnings"].items.empty());
    }
    const std::string wing = folder.File("wing.plz");
    ASSERT_EQ(RunCli(WingArgs(wing)).exitCode, 0);
    const CliRun run = RunCli({"plan", wing});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Json v;
    ASSERT_TRUE(JsonParser(run.out).Parse(v));
    const auto wire = PointsOf(v["wire"]), root = PointsOf(v["root"]), tip = PointsOf(v["tip"]);
    const auto left = PointsOf(v["left"]), right = PointsOf(v["right"]);
    ASSERT_FALSE(wire.empty());
    // For a panel the main wire is the one at the root face; the other three lists are matched to
    // it by index.
    EXPECT_EQ(root, wire);
    // The sizes are asserted because the loop below uses one index for all the lists.
    ASSERT_EQ(tip.size(), wire.size());
    ASSERT_EQ(left.size(), wire.size());
    ASSERT_EQ(right.size(), wire.size());
    EXPECT_NE(tip, root);
    EXPECT_FALSE(v["root_section"].items.empty());
    EXPECT_FALSE(v["tip_section"].items.empty());
    EXPECT_NE(PointsOf(v["root_section"]), PointsOf(v["tip_section"]));
    // The root on the left tower's side, centred between towers 1000 mm
    // apart: left tower at 0, root face at 200, tip face at 800, right tower
    // at 1000, every quadruple on one line.
    for (size_t k = 0; k < wire.size(); ++k) {
        for (int axis = 0; axis < 2; ++axis) {
            // Movement per millimetre between the faces, which lie 600 mm apart. With the root at
            // 10 and the tip at 16 it is 0.01, so 200 mm outside each face the left tower must be
            // at 8 and the right one at 18.
            const double slope = (tip[k][axis] - root[k][axis]) / 600.0;
            EXPECT_NEAR(left[k][axis], root[k][axis] - 200.0 * slope, 1e-2) << k;
            EXPECT_NEAR(right[k][axis], tip[k][axis] + 200.0 * slope, 1e-2) << k;
        }
    }
    // Does not require a warning; it checks that any there are carry all their keys.
    for (const Json& w : v["warnings"].items)
        for (const char* key : {"message", "text", "point", "last_point", "tower"}) EXPECT_TRUE(w.Has(key)) << key;
}

// A warning names the run it concerns: a small tip far from its tower, cut
// fast, takes the root's tower past the machine's fastest speed all along
// the section.
TEST_F(CliCommands, APlanWarningNamesItsTowerAndTheRunItConcerns) {
    const std::string wing = folder.File("slowed.plz");
    // The sizes are chosen to make the root's tower hurry. Across the chord the wire covers 180 mm
    // at the root and 60 at the tip, 500 mm on. Carried 300 mm back to the left tower, that is 180
    // + 300 x 120 / 500 = 252 mm in the same time, 1.4 times the speed at the root.
    ASSERT_EQ(RunCli({"wing", wing, "--root", "naca:2412", "--tip", "naca:2412", "--root-chord", "180",
                      "--tip-chord", "60", "--span", "500", "--gap", "300"})
                  .exitCode,
              0);
    const CliRun run = RunCli({"plan", wing, "--mode", "Expert", "--speed", "6"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    Json v;
    ASSERT_TRUE(JsonParser(run.out).Parse(v));
    // Exactly one: neighbouring points slowed for the same reason must be gathered into a single
    // run, not reported one by one.
    ASSERT_EQ(v["warnings"].items.size(), 1u);
    const Json& w = v["warnings"].items[0];
    EXPECT_EQ(w["message"].number, Msg::PanelTowerSpeedLimited);
    EXPECT_EQ(w["tower"].number, 1);
    // The run has to cover more than a hundred points, while the next line keeps its end inside
    // the wire, as both are indices into it.
    EXPECT_GT(w["last_point"].number, w["point"].number + 100);
    EXPECT_LT(w["last_point"].number, static_cast<double>(v["wire"].items.size()));
}

TEST_F(CliCommands, APanelThePlanRefusesExitsOneSayingWhereItLeavesTheTravel) {
    // The root face at the left tower, the tip 100 mm on: the right tower,
    // 900 mm further, takes the 30 mm sweep nine times over, out of the travel.
    const std::string wing = folder.File("leaving.plz");
    // Writing the project must succeed, because wing only places the faces. The tip is 30 mm aft
    // after 100 mm, so at the right tower, 900 mm further on, the sweep alone comes to 30 + 270 =
    // 300 mm. It takes the plan to find that.
    ASSERT_EQ(RunCli({"wing", wing, "--root", "naca:2412", "--tip", "naca:0009", "--root-chord", "200",
                      "--tip-chord", "120", "--span", "100", "--sweep", "30", "--gap", "0"})
                  .exitCode,
              0);
    const CliRun run = RunCli({"plan", wing});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.empty()) << run.out.substr(0, 200);
    // The message's number is looked up from the library instead of being typed in, so the test
    // does not depend on the wording or on the number itself.
    EXPECT_NE(run.err.find("(message " + std::to_string(Msg::PanelTowerLeavesTravel) + ")"), std::string::npos)
        << run.err;
}

// Two squares side by side, each started at the middle of its left side, the
// wire coming in and leaving from above; extra: more "Decoupe" keys.
void WriteTwoSquaresProject(const std::string& path, const std::string& extra = "") {
    // The squares cover X 40 to 70 and 100 to 130, both with Y from 20 to 50, and are drawn down,
    // right, up and left again. Decoupe comes last so that extra can be added to it: extra must be
    // whole lines, each with its own line end.
    test::WriteBytes(path,
                     "[ParametresSequences]\r\nNombreSequences=2\r\n"
                     "[Sequence1]\r\nNombrePoints=6\r\n"
                     "1=40.000000:35.000000:0\r\n2=40.000000:20.000000:0\r\n3=70.000000:20.000000:0\r\n"
                     "4=70.000000:50.000000:0\r\n5=40.000000:50.000000:0\r\n6=40.000000:35.000000:0\r\n"
                     "[Sequence2]\r\nNombrePoints=6\r\n"
                     "1=100.000000:35.000000:0\r\n2=100.000000:20.000000:0\r\n3=130.000000:20.000000:0\r\n"
                     "4=130.000000:50.000000:0\r\n5=100.000000:50.000000:0\r\n6=100.000000:35.000000:0\r\n"
                     "[Bloc]\r\nBlocX=200.000000\r\nBlocY=100.000000\r\n"
                     "[Decoupe]\r\nTypeEntree=1\r\nTypeSortie=1\r\n" + extra);
}

// Reduces each crossing to from, to and the piece crossed. {1, 2, 1} says that the link from piece
// 1 to piece 2 runs through piece 1.
std::vector<std::array<int, 3>> CrossingsOf(const Json& v) {
    std::vector<std::array<int, 3>> out;
    for (const Json& c : v["crossings"].items)
        out.push_back({static_cast<int>(c["from"].number), static_cast<int>(c["to"].number),
                       static_cast<int>(c["crosses"].number)});
    return out;
}

TEST(CliLinks, PlanPrintsTheCrossingsOfTheLinksItIsGiven) {
    test::TempFolder folder;
    const std::string drawn = folder.File("drawn.plz"), around = folder.File("around.plz");
    WriteTwoSquaresProject(drawn);
    WriteTwoSquaresProject(around, "LiaisonsPieces=AutourDesPieces\r\n");
    // The first square ends where it began, at X = 40, and the second starts at X = 100 on the
    // same height. A straight link therefore runs through the first square up to X = 70 and then
    // on through free foam, which gives the single crossing.
    const struct {
        const char* Name;
        std::vector<std::string> Args;
        std::vector<std::array<int, 3>> Crossings;
    } cases[] = {
        {"as drawn: the move to the second square runs back through the first", {"plan", drawn}, {{1, 2, 1}}},
        {"the project's own choice: around", {"plan", around}, {}},
        {"--links around overrides the project", {"plan", drawn, "--links", "around"}, {}},
        {"--links as-drawn overrides the project", {"plan", around, "--links", "as-drawn"}, {{1, 2, 1}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const CliRun run = RunCli(c.Args);
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Json v;
        ASSERT_TRUE(JsonParser(run.out).Parse(v)) << run.out.substr(0, 400);
        EXPECT_EQ(CrossingsOf(v), c.Crossings);
        bool warned = false;
        for (const Json& m : v["messages"].items) warned = warned || m.number == Msg::LinksCrossPieces;
        // The warning and the list must agree: it appears when there are crossings and stays away
        // when there are none.
        EXPECT_EQ(warned, !c.Crossings.empty());
    }
}

TEST(CliLinks, LinksAndTypedOffsetsAreCheckedBeforeAnythingIsPlanned) {
    test::TempFolder folder;
    const std::string project = folder.File("two.plz");
    // The project's own offset is used only by the last run here; the runs before it give --offset
    // or fail earlier.
    WriteTwoSquaresProject(project, "DecalageFil=0.300000\r\n");
    const CliRun wrong = RunCli({"plan", project, "--links", "sideways"});
    EXPECT_NE(wrong.exitCode, 0);
    EXPECT_NE(wrong.err.find("--links"), std::string::npos) << wrong.err;
    // Expert mode takes any offset of -3 to 3 mm; Normal mode only its buttons.
    EXPECT_EQ(RunCli({"plan", project, "--mode", "Expert", "--offset", "0.35"}).exitCode, 0);
    EXPECT_NE(RunCli({"plan", project, "--mode", "Expert", "--offset", "3.5"}).exitCode, 0);
    EXPECT_NE(RunCli({"plan", project, "--offset", "0.35"}).exitCode, 0);
    // Without --offset, the project's own offset is cut.
    const CliRun own = RunCli({"plan", project});
    ASSERT_EQ(own.exitCode, 0) << own.err;
    Json v;
    ASSERT_TRUE(JsonParser(own.out).Parse(v));
    // The path starts at (40, 35) and goes down to (40, 20), so its right-hand side faces away
    // from the square. The first point of the offset path is expected at X = 39.7, which leaves
    // the wire's kerf outside the piece.
    ASSERT_FALSE(v["offset_path"].items.empty());
    // The first side runs down: 0.3 mm to its right is 0.3 mm towards -X.
    EXPECT_NEAR(v["offset_path"].items[0].items[0].number, 40.0 - 0.3, 1e-4);
}


// The connection test of the command line against the simulated controller:
// banner, $I and $$ in JSON, the values offered to a machine of the settings
// file; a port that does not open is an error that says so.
TEST(CliProbe, TestsTheConnectionAndOffersTheControllersValues) {
    test::TempFolder folder;
    const std::string settings = folder.File("Plenzor_Software.ini");
    GcodeMachine bench;
    bench.Name = "Banc";
    // Set to differ from the 600 the controller reports. When travel_x comes back as 600 it can
    // only have come from the controller, not from the file.
    bench.TravelX = 500;
    // Written with the library's own function, so the section and keys are those the command
    // reads.
    ASSERT_TRUE(WriteGcodeMachine(SettingsFile(settings), bench));
    const CliRun found = RunCli({"probe", SimulatedGrblPortName, "--machine", "Banc", "--settings", settings});
    ASSERT_EQ(found.exitCode, 0) << found.err;
    EXPECT_NE(found.out.find("\"ok\": true"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("\"version\": \"1.1h\""), std::string::npos) << found.out;
    // In GRBL setting 130 is the greatest travel in X, and the value offered as travel_x below
    // must match it.
    EXPECT_NE(found.out.find("\"130\": 600"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("\"travel_x\": 600"), std::string::npos) << found.out;
    EXPECT_NE(found.out.find("\"max_feed\": 1200"), std::string::npos) << found.out;

    const CliRun missing = RunCli({"probe", folder.File("no such port")});
    EXPECT_EQ(missing.exitCode, 1);
    // The report of a failed connection goes to standard output, with exit code 1, whereas an
    // unknown machine below is reported on standard error.
    EXPECT_NE(missing.out.find("the port could not be opened"), std::string::npos) << missing.out;
    const CliRun unknown = RunCli({"probe", SimulatedGrblPortName, "--machine", "Nowhere", "--settings", settings});
    EXPECT_EQ(unknown.exitCode, 1);
    EXPECT_NE(unknown.err.find("Nowhere"), std::string::npos) << unknown.err;
}

} // namespace
} // namespace plz
