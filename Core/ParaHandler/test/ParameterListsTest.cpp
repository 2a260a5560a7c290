#include "ModifyInfoEventAgent.h"
#include "ParameterHandlerSignals.h"
#include "ParameterHandlerTestSupport.h"

namespace
{
using Strings = std::vector<std::string>;

constexpr int32_t CONTROLLER = 0x1234;
constexpr int32_t OTHER_CONTROLLER = 0x99;

class ParameterListsTest : public ParameterHandlerFixture
{
protected:
    // A list job of the listing id for the controller, handed to the handler as the list unit would.
    void List(int32_t listingId)
    {
        auto* list = new ListSignal();
        list->setCuId(CONTROLLER);
        list->addJob(handler->GetPid(), listingId, "");
        (void)list->nextJob();
        const size_t before = listUnit->Count("ListSignal");
        RunInBlock(block, [&] { OSUtil::SendAs(list, handler->GetPid(), listUnit->GetPid()); });
        EXPECT_TRUE(WaitUntil([&] { return listUnit->Count("ListSignal") > before; }));
    }
    Strings Events()
    {
        Strings modifyEvents;
        for (const std::string& each : outputs.Events())
            if (each.rfind("V20", 0) == 0 && each.find("@4660") != std::string::npos)
                modifyEvents.push_back(each);
        return modifyEvents;
    }
};

TEST_F(ParameterListsTest, HomeAndSysListTheirParametersAndUnknownIdsSayUnknown)
{
    List(1);
    List(3);
    List(9);
    EXPECT_EQ((Strings{"HOME", "~TESTPAR1 3", "~TESTTT 1", "SYS", "~TESTSYS 5", "UNKNOWN"}), ListLines());
}

// A controller that reads a list is registered for every kind; each kind then brings it one event
// until it reads that kind's list again. The first HOME change also raises the modified flag (200).
TEST_F(ParameterListsTest, AReaderGetsOneEventPerKindOfChangeUntilItReadsAgain)
{
    List(1);
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1 7", OTHER_CONTROLLER));
    EXPECT_EQ("RA 00000 ~TESTPAR1 8", Ask("~TESTPAR1 8", OTHER_CONTROLLER));
    EXPECT_EQ("RA 00000 ~TESTSYS 6", Ask("~TESTSYS 6", OTHER_CONTROLLER));
    EXPECT_EQ((Strings{"V200:0:0@4660", "V202:0:0@4660", "V201:0:0@4660"}), Events());
    List(1);
    EXPECT_EQ("RA 00000 ~TESTPAR1 9", Ask("~TESTPAR1 9", OTHER_CONTROLLER));
    EXPECT_EQ("RA 00000 ~TESTSYS 7", Ask("~TESTSYS 7", OTHER_CONTROLLER));
    EXPECT_EQ((Strings{"V200:0:0@4660", "V202:0:0@4660", "V201:0:0@4660", "V202:0:0@4660"}), Events());
    List(3);
    EXPECT_EQ("RA 00000 ~TESTSYS 8", Ask("~TESTSYS 8", OTHER_CONTROLLER));
    EXPECT_EQ((Strings{"V200:0:0@4660", "V202:0:0@4660", "V201:0:0@4660", "V202:0:0@4660", "V201:0:0@4660"}), Events());
}

TEST_F(ParameterListsTest, TheModifyCounterCountsHostChangesAcrossRestarts)
{
    const auto counter = [&] {
        int32_t value = 0;
        RunInBlock(block, [&] { value = ModifyInfoEventAgent::getAgent().readCounter(); });
        return value;
    };
    const int32_t start = counter();
    EXPECT_EQ("RA 00000 ~TESTPAR1 7", Ask("~TESTPAR1 7", OTHER_CONTROLLER));
    EXPECT_EQ("RA 00000 ~TESTSYS 7", Ask("~TESTSYS 7", OTHER_CONTROLLER)) << "system changes are not counted";
    EXPECT_EQ(start + 1, counter());
    Restart();
    EXPECT_EQ("RA 00000 ~TESTPAR1 8", Ask("~TESTPAR1 8", OTHER_CONTROLLER));
    EXPECT_EQ(start + 2, counter());
}

TEST_F(ParameterListsTest, HiddenParametersAreNotListed)
{
    ToHandler(new ExcludeFromListingSig(20901));
    List(1);
    ToHandler(new AddToListingSig(20901));
    List(1);
    EXPECT_EQ((Strings{"HOME", "~TESTTT 1", "HOME", "~TESTPAR1 3", "~TESTTT 1"}), ListLines());
}
}  // namespace
