#include "BedControlCell.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// The bed control's drawers: presence debounced over the polls, locks held by named requesters, the
// release timed after the last unlock, and a drawer pulled out while locked.
namespace
{
// A drawer's presence follows its fourth set reading since it was last out, and its fourth clear reading
// since it was last in; a reading that agrees with the state counts for nothing. Each change sends the
// three presence digits (drawer 1 the hundreds).
TEST(BedControlTest, PresenceChangesAtTheFourthReadingForTheOtherState)
{
    BedControlCell bed;
    const struct
    {
        const char* name;
        const char* readings;  // 1 in, 0 out, one per poll
        const char* present;   // the presence after each
        std::vector<std::string> events;
    } cases[] = {
        {"four in", "1111", "0001", {"V29700,100"}},
        {"three in, one out, one in", "11101", "00001", {"V29700,100"}},
        {"in, then three out, one in, one out", "111100010", "000111110", {"V29700,100", "V29700,0"}},
        {"in, then four out", "11110000", "00011110", {"V29700,100", "V29700,0"}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        std::string present;
        for (const char* reading = each.readings; *reading != '\0'; ++reading)
        {
            bed.SetDrawer(1, *reading == '1');
            bed.Poll();
            present += bed.Present(1) ? '1' : '0';
        }
        EXPECT_EQ(each.present, present);
        EXPECT_EQ(each.events, bed.Events());
        // Each case leaves the drawer out with no reading counted.
        bed.SetDrawer(1, true);
        bed.Poll(4);
        bed.SetDrawer(1, false);
        bed.Poll(4);
        ASSERT_FALSE(bed.Present(1));
        (void)bed.Events();
    }
}

// Locks of named holders: the first holder opens the drawer's solenoid, a second one adds nothing; the
// release is timed from the last unlock (2000 ms, 100 ms when forced), and a lock taken while that time
// runs keeps the solenoid engaged.
TEST(BedControlTest, TwoHoldersDriveTheSolenoidOnceAndTheReleaseWaitsForTheLastUnlock)
{
    BedControlCell bed;
    bed.SetDrawer(2, true);
    bed.Poll(4);
    ASSERT_TRUE(bed.Present(2));
    // Drawer 2's solenoid is valve 1.
    EXPECT_EQ(0, bed.Lock("Beta", 2, true));
    EXPECT_EQ(0, bed.Lock("Alpha", 2, true));
    EXPECT_EQ(2, bed.Holders(2));
    EXPECT_EQ((std::vector<std::string>{"1 open"}), bed.Switches(1));

    const size_t timersBefore = bed.ReleaseTimers().size();
    EXPECT_EQ(0, bed.Lock("Alpha", 2, false));
    EXPECT_EQ(timersBefore, bed.ReleaseTimers().size()) << "released while Beta holds it";
    EXPECT_EQ(0, bed.Lock("Beta", 2, false));
    EXPECT_EQ(0, bed.Holders(2));
    const std::vector<ManualTimers::Timer> afterUnlock = bed.ReleaseTimers();
    ASSERT_EQ(timersBefore + 1, afterUnlock.size());
    EXPECT_EQ(2000u, afterUnlock.back().timeMs);

    // A lock inside the 2000 ms: the expiry releases nothing. The forced unlock kills nothing pending
    // any more and releases 100 ms later.
    EXPECT_EQ(0, bed.Lock("Gamma", 2, true));
    bed.Expire(afterUnlock.back());
    EXPECT_EQ(0, bed.Lock(bed.device.getName(), 2, false));
    const std::vector<ManualTimers::Timer> afterForced = bed.ReleaseTimers();
    ASSERT_EQ(timersBefore + 2, afterForced.size());
    EXPECT_EQ(100u, afterForced.back().timeMs);
    bed.Expire(afterForced.back());
    // A lock after the release opens again; the switches come in order, so no release came between.
    EXPECT_EQ(0, bed.Lock("Delta", 2, true));
    EXPECT_EQ((std::vector<std::string>{"1 open", "1 open", "1 close", "1 open"}), bed.Switches(4));
    EXPECT_EQ(0, bed.Lock(bed.device.getName(), 2, false));
}

// Jobs on drawers that cannot be locked: outside 1..3, or out.
TEST(BedControlTest, LockJobsRefuseDrawersOutOfRangeOrOut)
{
    BedControlCell bed;
    const struct
    {
        int32_t drawer;
        bool lock;
        int32_t reply;
    } cases[] = {
        {0, true, ActionBedControl::RE_DRAWER_INVALID_POS},
        {4, true, ActionBedControl::RE_DRAWER_INVALID_POS},
        {1, true, ActionBedControl::RE_DRAWER_NOT_PRESENT},
        {0, false, DeviceBedControl::RE_INVALID_DRAWER},
        {4, false, DeviceBedControl::RE_INVALID_DRAWER},
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.reply, bed.Lock("Alpha", each.drawer, each.lock)) << each.drawer << (each.lock ? " lock" : " unlock");
    EXPECT_EQ(0, bed.Holders(1));
    EXPECT_TRUE(bed.Switches(0).empty());
}

// A drawer pulled out while held: at the poll that sees it out, its holders go, the error 29799 names
// it and its solenoid is released at once.
TEST(BedControlTest, ADrawerRemovedWhileLockedLosesItsHoldersWithAnErrorAndIsReleased)
{
    BedControlCell bed;
    bed.SetDrawer(3, true);
    bed.Poll(4);
    EXPECT_EQ(0, bed.Lock("Alpha", 3, true));
    EXPECT_EQ((std::vector<std::string>{"2 open"}), bed.Switches(1));
    (void)bed.Events();
    bed.SetDrawer(3, false);
    bed.Poll(3);
    EXPECT_EQ(1, bed.Holders(3));
    bed.Poll();
    EXPECT_FALSE(bed.Present(3));
    EXPECT_EQ(0, bed.Holders(3));
    EXPECT_EQ((std::vector<std::string>{"2 open", "2 close"}), bed.Switches(2));
    // The presence digits of the poll go first.
    EXPECT_EQ((std::vector<std::string>{"V29700,0", "E29799,3"}), bed.Events());
}
}  // namespace
