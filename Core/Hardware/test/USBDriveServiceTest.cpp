/*
 * Runs the USB drive code against test doubles of its surroundings: a manager's drive events are
 * read back as the triggers and event texts that a controller block collected, and the two drive
 * commands are called by token through their captured registration rows. The command tests share a
 * fixture that registers the commands and gives each test its own file system root.
 */
#include "ControllerBlock.h"
#include "EventController.h"
#include "FileSystem.h"
#include "FileSystemTestRoot.h"
#include "TestParsedCommand.h"
#include "USBDeviceManager.h"
#include "USBDriveService.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The drive events of the module's manager reach the event controllers of group 1, the member block's
// among them: its triggers and its events.
TEST(USBDeviceManagerTest, TheDriveEventsRaiseTheirTriggersAndAFailedAccessItsEventToGroupOne)
{
    ControllerBlock core("USBManagerCore");
    core.runPhases(EventController::PHASE_PREPARE);
    // Membership is registered before the manager sends anything, so the block is in the group
    // when the first event goes out.
    EventController::registerGroupMember(core.id(), USBDeviceManager::GROUP);
    core.run([&] {
        EventController::registerGroupSender(core.id(), USBDeviceManager::GROUP);
        USBDeviceManager manager;
        manager.DriveArrived(0, 0);
        manager.Poll();
        manager.DriveRemoved();
        manager.AccessFailed();
    });
    // Four calls yield three triggers and a single event text.
    EXPECT_EQ((std::vector<int32_t>{336, 337, 338}), core.takeTriggers());
    EXPECT_EQ(std::vector<std::string>{"V10190,0"}, core.events().Take(1));
}

class USBDriveCommandsTest : public ::testing::Test
{
protected:
    // EXPECT, since a fatal ASSERT cannot be used in a constructor.
    USBDriveCommandsTest() { EXPECT_TRUE(CapturedRows::Register(&USBDriveService::registerCommands)); }

    FileSystemTestRoot root;
};

TEST_F(USBDriveCommandsTest, TheCommandsAreRegisteredForTheParserItself)
{
    // Fatal, because the lines below index rows 0 and 1.
    ASSERT_EQ(2u, CapturedRows::rows.size());
    EXPECT_STREQ("ACT:USB? <out:Int_0_2>", CapturedRows::rows[0].syntax);
    EXPECT_EQ(15200, CapturedRows::rows[0].token);
    EXPECT_EQ(0x1u, CapturedRows::rows[0].occupyClassMask);
    EXPECT_STREQ("USB:FRMT", CapturedRows::rows[1].syntax);
    EXPECT_EQ(15201, CapturedRows::rows[1].token);
    EXPECT_EQ(0x4000u, CapturedRows::rows[1].occupyClassMask);
    // The owner is the text "NULL", not a null pointer.
    for (const CommandRegistrar::Row& row : CapturedRows::rows)
        EXPECT_STREQ("NULL", row.ownerProcessName);
}

// The drive is mounted while its folder exists; emptying it takes every file and folder, and an empty
// drive is emptied all the same.
TEST_F(USBDriveCommandsTest, TheStateFollowsTheDriveAndFormattingEmptiesIt)
{
    FileSystem::mkdirShared(FileSystem::USB, "SORBEL/DIAG");
    FILE* file = FileSystem::fopen(FileSystem::USB, "SORBEL/DIAG/dump.txt", "w");
    ASSERT_NE(nullptr, file);
    EXPECT_TRUE(FileSystem::fclose(file));
    const TestCommand mounted = CapturedRows::Run(15200, {});
    EXPECT_EQ(1, mounted.ack);
    EXPECT_EQ("1", mounted.outputs.at(0));
    EXPECT_EQ(1, CapturedRows::Run(15201, {}).ack);
    EXPECT_FALSE(FileSystem::exists(FileSystem::USB, "SORBEL/DIAG/dump.txt"));
    // The format alone turns the state from 1 to 0.
    EXPECT_EQ("0", CapturedRows::Run(15200, {}).outputs.at(0));
    EXPECT_EQ(1, CapturedRows::Run(15201, {}).ack);
}
}  // namespace
