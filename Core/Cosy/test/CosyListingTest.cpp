/*
 * Tests what the sequencer manager tells others about its lists: the listings it fills in, the
 * changes it reports and the names its selectors give. A listing travels as a ListSignal to the
 * manager and comes back with its lines, while the reports go to a recorder installed in the
 * change agent's service slot. Taking the recorded calls also empties the recorder, so each check
 * sees just what happened since the one before. The factory test at the end needs neither a block
 * nor a manager.
 */
#include "Cosy.h"
#include "CosyFactory.h"
#include "CosyTestSupport.h"
#include "ListSignal.h"
#include "SequencerChangeAgent.h"

#include <algorithm>

namespace
{
// Stands in for the program's change agent: it records what the manager tells it ("change 7",
// "read 7": the controller's id). Any thread calls it.
class ChangeRecorder : public SequencerChangeAgent
{
public:
    bool createAgent() override { return false; }
    void destroyAgent() override {}
    void reportChange(int32_t controller) override { add("change " + std::to_string(controller)); }
    void subscribe(int32_t controller) override { add("read " + std::to_string(controller)); }
    Strings Take()
    {
        // Reading and emptying happen under one lock, so a call added meanwhile lands either in
        // this result or in the next, never in both or in neither.
        std::lock_guard<std::mutex> guard(mutex);
        Strings taken;
        taken.swap(calls);
        return taken;
    }

private:
    void add(const std::string& call)
    {
        std::lock_guard<std::mutex> guard(mutex);
        calls.push_back(call);
    }
    std::mutex mutex;
    Strings calls;
};

class CosyListingTest : public CosyCoreTest
{
protected:
    // The lines of the listing job (listing number 5, or 6 for every name) answered by the manager.
    Strings Listing(int32_t listingId, const std::string& argument)
    {
        // Stays empty when no answer comes. That differs from a listing without lists, which still
        // has its heading "COSY".
        Strings lines;
        RunInBlock(block, [&] {
            auto* list = new ListSignal();
            list->addJob(Cosy::getManagerPid(), listingId, argument);
            list->nextJob();
            OSUtil::Send(list, Cosy::getManagerPid());
            if (SignalHandle<ListSignal> answer = ReceiveSignal<ListSignal>(WAIT_UNTIL_BOUND_MS))
                for (uint32_t index = 0; index < answer->lineCount(); ++index)
                    lines.push_back(answer->line(index));
        });
        return lines;
    }

    ChangeRecorder agent;
    // Declared after the recorder it points to, and therefore destroyed before it.
    ServiceSlot<SequencerChangeAgent>::ScopedInstall installed{&agent};
};

TEST_F(CosyListingTest, TheListingsShowTheUserListsTheirDescriptionsAndEveryName)
{
    EXPECT_EQ((Strings{"COSY"}), Listing(5, ""));
    for (const char* line : {"COSY:NEW 3,1,'my list'", "COSY:NEW 10", "COSY:IPAR 10,'~FORCE:REPLY \"RA\",0'",
                             "COSY:IPAR 3,'~FORCE:REPLY \"RA\",0'"})
        EXPECT_EQ(0u, Ask(line).find("RA 00000")) << line;
    // Sent as from inside the firmware, unlike the lines above. The list gets a negative number,
    // which listing 5 leaves out and listing 6 shows.
    EXPECT_EQ(0u, Ask("COSY:NEW -404", false).find("RA 00000"));
    // Names sort as text, not as numbers: "10" comes before "3" because '1' is less than '3'. An
    // empty line separates the two lists.
    EXPECT_EQ((Strings{"COSY:10", "COSY:IPAR 10,'~FORCE:REPLY \"RA\",0'", "", "COSY:3",
                       "COSY:IPAR 3,'~FORCE:REPLY \"RA\",0'"}),
              Listing(5, ""))
        << "user lists in string order, built-in ones left out";
    // List 10 was made without a description and has no row here.
    EXPECT_EQ((Strings{"COSY:DESCRIPTION", "3,\"my list\""}), Listing(5, "DESCRIPTION"));
    EXPECT_EQ((Strings{"COSY:3", "COSY:IPAR 3,'~FORCE:REPLY \"RA\",0'"}), Listing(5, "3"));
    // The '-' sorts before the digits, so -404 leads in this listing.
    EXPECT_EQ((Strings{"COSY:*", "-404", "10", "3"}), Listing(6, "*"));
    EXPECT_EQ("RA 00000 ~COSY:MAP \"-404/-404;10/10;3/3;\"", Ask("~COSY:MAP?"));
}

TEST_F(CosyListingTest, AListingSubscribesItsReaderAndEveryChangeIsReportedAReplacementTwice)
{
    (void)Listing(5, "");
    EXPECT_EQ((Strings{"read 0"}), agent.Take());
    // The rows build on each other and must keep their order. The second NEW 3 meets an existing
    // list and is reported twice, IPAR 4 names a list that was never made and reports nothing, and
    // DEL 3 needs the list the earlier rows left.
    const struct
    {
        const char* line;
        Strings reported;
    } changes[] = {
        {"COSY:NEW 3", {"change 0"}},
        {"COSY:IPAR 3,'~FORCE:REPLY \"RA\",0'", {"change 0"}},
        {"COSY:NEW 3", {"change 0", "change 0"}},
        {"COSY:IPAR 4,'~FORCE:REPLY \"RA\",0'", {}},
        {"COSY:DEL 3", {"change 0"}},
        {"COSY:DEL", {}},
        {"COSY:STAT?", {}},
    };
    for (const auto& change : changes)
    {
        (void)Ask(change.line);
        EXPECT_EQ(change.reported, agent.Take()) << change.line;
    }
}

TEST_F(CosyListingTest, SelectorsNameListsAndABlockWithoutManagerGetsThePresetAnswer)
{
    std::string unset, set, outside;
    RunInBlock(block, [&] {
        unset = Cosy::getListSelector("-2");
        Cosy::setListSelector("-2", "5");
        set = Cosy::getListSelector("-2");
    });
    // Called from the test's own thread, outside the sequencer's block, so the selector set above
    // has no effect on the answer.
    outside = Cosy::getListSelector("-2");
    EXPECT_EQ("-2", unset);
    EXPECT_EQ("5", set);
    EXPECT_EQ("MORVANE", outside) << "the test's block has no sequencer";
}
}  // namespace

// The factory knows every element kind of the sequencer, one line each between its title and its end.
TEST(CosyFactoryTest, TheDumpListsAllThirtyFourKinds)
{
    CosyFactory factory;
    std::string dump;
    factory.dump(dump);
    EXPECT_EQ(0u, dump.rfind("CosyFactory (34)\n", 0)) << dump;
    const std::string end = "-- end of CosyFactory --\n";
    // The sizes are unsigned: with a dump shorter than its end line, the subtraction below would
    // wrap around.
    ASSERT_GE(dump.size(), end.size());
    EXPECT_EQ(end, dump.substr(dump.size() - end.size()));
    // 34 kinds, one title and one end line make 36 line ends.
    EXPECT_EQ(36, std::count(dump.begin(), dump.end(), '\n'));
    EXPECT_EQ(0, factory.registerAll()) << "every kind is there already";
}
