#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "TestSupport.h"
#include "settings/GcodeMachine.h"
#include "settings/SettingsFile.h"

namespace plz {
namespace {

TEST(GcodeMachineTest, StoredMachinesReadBackAndOtherSettingsStay) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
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
    ASSERT_TRUE(WriteGcodeMachine(settings, big));  // replaces, does not add

    const GcodeMachineList list = ReadGcodeMachines(settings);
    EXPECT_TRUE(list.Problems.empty());
    ASSERT_EQ(list.Machines.size(), 2u);
    const GcodeMachine& back = list.Machines[0];
    EXPECT_EQ(back.Name, "Atelier 1200");
    EXPECT_EQ(back.TravelX, 1200.5f);
    EXPECT_EQ(back.RapidFeed, 2000.0f);
    EXPECT_EQ(back.Axes, MachineAxes::Four());
    EXPECT_FALSE(back.Homes);
    EXPECT_EQ(back.Port, "/dev/ttyUSB0");
    EXPECT_EQ(back.Baud, 250000);
    EXPECT_EQ(back.WarmUpSeconds, 30);
    EXPECT_EQ(list.Machines[1].WarmUpSeconds, 2);
    EXPECT_TRUE(FindGcodeMachine(settings, "petite"));
    EXPECT_EQ(settings.ReadSetting("Machine", "Type", ""), "Plenzor_v1.2");
    EXPECT_NE(test::ReadBytes(settings.Path()).find("; a note"), std::string::npos);

    ASSERT_TRUE(DeleteGcodeMachine(settings, "Petite"));
    EXPECT_FALSE(FindGcodeMachine(settings, "Petite"));
}

TEST(GcodeMachineTest, BadSectionsAreLeftOutAndNamed) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    const std::string good = "CourseX=600\r\nCourseY=300\r\nMargeCourse=2\r\nAvanceRapide=1200\r\nAvanceMaxi=600\r\n"
                             "PleineChauffe=1000\r\n";
    test::WriteBytes(settings.Path(), "[MachineGCode_Bonne]\r\n" + good +
                                          "[MachineGCode_SansCourse]\r\nCourseY=300\r\n"
                                          "[MachineGCode_Texte]\r\n" + good + "AvanceMaxi=vite\r\n" +
                                          "[MachineGCode_Axes]\r\n" + good + "Axes=XYZ\r\n" +
                                          "[MachineGCode_Bauds]\r\n" + good + "Bauds=12345\r\n" +
                                          "[MachineGCode_Chauffe]\r\n" + good + "MiseEnTemperature=12,0\r\n" +
                                          "[MachineGCode_Fraction]\r\n" + good + "MiseEnTemperature=2.5\r\n" +
                                          "[MachineGCode_Longue]\r\n" + good + "MiseEnTemperature=301\r\n" +
                                          "[MachineGCode_Vide]\r\n" + good + "MiseEnTemperature=\r\n");
    const GcodeMachineList list = ReadGcodeMachines(settings);
    ASSERT_EQ(list.Machines.size(), 3u);  // the text feed is the second key: the first one wins
    EXPECT_EQ(list.Machines[0].Name, "Bonne");
    EXPECT_EQ(list.Machines[0].WarmUpSeconds, 2);  // a file from before the setting
    EXPECT_EQ(list.Machines[1].Name, "Texte");
    EXPECT_EQ(list.Machines[2].Name, "Chauffe");
    EXPECT_EQ(list.Machines[2].WarmUpSeconds, 12);
    ASSERT_EQ(list.Problems.size(), 6u);
    EXPECT_NE(list.Problems[0].find("SansCourse: CourseX"), std::string::npos);
    EXPECT_NE(list.Problems[1].find("Axes: "), std::string::npos);
    EXPECT_NE(list.Problems[2].find("Bauds: "), std::string::npos);
    for (size_t k = 3; k < 6; ++k)
        EXPECT_NE(list.Problems[k].find(": MiseEnTemperature is not 0 to 300 whole seconds"), std::string::npos)
            << list.Problems[k];
}

TEST(GcodeMachineTest, ValuesOutsideTheirRangeAreRefusedAndNothingIsWritten) {
    test::ProgramFolder folder;
    const SettingsFile settings = folder.Settings();
    test::WriteBytes(settings.Path(), "[Machine]\r\nType=Plenzor_v1.2\r\n");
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
    };
    for (const auto& c : cases) {
        GcodeMachine m;
        m.Name = "M";
        EXPECT_TRUE(CheckGcodeMachine(m).empty());
        c.change(m);
        EXPECT_FALSE(CheckGcodeMachine(m).empty()) << c.what;
        EXPECT_FALSE(WriteGcodeMachine(settings, m)) << c.what;
    }
    EXPECT_EQ(test::ReadBytes(settings.Path()), "[Machine]\r\nType=Plenzor_v1.2\r\n");
}

} // namespace
} // namespace plz
