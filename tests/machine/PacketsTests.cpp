/*
 * Checks the packet layer from both ends: short commands go through the simulated interpolator and
 * are read back from its packet log, while the number and text helpers are called directly. The
 * byte order and base conversions are pinned with exact values.
 */
#include <gtest/gtest.h>

#include "SimulatedMachine.h"
#include "machine/interpolator/Packets.h"

namespace plz {
namespace {

TEST(Packets, ShortCommandFillsLetterAndTwoArguments) {
    test::SimRig rig;
    // The log keeps the bytes as sent; the context's own buffer also receives the reply.
    rig.Machine->KeepPacketLog(true);
    ASSERT_EQ(SendShortCommand(rig.M(), CmdPower, 1, 204), LinkDone);
    const CommandBuffer& sent = rig.Machine->PacketLog().back();
    CommandBuffer expected{};
    // The letter sits at index 1 as its ASCII code, 80 for P; index 0 stays zero.
    expected[1] = 80;
    expected[2] = 1;
    expected[3] = 204;
    EXPECT_EQ(sent, expected);
    EXPECT_EQ(rig.M().LastLinkResult, LinkDone);
}

TEST(Packets, ShortCommandClearsWhatTheLastReplyLeft) {
    test::SimRig rig;
    rig.Machine->KeepPacketLog(true);
    // A non-zero pattern makes any byte the command forgets to clear show up.
    rig.M().Buffer.fill(0xEE);
    SendShortCommand(rig.M(), CmdInformation, 0, 0);
    const CommandBuffer& sent = rig.Machine->PacketLog().back();
    for (size_t k = 0; k < sent.size(); ++k)
        if (k != 1) {
            EXPECT_EQ(sent[k], 0) << "byte " << k;
        }
}

TEST(Packets, Le4RoundTrip) {
    // Lowest byte first: 31 * 256 + 64 = 8000.
    EXPECT_EQ(Le4(8000), (std::array<uint8_t, 4>{64, 31, 0, 0}));
    EXPECT_EQ(FromLe4(64, 31, 0, 0), 8000);
    for (int64_t v : {int64_t{0}, int64_t{1}, int64_t{255}, int64_t{256}, int64_t{65535}, int64_t{16777216},
                      int64_t{2147483647}}) {
        const auto b = Le4(v);
        EXPECT_EQ(FromLe4(b[0], b[1], b[2], b[3]), v);
    }
    // Outside the range: the low 32 bits, read back unsigned.
    EXPECT_EQ(Le4(-1), (std::array<uint8_t, 4>{255, 255, 255, 255}));
    // The result is wider than 32 bits, so a negative value does not survive the round trip.
    EXPECT_EQ(FromLe4(255, 255, 255, 255), 4294967295LL);
}

TEST(Packets, ConvertBase) {
    struct Case {
        const char* value;
        int from, to;
        const char* expected;
    };
    // In base 40 digits are separated by dots: 1.2 is 1 * 40 + 2 = 42. A digit outside the base,
    // or no digits, gives an empty string.
    const Case cases[] = {
        {"10000010", 2, 10, "130"}, {"255", 10, 16, "FF"},  {"ff", 16, 10, "255"}, {"00000101", 2, 10, "5"},
        {"0", 10, 2, "0"},          {"130", 10, 2, "10000010"}, {"1.2", 40, 10, "42"}, {"42", 10, 40, "1.2"},
        {"12", 2, 10, ""},          {"1x", 16, 10, ""},     {"", 10, 2, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(ConvertBase(c.value, c.from, c.to), c.expected) << c.value;
}

TEST(Packets, CeilingOf) {
    EXPECT_EQ(CeilingOf(88388.347), 88389);
    EXPECT_EQ(CeilingOf(10000.0), 10000);
    // Rounds towards positive infinity, not away from zero.
    EXPECT_EQ(CeilingOf(-1.5), -1);
}

TEST(Packets, LinkErrorTexts) {
    EXPECT_EQ(LinkErrorText(-202),
              "Erreur -202 : une erreur s'est produite durant l'envoi des données à l'interpolateur.");
    EXPECT_EQ(LinkErrorText(-500),
              "Le fichier ZentrikCom.dll n'a pas été trouvé,\r\nveuillez l'installer sur votre ordinateur, à la bonne "
              "place.");
    EXPECT_EQ(LinkErrorText(-101), "Erreur -101 : can't lock the table.");
    EXPECT_EQ(LinkErrorText(-7), "Erreur non répertoriée.");
    EXPECT_EQ(LinkErrorText(1), "Erreur non répertoriée.");
}

} // namespace
} // namespace plz
