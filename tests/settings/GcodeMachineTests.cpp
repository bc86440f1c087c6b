/*
 * Checks how G-code machines are kept in the settings file: writing, reading back, finding by
 * name, deleting, and refusing values out of range. Each machine has a section named after it, and
 * reading the file returns the usable machines and a list of problems for the others. Most tests
 * write the file's bytes directly, to reach states that WriteGcodeMachine would refuse. Others
 * change a GcodeMachine in memory, so the check made before writing is tested against the same
 * rules as the reading.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TestSupport.h"
#include "settings/GcodeMachine.h"
#include "settings/SettingsFile.h"

namespace plz {
namespace {

// The body of a G-code machine's section with every required value in range.
const std::string Good = "CourseX=600\r\nCourseY=300\r\nMargeCourse=2\r\nAvanceRapide=1200\r\nAvanceMaxi=600\r\n"
                         "PleineChauffe=1000\r\n";

TEST(GcodeMachineTest, StoredMachinesReadBackAndOtherSettingsStay) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    // The section and the note are there to be left alone: both are looked for again once the
    // machines have been written.
    test::WriteBytes(settings.Path(), "[Machine]\r\nType=Plenzor_v1.2\r\n; a note\r\n");
    GcodeMachine big;
    big.Name = "Atelier 1200";
    big.TravelX = 1200.5f;
    big.TravelY = 600.0f;
    big.Axes = MachineAxes::Four();
    big.Homes = false;
    big.Port = "/dev/ttyUSB0";
    big.Baud = 250000;
    big.WarmUpSeconds = 30;
    GcodeMachine small;
    small.Name = "Petite";
    ASSERT_TRUE(WriteGcodeMachine(settings, big));
    ASSERT_TRUE(WriteGcodeMachine(settings, small));
    big.RapidFeed = 2000.0f;
    // The name decides the section, so a second write under the same name updates the first. The
    // list below must still hold two machines, with this one in its old place at the front.
    ASSERT_TRUE(WriteGcodeMachine(settings, big));  // replaces, does not add

    const GcodeMachineList list = ReadGcodeMachines(settings);
    EXPECT_TRUE(list.Problems.empty());
    ASSERT_EQ(list.Machines.size(), 2u);
    const GcodeMachine& back = list.Machines[0];
    EXPECT_EQ(back.Name, "Atelier 1200");
    // The values 1200.5 and 2000 are exact in a float, so they can be compared for equality after
    // the trip through text.
    EXPECT_EQ(back.TravelX, 1200.5f);
    EXPECT_EQ(back.RapidFeed, 2000.0f);
    EXPECT_EQ(back.Axes, MachineAxes::Four());
    EXPECT_FALSE(back.Homes);
    EXPECT_EQ(back.Port, "/dev/ttyUSB0");
    EXPECT_EQ(back.Baud, 250000);
    EXPECT_EQ(back.WarmUpSeconds, 30);
    // This machine never had a warm-up time set, so it comes back with the default of 2 seconds.
    EXPECT_EQ(list.Machines[1].WarmUpSeconds, 2);
    // Names are matched without regard to case: "petite" finds "Petite".
    EXPECT_TRUE(FindGcodeMachine(settings, "petite"));
    EXPECT_EQ(settings.ReadSetting("Machine", "Type", ""), "Plenzor_v1.2");
    EXPECT_NE(test::ReadBytes(settings.Path()).find("; a note"), std::string::npos);

    ASSERT_TRUE(DeleteGcodeMachine(settings, "Petite"));
    EXPECT_FALSE(FindGcodeMachine(settings, "Petite"));
}

TEST(GcodeMachineTest, BadSectionsAreLeftOutAndNamed) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    // Nine sections give three machines and six problems. The warm-up time must be a whole number,
    // but may be written with a decimal comma: "12,0" reads as 12, while 2.5, 301 and an empty
    // value are refused. An empty value is thus not the same as a missing key, which takes the
    // default.
    test::WriteBytes(settings.Path(), "[MachineGCode_Bonne]\r\n" + Good +
                                          "[MachineGCode_SansCourse]\r\nCourseY=300\r\n"
                                          "[MachineGCode_Texte]\r\n" + Good + "AvanceMaxi=vite\r\n" +
                                          "[MachineGCode_Axes]\r\n" + Good + "Axes=XYZ\r\n" +
                                          "[MachineGCode_Bauds]\r\n" + Good + "Bauds=12345\r\n" +
                                          "[MachineGCode_Chauffe]\r\n" + Good + "MiseEnTemperature=12,0\r\n" +
                                          "[MachineGCode_Fraction]\r\n" + Good + "MiseEnTemperature=2.5\r\n" +
                                          "[MachineGCode_Longue]\r\n" + Good + "MiseEnTemperature=301\r\n" +
                                          "[MachineGCode_Vide]\r\n" + Good + "MiseEnTemperature=\r\n");
    const GcodeMachineList list = ReadGcodeMachines(settings);
    // Good already holds AvanceMaxi=600, so the later "vite" is never used and that section stays
    // valid.
    ASSERT_EQ(list.Machines.size(), 3u);  // the text feed is the second key: the first one wins
    EXPECT_EQ(list.Machines[0].Name, "Bonne");
    EXPECT_EQ(list.Machines[0].WarmUpSeconds, 2);  // a file from before the setting
    EXPECT_EQ(list.Machines[1].Name, "Texte");
    EXPECT_EQ(list.Machines[2].Name, "Chauffe");
    EXPECT_EQ(list.Machines[2].WarmUpSeconds, 12);
    ASSERT_EQ(list.Problems.size(), 6u);
    // Problems come in the order of the sections in the file, so an index identifies a section.
    // Each names the machine or the key at fault, for the person to find it.
    EXPECT_NE(list.Problems[0].find("SansCourse: CourseX"), std::string::npos);
    EXPECT_NE(list.Problems[1].find("Axes: "), std::string::npos);
    EXPECT_NE(list.Problems[2].find("Bauds: "), std::string::npos);
    // The last three are the fraction, the time over the limit and the empty value, which share
    // one message.
    for (size_t k = 3; k < 6; ++k)
        EXPECT_NE(list.Problems[k].find(": MiseEnTemperature is not 0 to 300 whole seconds"), std::string::npos)
            << list.Problems[k];
}

TEST(GcodeMachineTest, ValuesOutsideTheirRangeAreRefusedAndNothingIsWritten) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    test::WriteBytes(settings.Path(), "[Machine]\r\nType=Plenzor_v1.2\r\n");
    // Every entry spoils one thing in a machine that is otherwise valid. The entries that are not
    // a number matter on their own: NaN compares false with any limit, so a test for "too small or
    // too large" alone would let it through. The warm-up limits are probed just outside the range,
    // at -1 and 301.
    const struct {
        const char* what;
        std::function<void(GcodeMachine&)> change;
    } cases[] = {
        {"empty name", [](GcodeMachine& m) { m.Name.clear(); }},
        {"bracket in the name", [](GcodeMachine& m) { m.Name = "a]b"; }},
        {"tiny travel", [](GcodeMachine& m) { m.TravelX = 1.0f; }},
        {"margin over a quarter", [](GcodeMachine& m) { m.TravelMargin = 80.0f; }},
        {"zero feed", [](GcodeMachine& m) { m.MaxFeed = 0.0f; }},
        {"not a number", [](GcodeMachine& m) { m.RapidFeed = std::nanf(""); }},
        {"zero full scale", [](GcodeMachine& m) { m.HeatFullScale = 0.0f; }},
        {"three axes", [](GcodeMachine& m) { m.Axes = MachineAxes("XYZ"); }},
        {"odd baud rate", [](GcodeMachine& m) { m.Baud = 1234; }},
        {"negative warm-up", [](GcodeMachine& m) { m.WarmUpSeconds = -1; }},
        {"warm-up of over five minutes", [](GcodeMachine& m) { m.WarmUpSeconds = 301; }},
        {"no acceleration", [](GcodeMachine& m) { m.AccelerationX = 0.0f; }},
        {"acceleration not a number", [](GcodeMachine& m) { m.AccelerationY = std::nanf(""); }},
        {"negative junction deviation", [](GcodeMachine& m) { m.JunctionDeviation = -0.01f; }},
        {"towers 5 mm apart", [](GcodeMachine& m) { m.TowerDistance = 5.0f; }},
        {"towers not a number apart", [](GcodeMachine& m) { m.TowerDistance = std::nanf(""); }},
        {"an axis letter twice", [](GcodeMachine& m) { m.Axes = MachineAxes("XYXA"); }},
    };
    for (const auto& c : cases) {
        GcodeMachine m;
        m.Name = "M";
        // A machine with only its name set passes the check. The refusal that follows can
        // therefore come only from the change made by the entry.
        EXPECT_TRUE(CheckGcodeMachine(m).empty());
        c.change(m);
        EXPECT_FALSE(CheckGcodeMachine(m).empty()) << c.what;
        EXPECT_FALSE(WriteGcodeMachine(settings, m)) << c.what;
    }
    // The file must match byte for byte, so a refused write may not leave even an empty section
    // behind.
    EXPECT_EQ(test::ReadBytes(settings.Path()), "[Machine]\r\nType=Plenzor_v1.2\r\n");
}

TEST(GcodeMachineTest, TheControllersMotionReadsWithGrblsDefaultsWhenTheFileHasNone) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    test::WriteBytes(settings.Path(), "[MachineGCode_Ancienne]\r\n" + Good + "[MachineGCode_Rapide]\r\n" + Good +
                                          "AccelerationX=250\r\nAccelerationY=120.5\r\nDeviationJonction=0.02\r\n");
    const GcodeMachineList list = ReadGcodeMachines(settings);
    // The text after the assertion is evaluated only when it fails, so front() is not called on an
    // empty list.
    ASSERT_TRUE(list.Problems.empty()) << list.Problems.front();
    ASSERT_EQ(list.Machines.size(), 2u);
    const GcodeMachine& old = list.Machines[0];
    EXPECT_EQ(old.AccelerationX, 10.0f);  // GRBL's $120, $121 and $11
    EXPECT_EQ(old.AccelerationY, 10.0f);
    EXPECT_EQ(old.JunctionDeviation, 0.010f);
    const GcodeMachine& fast = list.Machines[1];
    EXPECT_EQ(fast.AccelerationX, 250.0f);
    EXPECT_EQ(fast.AccelerationY, 120.5f);
    EXPECT_EQ(fast.JunctionDeviation, 0.02f);

    // Stored and read back as they were.
    GcodeMachine changed = fast;
    changed.Name = "Changee";
    changed.AccelerationX = 33.25f;
    // Zero is allowed for the junction deviation and has to be stored as such: a missing key would
    // read back as 0.010, and the check below would fail.
    changed.JunctionDeviation = 0.0f;
    ASSERT_TRUE(WriteGcodeMachine(settings, changed));
    const std::optional<GcodeMachine> back = FindGcodeMachine(settings, "Changee");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->AccelerationX, 33.25f);
    // This value was copied from the machine read before and not changed, so it shows that
    // untouched fields survive the copy, the write and the read.
    EXPECT_EQ(back->AccelerationY, 120.5f);
    EXPECT_EQ(back->JunctionDeviation, 0.0f);
    // Numbers are written with a decimal point and without padding zeros, and the line ends as the
    // others in the file do.
    EXPECT_NE(test::ReadBytes(settings.Path()).find("AccelerationX=33.25\r\n"), std::string::npos);
}

TEST(GcodeMachineTest, ABadMotionValueIsRefusedWithItsFieldNamed) {
    // Each entry holds the same bad value twice, as a line of the file and as a change in memory.
    // Both ways must be refused for the same reason. The accelerations are tried at zero, below
    // zero and far too high, the junction deviation just below zero and too high.
    const struct {
        const char* line;  // in the file
        std::function<void(GcodeMachine&)> change;
        GcodeMachineField field;
        const char* says;  // in the problem and in the text of the check
    } cases[] = {
        {"AccelerationX=0", [](GcodeMachine& m) { m.AccelerationX = 0.0f; }, GcodeMachineField::AccelerationX,
         "acceleration of X"},
        {"AccelerationX=200000", [](GcodeMachine& m) { m.AccelerationX = 200000.0f; },
         GcodeMachineField::AccelerationX, "acceleration of X"},
        {"AccelerationY=-5", [](GcodeMachine& m) { m.AccelerationY = -5.0f; }, GcodeMachineField::AccelerationY,
         "acceleration of Y"},
        {"DeviationJonction=-0.01", [](GcodeMachine& m) { m.JunctionDeviation = -0.01f; },
         GcodeMachineField::JunctionDeviation, "junction deviation"},
        {"DeviationJonction=11", [](GcodeMachine& m) { m.JunctionDeviation = 11.0f; },
         GcodeMachineField::JunctionDeviation, "junction deviation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        GcodeMachine m;
        m.Name = "M";
        c.change(m);
        // The field returned tells a caller which entry is wrong, while the text of the check is
        // meant for the person.
        EXPECT_EQ(CheckGcodeMachineField(m), c.field);
        EXPECT_NE(CheckGcodeMachine(m).find(c.says), std::string::npos) << CheckGcodeMachine(m);

        test::ProgramFolder folder;
        const SettingsFile settings = folder.Settings();
        // Good holds none of the motion keys, so the added line is the first of its key and is the
        // one that counts. A key that Good already sets would be ignored here.
        test::WriteBytes(settings.Path(), "[MachineGCode_M]\r\n" + Good + c.line + "\r\n");
        const GcodeMachineList list = ReadGcodeMachines(settings);
        EXPECT_TRUE(list.Machines.empty());
        ASSERT_EQ(list.Problems.size(), 1u);
        // A value out of range is described in words after the machine's name, such as "M: the
        // acceleration of X". Text that is no number is reported by its key instead, as the end of
        // this test shows.
        EXPECT_NE(list.Problems[0].find(std::string("M: ") + "the " + c.says), std::string::npos) << list.Problems[0];
    }
    // A text where a number belongs names its key.
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    test::WriteBytes(settings.Path(), "[MachineGCode_M]\r\n" + Good + "DeviationJonction=fine\r\n");
    const GcodeMachineList list = ReadGcodeMachines(settings);
    ASSERT_EQ(list.Problems.size(), 1u);
    EXPECT_NE(list.Problems[0].find("M: DeviationJonction is not a number"), std::string::npos) << list.Problems[0];
}

// The axes: XY, or any four distinct letters among X Y Z A B C U V W in
// the order left X, left Y, right X, right Y; typed in any case.
TEST(GcodeMachineTest, AxesAreXYOrFourDistinctLetters) {
    // Letters are raised to capitals and spaces around them dropped before the check, so " XYBC "
    // is valid as XYBC. Two axes must be XY in that order, which leaves out "YX", while four may
    // start with other letters, as in UVXY. Invalid input still gives its letters back, so it can
    // be shown.
    const struct {
        const char* Typed;
        bool Valid;
        bool Four;
        const char* Letters;
    } cases[] = {
        {"XY", true, false, "XY"},     {"xy", true, false, "XY"},     {"XYZA", true, true, "XYZA"},
        {"xyuv", true, true, "XYUV"},  {" XYBC ", true, true, "XYBC"}, {"UVXY", true, true, "UVXY"},
        {"XYZ", false, false, "XYZ"},  {"XYXA", false, false, "XYXA"}, {"XYZQ", false, false, "XYZQ"},
        {"XYZAB", false, false, "XYZAB"}, {"", false, false, ""},       {"YX", false, false, "YX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("'") + c.Typed + "'");
        const MachineAxes axes(c.Typed);
        EXPECT_EQ(axes.Valid(), c.Valid);
        // Four letters alone are not enough: XYXA repeats one and XYZQ uses one that is not
        // allowed, so neither counts as four axes.
        EXPECT_EQ(axes.FourAxes(), c.Four);
        EXPECT_EQ(axes.Letters(), c.Letters);
    }
    // The letter of each axis: the second tower's are the first's on two axes.
    EXPECT_EQ(std::string({MachineAxes("XYUV").Letter(2), MachineAxes("XYUV").Letter(3)}), "UV");
    // Indexes start at zero, so 2 and 3 are the right tower. With two axes they give X and Y
    // again, the letters of the left one.
    EXPECT_EQ(std::string({MachineAxes::Two().Letter(2), MachineAxes::Two().Letter(3)}), "XY");
}

// The distance between the towers is kept with the machine; a file from
// before it reads 1000 mm; one out of range leaves the machine out, named.
TEST(GcodeMachineTest, TheTowersDistanceReadsBackAndDefaultsTo1000) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    // Of the four sections, one lacks the distance, one sets it, one has a number out of range and
    // one has text. The two bad ones are left out with different messages: the first describes the
    // value, the second names the key.
    test::WriteBytes(settings.Path(), "[MachineGCode_Ancienne]\r\n" + Good + "[MachineGCode_Large]\r\n" + Good +
                                          "TowerDistance=1250.5\r\nAxes=xyuv\r\n[MachineGCode_Proche]\r\n" + Good +
                                          "TowerDistance=0\r\n[MachineGCode_Texte]\r\n" + Good +
                                          "TowerDistance=loin\r\n");
    const GcodeMachineList list = ReadGcodeMachines(settings);
    ASSERT_EQ(list.Machines.size(), 2u);
    EXPECT_EQ(list.Machines[0].TowerDistance, 1000.0f);
    EXPECT_EQ(list.Machines[1].TowerDistance, 1250.5f);
    // The file says "xyuv", so lower case is accepted from the settings as well as from typing.
    EXPECT_EQ(list.Machines[1].Axes.Letters(), "XYUV");
    ASSERT_EQ(list.Problems.size(), 2u);
    EXPECT_NE(list.Problems[0].find("Proche: the distance between the towers"), std::string::npos) << list.Problems[0];
    EXPECT_NE(list.Problems[1].find("Texte: TowerDistance is not a number"), std::string::npos) << list.Problems[1];

    GcodeMachine wide = list.Machines[1];
    // A new name makes the write add a section of its own; the machine it was copied from keeps
    // its distance of 1250.5.
    wide.Name = "Copie";
    wide.TowerDistance = 800.0f;
    ASSERT_TRUE(WriteGcodeMachine(settings, wide));
    const std::optional<GcodeMachine> back = FindGcodeMachine(settings, "Copie");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->TowerDistance, 800.0f);
    EXPECT_EQ(back->Axes, MachineAxes("XYUV"));
}

} // namespace
} // namespace plz
