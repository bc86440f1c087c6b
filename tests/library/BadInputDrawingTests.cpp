// Short drawings that ask a reader for unbounded work or memory. The EPS
// reader runs PostScript, so its loops, copies and arrays all draw on one
// budget: every program here ends within it with ReadTooLarge and no points.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "library/ProfileFiles.h"

namespace plz {
namespace {

struct Program {
    const char* Name;
    std::string Text;
};

TEST(BadInputDrawings, EpsProgramsPastTheBudgetAreRefused) {
    const std::vector<Program> programs = {
        // Each turn of an empty loop used to cost nothing: the loop never ended.
        {"a loop over an empty procedure", "%!PS\n1e12 { } repeat\n"},
        {"a for loop whose step does not move", "%!PS\n0 1e-300 1 { } for\n"},
        // 30,000 arrays of 65,536 values held on the stack: 100 GB.
        {"arrays that fill the memory", "%!PS\n30000 { 65536 array } repeat\n"},
        {"arrays unpacked over and over", "%!PS\n/a 65536 array def\n1e9 { a aload clear } repeat\n"},
        // Copies of 19,000 values, a million times.
        {"copies of the whole stack", "%!PS\n1 1 19000 { } for\n1000000 { 19000 copy 19000 { pop } repeat } repeat\n"},
        {"rolls of the whole stack", "%!PS\n1 1 19000 { } for\n1e9 { 19000 1 roll } repeat\n"},
        {"marks counted over and over", "%!PS\nmark 1 1 19000 { } for\n1e9 { counttomark pop } repeat\n"},
        // A curve of huge control points flattens into 260,000 points; newpath
        // threw them away, so no budget counted them.
        {"curves flattened and thrown away",
         "%!PS\n1000000 { 0 0 moveto 1e30 1e30 -1e30 1e30 5 5 curveto newpath } repeat\n"},
        {"arcs flattened and thrown away", "%!PS\n1000000 { 0 0 1e30 0 360 arc newpath } repeat\n"},
        {"the program the fuzzer found", test::ReadBytes(test::DataFile("library/fuzz/eps-steps-stxxl.eps"))},
    };
    for (const Program& p : programs) {
        ASSERT_FALSE(p.Text.empty()) << p.Name;
        std::vector<ExchangePoint> points(3);
        EXPECT_EQ(ReadEps(p.Text, points), ReadTooLarge) << p.Name;
        EXPECT_TRUE(points.empty()) << p.Name;
    }
}

// Operands no drawing program uses, that the reader once turned into integers
// as they were: a division by zero, and conversions of numbers past any
// integer.
TEST(BadInputDrawings, EpsStackAndLogicOperatorsTakeAnyNumber) {
    const std::vector<Program> programs = {
        {"a roll of less than one value", "%!PS\n1 2 3 0.5 1 roll\n"},
        {"a roll by a shift past any integer", "%!PS\n1 2 3 3 1e300 roll\n"},
        {"a roll by an infinite shift", "%!PS\n1 2 3 3 1e300 1e300 mul roll\n"},
        {"not of a number past any integer", "%!PS\n-1e300 not\n"},
    };
    for (const Program& p : programs) {
        std::vector<ExchangePoint> points;
        EXPECT_EQ(ReadEps(p.Text, points), ReadNothingDrawn) << p.Name;
    }
    const std::string found = test::ReadBytes(test::DataFile("library/fuzz/eps-roll-below-one.eps"));
    ASSERT_FALSE(found.empty());
    std::vector<ExchangePoint> points;
    const int32_t result = ReadEps(found, points);
    EXPECT_TRUE(result == ReadSucceeded || IsReadFailure(result)) << result;
}

// Commands that once ended the program: an exit outside any loop escaped
// the reader, and aliases that name each other recursed until the stack
// ran out. Each ends where it stands; what is drawn before and after stays.
TEST(BadInputDrawings, EpsCommandsThatGoNowhereEndOnlyThemselves) {
    const std::vector<Program> programs = {
        {"at the top level", "exit\n"},
        {"in a procedure called at the top level", "/quit { exit } def quit\n"},
        {"in an if", "true { exit } if\n"},
        {"before its procedure's drawing", "{ exit 0 0 moveto 50 50 lineto stroke } exec\n"},
        // Aliases of operators the file never defines ran into each other for ever.
        {"an alias of itself", "/m /m load def m\n"},
        {"two aliases of each other", "/a /b load def /b /a load def a\n"},
    };
    for (const Program& p : programs) {
        const std::string eps = "%!PS\n0 0 moveto 10 0 lineto stroke\n" + p.Text + "0 10 moveto 10 10 lineto stroke\n";
        std::vector<ExchangePoint> points;
        EXPECT_EQ(ReadEps(eps, points), ReadSucceeded) << p.Name;
        EXPECT_EQ(points.size(), 4u) << p.Name;
    }
}

TEST(BadInputDrawings, EpsWithinTheBudgetStillDraws) {
    // Loops and copies a drawing program really uses.
    const std::string eps =
        "%!PS-Adobe-3.0 EPSF-3.0\n/box { 4 copy moveto lineto pop pop } def\n"
        "0 1 99 { dup 0 moveto 10 lineto stroke } for\n[1 2 3] aload pop 3 1 roll pop pop pop\n";
    std::vector<ExchangePoint> points;
    EXPECT_EQ(ReadEps(eps, points), ReadSucceeded);
    EXPECT_EQ(points.size(), 200u);
}

} // namespace
} // namespace plz
