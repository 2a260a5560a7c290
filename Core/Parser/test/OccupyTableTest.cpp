#include "CmdTable.h"
#include "EventSignal.h"
#include "OccupyTable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
std::vector<int32_t>& events()
{
    static std::vector<int32_t> parameters;
    return parameters;
}

// Records the parameter of every occupation event while it lives.
class EventRecorder
{
public:
    EventRecorder()
    {
        events().clear();
        EventSignal::setSendEventHandlers(
            [](int32_t type, int32_t number, int32_t parameter, int32_t target, int32_t mode, bool exclude) -> uint8_t {
                EXPECT_EQ('V', type);
                EXPECT_EQ(171, number);
                EXPECT_EQ(0, target);
                EXPECT_EQ(0, mode);
                EXPECT_FALSE(exclude);
                events().push_back(parameter);
                return 1;
            },
            nullptr);
    }
    ~EventRecorder() { EventSignal::setSendEventHandlers(nullptr, nullptr); }
};

std::unique_ptr<CmdTableEntry> entryOf(const char* syntax, const char* mnemonic, int32_t owner = 1)
{
    auto entry = std::make_unique<CmdTableEntry>();
    entry->syntaxText = syntax;
    entry->mnemonic = mnemonic;
    entry->combinations.emplace_back();
    entry->ownerPid = owner;
    return entry;
}

TEST(OccupyTableTest, NewTable)
{
    OccupyTable table;
    EXPECT_EQ(0u, table.occupiedMask(0));
    EXPECT_EQ(24, table.classCount());
    EXPECT_EQ("Class None", table.getCurrentClass()->getName());
}

TEST(OccupyTableTest, OccupyAndReleaseAreAllOrNothingAndReported)
{
    EventRecorder recorder;
    OccupyTable table;
    auto query = entryOf("Q?", "Q?");
    ASSERT_TRUE(table.registerCommand(0x1, query.get()));

    EXPECT_TRUE(table.occupy(0x5, 7));
    EXPECT_EQ(0x5u, table.occupiedMask(7));
    EXPECT_EQ(7, query->occupant);
    EXPECT_FALSE(table.occupy(0x4, 9));
    EXPECT_EQ(0x5u, table.occupiedMask(0));
    EXPECT_EQ(std::vector<int32_t>{0x5}, events());

    EXPECT_FALSE(table.release(0x1, 9));
    EXPECT_EQ(7, query->occupant);
    EXPECT_TRUE(table.release(0x6, 7));
    EXPECT_EQ(0x1u, table.occupiedMask(0));
    EXPECT_EQ((std::vector<int32_t>{0x5, 0x1}), events());

    table.releaseHolder(9);  // holds nothing: no event
    EXPECT_EQ(2u, events().size());
    table.releaseHolder(7);
    EXPECT_EQ(0, query->occupant);
    EXPECT_EQ((std::vector<int32_t>{0x5, 0x1, 0x0}), events());

    EXPECT_TRUE(table.occupy(0, 3));  // no class selected: no change, still reported
    EXPECT_EQ(4u, events().size());
}

TEST(OccupyTableTest, ByNameWithoutEvents)
{
    EventRecorder recorder;
    OccupyTable table;
    EXPECT_TRUE(table.occupyByName("Query", 7));
    EXPECT_FALSE(table.occupyByName("Query", 9));
    EXPECT_FALSE(table.occupyByName("Query", 0));
    EXPECT_FALSE(table.occupyByName("query", 7));
    EXPECT_FALSE(table.releaseByName("Query", 9));
    EXPECT_TRUE(table.releaseByName("Query", 7));
    EXPECT_TRUE(events().empty());
}

TEST(OccupyTableTest, RegistrationOutsideTheClassesAndTheSummary)
{
    OccupyTable table;
    CmdTable commands;
    auto twoBits = entryOf("TWO <in:int>", "TWO");
    auto none = entryOf("NONE", "NONE");
    auto boot = entryOf("BOOT", "BOOT", 2);
    EXPECT_FALSE(table.registerCommand(0x3, twoBits.get()));
    EXPECT_TRUE(table.registerCommand(0x0, none.get()));
    EXPECT_TRUE(table.registerCommand(0x200, boot.get()));
    EXPECT_TRUE(table.addInstructionName("Boot", "OTHER"));
    EXPECT_FALSE(table.addInstructionName("Boot", "boot"));
    EXPECT_FALSE(table.addInstructionName("NoClass", "X"));
    EXPECT_EQ(0, twoBits->occupant);
    CmdTableEntry* twoBitsEntry = twoBits.get();
    CmdTableEntry* noneEntry = none.get();
    ASSERT_TRUE(commands.add(twoBits));
    ASSERT_TRUE(commands.add(none));
    ASSERT_TRUE(commands.add(boot));

    EXPECT_TRUE(table.occupy(0xFFFFFFFF, 5));
    EXPECT_EQ(0, noneEntry->occupant);  // "Class None" is in no mask
    EXPECT_EQ(0, twoBitsEntry->occupant);

    table.buildSummary(commands);
    const std::vector<std::string>& lines = table.getListingLines();
    ASSERT_EQ(2u + 3u + 3u + 24u, lines.size());
    EXPECT_EQ("0x00000000 - NONE", lines[0]);
    EXPECT_EQ("0x00000200 - BOOT", lines[1]);
    EXPECT_EQ("instructions without occupy-class:", lines[2]);
    EXPECT_EQ(std::string(41, '-'), lines[3]);
    EXPECT_EQ("TWO <in:int>", lines[4]);
    EXPECT_EQ("Occupy Classes:", lines[5]);
    EXPECT_EQ("class-id     class-name", lines[6]);
    EXPECT_EQ("0x00000000:  Class None", lines[8]);
    EXPECT_EQ("0x00400000:  Tags", lines.back());

    table.removeOwner(2);
    ASSERT_TRUE(table.findClassById(0x200));
    EXPECT_TRUE(table.getCurrentClass()->getEntries().empty());
    EXPECT_EQ(std::vector<std::string>{"OTHER"}, table.getCurrentClass()->getPendingNames());
}
}  // namespace
