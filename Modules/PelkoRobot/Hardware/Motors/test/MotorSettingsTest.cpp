/*
 * Checks the registry entries behind the Y and Z settings: their keys and defaults, that setting a
 * value changes the motor at once, and that it is still there after a restart. Values go through
 * the motors' setters into the registry and are read back as one record, first from the cell that
 * wrote them and then from a second cell. The group has to be reloaded between the two cells, and
 * the entries are reset at the end.
 */
#include "MotorTestSupport.h"

#include "CARegEntry.h"
#include "CARegistry.h"
#include "RegistryEntries.h"
#include "RegistryFiles.h"

namespace
{
struct Settings
{
    int32_t ySpeed;
    int32_t yCurrent;
    int32_t zSpeed;
    int32_t zCurrent;
    int32_t zCurrentHome;
    int32_t zCurrentLeaveHome;

    bool operator==(const Settings&) const = default;
};

// The six values are read in one block on the cell's host side and handed out as a copy.
Settings settingsOf(MotorCell& cell)
{
    Settings settings{};
    cell.InHost([&] {
        settings = {cell.y->getSpeedSetting(),       cell.y->getCurrentSetting(),
                    cell.z->getSpeedSetting(),       cell.z->getCurrentSetting(),
                    cell.z->getCurrentHomeSetting(), cell.z->getCurrentLeaveHomeSetting()};
    });
    return settings;
}
}  // namespace

TEST(MotorSettingsTest, TheEntriesOfGroupRobotAndTheirDefaults)
{
    struct Case
    {
        CARegEntry& entry;
        const char* key;
    };
    using namespace RegistryEntries;
    // Theta has a single entry for its chosen drive, while Y and Z have one for each value.
    const Case cases[] = {{ROBOT_Y_Speed, "Y-Speed"},         {ROBOT_Y_SpeedInit, "Y-SpeedInit"},
                          {ROBOT_Y_Accel, "Y-Accel"},         {ROBOT_Y_Current, "Y-Current"},
                          {ROBOT_Z_Speed, "Z-Speed"},         {ROBOT_Z_SpeedInit, "Z-SpeedInit"},
                          {ROBOT_Z_Accel, "Z-Accel"},         {ROBOT_Z_Current, "Z-Current"},
                          {ROBOT_Z_CurrentHome, "Z-CurrentHome"}, {ROBOT_Z_CurrentLeaveHome, "Z-CurrentLeaveHome"},
                          {ROBOT_ThetaDriveParams, "ThetaDriveParams"}};
    for (const Case& each : cases)
    {
        EXPECT_EQ(each.entry.GetGroup(), "ROBOT");
        EXPECT_EQ(each.entry.GetKey(), each.key);
    }
    MotorCell cell(false);
    // The speeds' double defaults read as whole mm/s.
    EXPECT_EQ(settingsOf(cell), (Settings{500, 2500, 100, 2000, 500, 3000}));
}

TEST(MotorSettingsTest, SpeedAndCurrentSettingsApplyAtOnceAndPersistAcrossARestart)
{
    RegistryFiles files;
    std::string core;
    {
        MotorCell cell(false);
        // Kept for later, as the reload and the final reset need the name after this cell is gone.
        cell.Run([&] { core = CARegistry::CallerCoreName(); });
        cell.InHost([&] {
            cell.y->setSpeedSetting(300);
            cell.y->setCurrentSetting(1800);
            cell.z->setSpeedSetting(50);
            cell.z->setCurrentSetting(1200);
            cell.z->setCurrentHomeSetting(400);
            cell.z->setCurrentLeaveHomeSetting(2800);
        });
        // 300 mm/s times 1.6384 counts per um is 491.52 and becomes 492; Z's 50 gives 81.92 and so
        // 82.
        EXPECT_EQ(cell.y->getMotorDefaultParams().Speed, 492.0);
        EXPECT_EQ(cell.y->getCurrent(), 1800);
        EXPECT_EQ(cell.z->getMotorDefaultParams().Speed, 82.0);
        EXPECT_EQ(cell.z->getCurrent(), 1200);
        EXPECT_EQ(settingsOf(cell), (Settings{300, 1800, 50, 1200, 400, 2800}));
    }
    // Makes the second cell depend on what was written out rather than on values still in memory.
    // It has to come before that cell is built, since the motors take their settings at
    // construction.
    files.ReloadAfterWrites(core, "ROBOT");
    MotorCell restarted(false);
    EXPECT_EQ(settingsOf(restarted), (Settings{300, 1800, 50, 1200, 400, 2800}));
    EXPECT_EQ(restarted.y->getMotorDefaultParams().Speed, 492.0);
    EXPECT_EQ(restarted.y->getCurrent(), 1800);
    EXPECT_EQ(restarted.z->getMotorDefaultParams().Speed, 82.0);
    EXPECT_EQ(restarted.z->getCurrent(), 1200);
    // The initialisation speed and the acceleration were not touched.
    EXPECT_EQ(restarted.y->getMotorDefaultParams().SpeedInit, 164.0);
    // Puts the group back to its defaults for this core, or the test of the defaults could find
    // 300 instead of 500. The EXPECT checks above do not leave the test, so this also runs after
    // one of them fails.
    for (CARegEntry* entry : CARegistry::Instance().GroupEntries("ROBOT"))
        entry->SetForCore(entry->GetDefault(), core);
}
