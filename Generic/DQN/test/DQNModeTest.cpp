/*
 * Checks how DQNMode derives the current mode from four inputs: the table chosen at construction,
 * the configuration, the remote flag and the reported device. The first test runs a table of input
 * rows through fresh objects, while others change one object step by step to show that a later
 * input overrules an earlier one or gives way again. The last test asks which names and models
 * each table accepts.
 */
#include "DQNMode.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
struct ModeCase
{
    const char* what;
    bool fullTable;
    // 0 selects GPIO and 1 selects QTN, which shows in the result only if neither a remote client
    // nor a device overrules it.
    uint8_t configured;
    bool remote;
    bool present;
    const char* model;
    uint8_t moduleClass;
    // The module's class must reach this value for the cluster valve to count: 2 against 2 gives
    // ClusterValve, 2 against 3 gives Unknown. The test device is accepted even with 0 against 9.
    uint8_t requiredClass;
    const char* name;
    // Not unique to a mode: Remote shares 1 with GPIO, and Test shares 0 with Unknown, so the name
    // is compared as well.
    int32_t code;
    // Follows the presence of a device, not its recognition, so it is true for an unknown model
    // too.
    bool device;
    bool qtnLines;
};

// The current mode and device for each combination of configuration, remote flag and device report.
TEST(DQNModeTest, TheCurrentModeFollowsDeviceRemoteAndConfigurationInThatOrder)
{
    const ModeCase cases[] = {
        {"configured GPIO", true, 0, false, false, "", 0, 0, "GPIO", 1, false, false},
        {"configured QTN", true, 1, false, false, "", 0, 0, "QTN", 2, false, true},
        {"remote over QTN", true, 1, true, false, "", 0, 0, "Remote", 1, false, false},
        {"remote over GPIO", true, 0, true, false, "", 0, 0, "Remote", 1, false, false},
        {"device over remote", true, 1, true, true, "P5102K", 2, 0, "LeakExtension", 4, true, true},
        {"cluster valve of a high enough class", true, 1, false, true, "P5101K", 2, 2, "ClusterValve", 3, true, false},
        {"cluster valve of too low a class", true, 1, false, true, "P5101K", 2, 3, "Unknown", 0, true, false},
        {"test device whatever the classes", true, 1, false, true, "P5147K", 0, 9, "Test", 0, true, false},
        {"unknown model", true, 1, false, true, "P9999K", 2, 0, "Unknown", 0, true, false},
        {"short table knows no device", false, 0, false, true, "P5147K", 2, 0, "Unknown", 0, true, false},
    };
    for (const ModeCase& c : cases)
    {
        // The EXPECT checks carry on after a failure; the trace tells which row it came from.
        SCOPED_TRACE(c.what);
        DQNMode mode(c.fullTable);
        mode.setClass(c.moduleClass);
        mode.setConfiguration(c.configured);
        mode.setRemote(c.remote);
        mode.setDevice(c.present, c.model, c.requiredClass);
        EXPECT_EQ(c.name, mode.currentName());
        EXPECT_EQ(c.code, mode.hardwareCode());
        EXPECT_EQ(c.device, mode.isDeviceMode());
        EXPECT_EQ(c.qtnLines, mode.qtnLinesAvailable());
    }
}

TEST(DQNModeTest, AFreshStateIsQtnWithTheFullTableAndGpioWithout)
{
    EXPECT_EQ("QTN", DQNMode(true).currentName());
    EXPECT_EQ("GPIO", DQNMode(false).currentName());
}

TEST(DQNModeTest, TheConfigurationRulesAgainOnceTheRemoteClientsAreGone)
{
    DQNMode mode(true);
    // Differs from the QTN a fresh full table starts with, so the GPIO at the end proves that the
    // configuration survived the remote phase.
    mode.setConfiguration(0);
    mode.setRemote(true);
    EXPECT_EQ("Remote", mode.currentName());
    mode.setRemote(false);
    EXPECT_EQ("GPIO", mode.currentName());
}

TEST(DQNModeTest, TheAccessPairsAndDeviceFlagsFollowTheMode)
{
    DQNMode mode(true);
    // Nothing is set yet, so this is QTN mode: the voltage side has both rights and the GPIO side
    // neither.
    EXPECT_FALSE(mode.gpioAccess().localControl);
    EXPECT_FALSE(mode.gpioAccess().remoteEnabled);
    EXPECT_TRUE(mode.voltageAccess().localControl);
    EXPECT_TRUE(mode.voltageAccess().remoteEnabled);
    mode.setConfiguration(0);
    EXPECT_TRUE(mode.gpioAccess().localControl);
    mode.setRemote(true);
    EXPECT_FALSE(mode.gpioAccess().localControl);
    EXPECT_TRUE(mode.gpioAccess().remoteEnabled);
    EXPECT_FALSE(mode.supplies24V());
    // Class 2 meets the required 1, so the cluster valve takes over although the remote flag is
    // still set; that is why remoteEnabled drops to false below.
    mode.setClass(2);
    mode.setDevice(true, "P5101K", 1);
    EXPECT_FALSE(mode.gpioAccess().remoteEnabled);
    EXPECT_FALSE(mode.voltageAccess().localControl);
    EXPECT_TRUE(mode.supplies24V());
    EXPECT_TRUE(mode.noOvercurrentErrors());
    EXPECT_FALSE(mode.isTestDevice());
    // Replaces the cluster valve reported before. The test device has hardware code 0 like an
    // unknown one, yet must not be taken for one.
    mode.setDevice(true, "P5147K", 0);
    EXPECT_TRUE(mode.isTestDevice());
    EXPECT_FALSE(mode.isUnknownDevice());
}

TEST(DQNModeTest, RequirementsAndKnownModelsDependOnTheTable)
{
    struct Case
    {
        const char* text;
        bool fullValid;
        bool shortValid;
        bool fullKnown;
    };
    // Requirements are mode names and models are part numbers: ClusterValve is valid only as a
    // requirement, P5101K is known only as a model.
    const Case cases[] = {
        {"GPIO", true, true, false},          {"QTN", true, true, false},
        {"Remote", true, true, false},        {"Device", false, false, false},
        {"Unknown", false, false, false},     {"ClusterValve", true, false, false},
        {"LeakExtension", true, false, false}, {"P5101K", false, false, true},
        {"", false, false, false},
    };
    DQNMode full(true);
    DQNMode part(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.fullValid, full.isValidRequirement(c.text));
        EXPECT_EQ(c.shortValid, part.isValidRequirement(c.text));
        EXPECT_EQ(c.fullKnown, full.isKnownModel(c.text));
        // Needs no column of its own, since the short table knows none of these texts as a model.
        EXPECT_FALSE(part.isKnownModel(c.text));
    }
}
}  // namespace
