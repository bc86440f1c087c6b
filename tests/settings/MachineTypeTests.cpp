/*
 * Fixes the numbers that belong to each machine type: calibration, unit conversions, dialog
 * options, table drawing and the stored distance between towers. Calibration and drawing are
 * filled into an object the caller supplies, so several tests reuse one object to show what a
 * second load or an unknown name does to its earlier contents. Only the towers test touches a
 * settings file, in a temporary ProgramFolder.
 */
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "settings/MachineType.h"
#include "settings/SettingsFile.h"
#include "settings/TableDrawing.h"

namespace plz {
namespace {

TEST(MachineType, ShippedCalibrations) {
    struct Case {
        const char* name;
        const char* id;
        float heatLimit;
        int heatMax;
    };
    // The heat byte is the limit as a share of 255: 80 % gives 204, and 70 % gives 178.5, a tie
    // that goes to the even 178.
    for (const Case& c : {Case{"Plenzor_v1.0", "Kv4r v10", 80.0f, 204}, Case{"Plenzor_v1.2", "Kv4r v12", 70.0f, 178}}) {
        SCOPED_TRACE(c.name);
        MachineType t;
        ASSERT_TRUE(LoadMachineType(c.name, t));
        EXPECT_EQ(t.Identification, c.id);
        EXPECT_EQ(t.HeatLimitPercent, c.heatLimit);
        EXPECT_EQ(t.HeatMaxByte, c.heatMax);  // 178.5 rounds to 178, not 179
        EXPECT_EQ(t.ClockHz, 50000);
        EXPECT_EQ(t.RampExponent, 7);
        EXPECT_EQ(t.StartSpeed, 5.0f);
        EXPECT_EQ(t.RapidSpeed, 8.0f);
        EXPECT_EQ(t.TravelX, 304.0f);
        EXPECT_EQ(t.TravelY, 266.0f);
        // The parentheses keep the commas of the template arguments and of the braces from being
        // taken as separate macro arguments.
        EXPECT_EQ((std::array<uint8_t, 5>{5, 9, 6, 10, 0}), t.AxisMap);
        EXPECT_EQ((std::array<uint8_t, 10>{129, 1, 0, 0, 0, 0, 130, 66, 132, 68}), t.AxisPatterns);
        // Axes are numbered from 1, not 0. With 1600 microsteps per turn, 1600 steps per mm means
        // that one turn moves an axis 1 mm.
        for (int axis = 1; axis <= 4; ++axis) {
            EXPECT_EQ(t.MicrostepsPerRevOf(axis), 1600);
            EXPECT_EQ(t.HomeOffsetStepsOf(axis), 1600);
            EXPECT_EQ(t.StepsPerMm(axis), 1600.0);
        }
    }
}

TEST(MachineType, LoadingAnotherTypeReplacesEveryFieldAndUnknownNamesChangeNothing) {
    MachineType t;
    ASSERT_TRUE(LoadMachineType("Plenzor_v1.2", t));
    // Loads over an object that already holds the other type, so a field the loader skipped would
    // keep its v1.2 value.
    ASSERT_TRUE(LoadMachineType("Plenzor_v1.0", t));
    EXPECT_EQ(t.Identification, "Kv4r v10");
    EXPECT_EQ(t.HeatMaxByte, 204);

    // Trondal is a dialog option and has a table drawing, yet no calibration to load. The next
    // name differs from a known one only in case: unlike section and key names in the settings
    // file, type names match exactly.
    EXPECT_FALSE(LoadMachineType("Trondal", t));
    EXPECT_FALSE(LoadMachineType("plenzor_v1.2", t));
    EXPECT_EQ(t.Identification, "Kv4r v10");
    EXPECT_EQ(t.HeatLimitPercent, 80.0f);

    MachineType fresh;
    EXPECT_FALSE(LoadMachineType("Trondal", fresh));
    EXPECT_FALSE(fresh.IsCalibrated());
}

TEST(MachineType, ConversionsRoundHalfToEven) {
    MachineType t;
    LoadMachineType("Plenzor_v1.2", t);
    EXPECT_EQ(t.MmToSteps(1, 10.0), 16000);
    MachineType unit = t;
    // Two microsteps per turn over 4 mm per turn give 0.5 step per mm, so odd distances land
    // exactly on a tie. Rounding ties upwards would give 1 and 3 for the first and last case
    // instead of 0 and 2.
    unit.MicrostepsPerRev.fill(2);
    unit.MmPerRev.fill(4.0f);  // half a step per mm
    EXPECT_EQ(unit.MmToSteps(2, 1.0), 0);   // 0.5 step
    EXPECT_EQ(unit.MmToSteps(2, 3.0), 2);   // 1.5 steps
    EXPECT_EQ(unit.MmToSteps(2, 5.0), 2);   // 2.5 steps
    // The inverse division: 425600 steps / 1600 steps per mm = 266 mm, the full Y travel.
    EXPECT_DOUBLE_EQ(t.StepsToMm(1, 425600), 266.0);
    EXPECT_EQ(HeatOutputOf(t, 100), 178);
    EXPECT_EQ(HeatOutputOf(t, 0), 0);
    LoadMachineType("Plenzor_v1.0", t);
    EXPECT_EQ(HeatOutputOf(t, 100), 204);
}

TEST(MachineType, IdentificationIsPaddedToEightCharacters) {
    MachineType t;
    t.Identification = "Kv4";
    EXPECT_EQ(t.PaddedIdentification(), "Kv4     ");
    // A longer text is cut to its first eight characters, so the result has the same length in
    // both cases.
    t.Identification = "Kv4r v12 extra";
    EXPECT_EQ(t.PaddedIdentification(), "Kv4r v12");
}

TEST(MachineType, DialogOptionsAndDefaultBlock) {
    EXPECT_EQ(MachineTypeOptionIndex("Plenzor_v1.0"), 0);
    EXPECT_EQ(MachineTypeOptionIndex("Plenzor_v1.2"), 1);
    EXPECT_EQ(MachineTypeOptionIndex("Trondal"), 2);
    // An unknown name gives -1 and an index past the last option gives an empty name, so callers
    // must test for both.
    EXPECT_EQ(MachineTypeOptionIndex("Other"), -1);
    EXPECT_EQ(MachineTypeNameOfOption(1), "Plenzor_v1.2");
    EXPECT_EQ(MachineTypeNameOfOption(3), "");
    MachineType t;
    LoadMachineType("Plenzor_v1.2", t);
    const BlockSize block = DefaultBlockSize(t);
    EXPECT_EQ(block.Width, 240.0f);
    EXPECT_EQ(block.Height, 210.0f);
}

TEST(TableDrawing, RectanglesAndExtentPerType) {
    struct Case {
        const char* name;
        int count;
        float minX, maxX, minY, maxY;
    };
    for (const Case& c : {Case{"Plenzor_v1.0", 11, -69, 381.4f, -70, 297}, Case{"Plenzor_v1.2", 9, -69, 381.4f, -70, 297},
                          Case{"Trondal", 6, -90, 1450, -132, 778}}) {
        SCOPED_TRACE(c.name);
        TableDrawing d;
        BuildTableDrawing(c.name, d);
        EXPECT_EQ(d.Count(), c.count);
        EXPECT_EQ(d.MinX, c.minX);
        EXPECT_EQ(d.MaxX, c.maxX);
        EXPECT_EQ(d.MinY, c.minY);
        EXPECT_EQ(d.MaxY, c.maxY);
        for (const TableRect& r : d.Rects) {
            EXPECT_TRUE(r.filled);
            EXPECT_EQ(r.reserved, 0);
        }
    }
}

TEST(TableDrawing, ColoursFollowTheList) {
    TableDrawing d;
    BuildTableDrawing("Plenzor_v1.2", d);
    EXPECT_EQ(d.Rects[0].fillColour, 0xB2EEFC);
    EXPECT_EQ(d.Rects[1].fillColour, 0x6C8EB3);
    EXPECT_EQ(d.Rects[0].outlineColour, 0x7C7A7C);
    // The same object is filled again: the Trondal list has to replace the earlier rectangles,
    // first outline colour included, not add to them.
    BuildTableDrawing("Trondal", d);
    EXPECT_EQ(d.Rects[0].outlineColour, 0x414141);
    EXPECT_EQ(d.Rects[0].fillColour, 0xB2B2B2);
    EXPECT_EQ(d.Rects[1].fillColour, 0x6C8EB3);
    EXPECT_EQ(d.Rects[1].outlineColour, 0x7C7A7C);
}

TEST(TableDrawing, UnknownNameKeepsTheRectanglesAndRecomputesTheExtent) {
    TableDrawing d;
    BuildTableDrawing("Plenzor_v1.0", d);
    d.MinX = 5;  // stale
    // An unknown name is no error here: the 11 rectangles stay, and the extent is worked out from
    // them again, which turns the 5 back into -69.
    BuildTableDrawing("Unknown", d);
    EXPECT_EQ(d.Count(), 11);
    EXPECT_EQ(d.MinX, -69.0f);

    TableDrawing empty;
    empty.MaxX = 12;
    BuildTableDrawing("Unknown", empty);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.MaxX, 0.0f);  // the extent always holds the origin
}

// The distance between the towers is the one value of a machine type the
// person sets: kept per type in the settings file, 1000 mm when it has none
// or one that is not usable, and never written out of range.
TEST(MachineType, TheTowersDistanceIsKeptPerType) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    EXPECT_EQ(ReadTowerDistance(settings, MachineTypeV12), DefaultTowerDistance);
    ASSERT_TRUE(WriteTowerDistance(settings, MachineTypeV12, 1400.0f));
    EXPECT_EQ(ReadTowerDistance(settings, MachineTypeV12), 1400.0f);
    // A value stored for one type must not show through for another.
    EXPECT_EQ(ReadTowerDistance(settings, MachineTypeV10), DefaultTowerDistance);
    const std::string before = test::ReadBytes(settings.Path());
    // 5 mm is refused as well as zero and negatives, so being positive is not enough. A refused
    // write must leave the file the same byte for byte.
    for (const float bad : {0.0f, -100.0f, 5.0f, 20000.0f}) EXPECT_FALSE(WriteTowerDistance(settings, MachineTypeV12, bad));
    EXPECT_EQ(test::ReadBytes(settings.Path()), before);
    for (const char* text : {"loin", "0", "-3", "99999"}) {
        // Written with WriteSetting to get round the range check of WriteTowerDistance, as a file
        // edited by hand would. The reader has to make its own check of text and range.
        ASSERT_TRUE(settings.WriteSetting(MachineTypeSection(MachineTypeV10), "TowerDistance", text));
        EXPECT_EQ(ReadTowerDistance(settings, MachineTypeV10), DefaultTowerDistance) << text;
    }
}

} // namespace
} // namespace plz
