#include "CmdTableEntry.h"
#include "OccupyEntry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
using Strings = std::vector<std::string>;

CmdTableEntry EntryOf(const std::string& mnemonic, int32_t owner)
{
    CmdTableEntry entry;
    entry.mnemonic = mnemonic;
    entry.ownerPid = owner;
    return entry;
}

TEST(OccupyEntryTest, AnEntryIsListedOnceAndANameOnlyWithoutAnEntryOfThatMnemonic)
{
    CmdTableEntry other = EntryOf("OTHR", 7);
    OccupyEntry occupyClass("Others", 0x2);
    EXPECT_TRUE(occupyClass.addEntry(&other));
    EXPECT_FALSE(occupyClass.addEntry(&other));
    EXPECT_EQ(1u, occupyClass.getEntries().size());
    EXPECT_FALSE(occupyClass.addName("othr"));
    EXPECT_FALSE(occupyClass.addName("OTHR"));
    EXPECT_TRUE(occupyClass.addName("OTH"));
    EXPECT_TRUE(occupyClass.addName("NEXT"));
    EXPECT_TRUE(occupyClass.addName("NEXT"));
    EXPECT_EQ((Strings{"OTH", "NEXT", "NEXT"}), occupyClass.getPendingNames());
}

TEST(OccupyEntryTest, OccupyingAndReleasingCarryTheOccupierToEveryEntry)
{
    CmdTableEntry first = EntryOf("AAAA", 7);
    CmdTableEntry second = EntryOf("BBBB", 8);
    OccupyEntry occupyClass("Query", 0x1);
    occupyClass.addEntry(&first);
    occupyClass.addEntry(&second);
    EXPECT_TRUE(occupyClass.hasBit(0x3));
    EXPECT_FALSE(occupyClass.hasBit(0x2));
    // A free class is there for every unit.
    for (int32_t unit : {0, 1, 42})
        EXPECT_TRUE(occupyClass.isAvailableFor(unit)) << unit;
    occupyClass.occupy(42);
    EXPECT_TRUE(occupyClass.isOccupied());
    EXPECT_TRUE(occupyClass.isAvailableFor(42));
    EXPECT_FALSE(occupyClass.isAvailableFor(1));
    EXPECT_EQ(42, first.occupant);
    EXPECT_EQ(42, second.occupant);
    occupyClass.setEntriesOccupier(5);
    EXPECT_EQ(42, occupyClass.getOccupier());
    EXPECT_EQ(5, second.occupant);
    occupyClass.release();
    EXPECT_FALSE(occupyClass.isOccupied());
    EXPECT_EQ(0, first.occupant);
    // A release of a free class leaves it free and clears the entries' fields.
    first.occupant = 9;
    occupyClass.release();
    EXPECT_FALSE(occupyClass.isOccupied());
    EXPECT_EQ(0, first.occupant);
}

TEST(OccupyEntryTest, RemovingAProcessesEntriesKeepsTheOrderOfTheOthersAndCopiesShareTheEntries)
{
    CmdTableEntry a = EntryOf("AAAA", 7);
    CmdTableEntry b = EntryOf("BBBB", 8);
    CmdTableEntry c = EntryOf("CCCC", 7);
    CmdTableEntry d = EntryOf("DDDD", 9);
    OccupyEntry occupyClass("Starts", 0x800);
    for (CmdTableEntry* entry : {&a, &b, &c, &d})
        occupyClass.addEntry(entry);
    occupyClass.removeEntriesOf(3);  // owns none
    EXPECT_EQ((std::vector<CmdTableEntry*>{&a, &b, &c, &d}), occupyClass.getEntries());
    occupyClass.removeEntriesOf(7);
    EXPECT_EQ((std::vector<CmdTableEntry*>{&b, &d}), occupyClass.getEntries());
    const OccupyEntry copy(occupyClass);
    EXPECT_EQ("Starts", copy.getName());
    EXPECT_EQ(0x800u, copy.getBit());
    EXPECT_EQ(occupyClass.getEntries(), copy.getEntries());
    const OccupyEntry empty;
    EXPECT_EQ("", empty.getName());
    EXPECT_EQ(0u, empty.getBit());
    EXPECT_FALSE(empty.isOccupied());
}
}  // namespace
