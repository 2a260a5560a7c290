#include "CosyFactory.h"
#include "CosyList.h"
#include "CosyTestSupport.h"
#include "CounterSignals.h"
#include "ListElement.h"
#include "ParserSignal.h"

namespace
{
// The reachable rows of the sync and counter elements' tables: from READY / IDLE, a series of
// arrivals ('x' a step, 'a' the awaited sync, '+' / '-' a check answer, 'd' the counter manager's
// answer) leads to a state, an error and the index the last step returned. The element stands at index
// 5 of a list that is not started, with 6 as its next.
struct Row
{
    const char* line;
    const char* arrivals;
    const char* state;
    int32_t error;
    int32_t index;  // of the last step; -1 when the last arrival is an answer
};

constexpr int32_t SELF = 5;
constexpr int32_t NEXT = 6;
constexpr int32_t ANSWER = -1;

const Row ROWS[] = {
    {"COSY:SYNC 5,401", "x", "WAITING / AWAITSYNC", 0, SELF},
    {"COSY:SYNC 5,401", "xx", "WAITING / AWAITSYNC", 0, SELF},
    {"COSY:SYNC 5,401", "xa", "EXECUTING / AVAILABLE", 0, ANSWER},
    {"COSY:SYNC 5,401", "xax", "READY / IDLE", 0, NEXT},
    {"COSY:SYNC 5,401", "a", "READY / IDLE", 0, ANSWER},  // no wait: nothing changes
    {"COSY:SYNC 5,401,0", "xax", "READY / IDLE", 0, NEXT},
    {"COSY:DCPO 5,500", "x", "WAITING / CHECKSYNC", 0, SELF},
    {"COSY:DCPO 5,500", "xx", "WAITING / CHECKSYNC", 0, SELF},
    {"COSY:DCPO 5,500", "x+x", "READY / IDLE", 0, NEXT},
    {"COSY:DCPO 5,500", "x-", "EXECUTING / IDLE", 0, ANSWER},
    {"COSY:DCPO 5,500", "x-x", "READY / IDLE", 0, 1},  // the list runs again from its first element
    {"COSY:DCPO 5,500", "+", "READY / IDLE", 0, ANSWER},
    {"COSY:SEND 5,100", "x", "READY / IDLE", 0, NEXT},
    {"COSY:CLR 5,100", "x", "READY / IDLE", 0, NEXT},
    {"COSY:EVNT 5,17", "x", "READY / IDLE", 0, NEXT},
    {"COSY:INC 5,12,0", "x", "READY / IDLE", 0, NEXT},
    {"COSY:INCP 5,12", "x", "READY / IDLE", 0, NEXT},
    {"COSY:DEC 5,12,0", "x", "WAITING / WAIT_DEC_COUNTER", 0, SELF},
    {"COSY:DEC 5,12,0", "xx", "WAITING / WAIT_DEC_COUNTER", 0, SELF},
    {"COSY:DEC 5,12,0", "xd", "EXECUTING / IDLE", 0, ANSWER},
    {"COSY:DEC 5,12,0", "xdx", "READY / IDLE", 0, NEXT},
    {"COSY:DEC 5,12,0", "d", "READY / IDLE", 0, ANSWER},
    {"COSY:DECP 5,12", "xx", "WAITING / WAIT_DEC_COUNTER", 0, SELF},
    {"COSY:DECP 5,12", "xdx", "READY / IDLE", 0, NEXT},
    {"COSY:DECP 5,12", "d", "EXECUTING / ERROR", 1, ANSWER},  // an answer nothing asked for
    {"COSY:DECP 5,12", "dx", "READY / IDLE", 1, NEXT},
    {"COSY:DECS 5,14", "x", "WAITING / AWAITSYNC", 0, SELF},
    {"COSY:DECS 5,14", "xd", "WAITING / AWAITSYNC", 0, ANSWER},  // the decrement alone ends nothing
    {"COSY:DECS 5,14", "xdx", "WAITING / AWAITSYNC", 0, SELF},
    {"COSY:DECS 5,14", "xax", "READY / IDLE", 0, NEXT},
    {"COSY:DECS 5,14", "a", "EXECUTING / ERROR", 1, ANSWER},
    {"COSY:DECS 5,14", "ax", "READY / IDLE", 1, NEXT},
    {"COSY:SYNP 5", "x", "WAITING / WAIT_DEC_COUNTER", 0, SELF},
    {"COSY:SYNP 5", "xx", "WAITING / WAIT_DEC_COUNTER", 0, SELF},
    {"COSY:SYNP 5", "xd", "EXECUTING / AWAITSYNC", 0, ANSWER},
    {"COSY:SYNP 5", "xdx", "WAITING / AWAITSYNC", 0, SELF},
    {"COSY:SYNP 5", "xdxax", "READY / IDLE", 0, NEXT},
    {"COSY:SYNP 5", "xa", "EXECUTING / ERROR", 1, ANSWER},  // the sync before the decrement's answer
    {"COSY:SYNP 5", "xdxd", "EXECUTING / ERROR", 1, ANSWER},
    {"COSY:SYNP 5", "xdxdx", "READY / IDLE", 1, 0},  // to the ERROR element
};

class CosySyncElementTableTest : public CosyCoreTest
{
protected:
    // The element of the line, read as the sequencer reads it.
    std::unique_ptr<ListElement> Element(const std::string& line)
    {
        OSUtil::Send(new ParserSignal(line), Parser::getPid());
        SignalHandle<ParserSignal> parsed = ReceiveSignal<ParserSignal>(WAIT_UNTIL_BOUND_MS);
        if (parsed == nullptr || parsed->getTotab(0) == nullptr)
            return nullptr;
        std::unique_ptr<ListElement> element = factory.create(*parsed->getTotab(0));
        if (element != nullptr)
        {
            element->setSelf(SELF);
            element->setNext(NEXT);
        }
        return element;
    }

    CosyFactory factory;
};

TEST_F(CosySyncElementTableTest, EachReachableRowLeadsToItsStateErrorAndStep)
{
    RunInBlock(block, [&] {
        CosyList list("5", "", 0, 0, nullptr);  // its waits go nowhere
        DecCounter answer(12, 0, 0);
        for (const Row& row : ROWS)
        {
            const std::string what = std::string(row.line) + " after \"" + row.arrivals + "\"";
            std::unique_ptr<ListElement> element = Element(row.line);
            ASSERT_NE(nullptr, element) << what;
            int32_t index = ANSWER;
            for (const char* arrival = row.arrivals; *arrival != '\0'; ++arrival)
            {
                index = ANSWER;
                switch (*arrival)
                {
                case 'x': index = element->execute(list); break;
                case 'a': element->syncAvailable(true, 0); break;
                case '+': element->checkSync(true); break;
                case '-': element->checkSync(false); break;
                default: element->counterDecremented(answer); break;
                }
            }
            EXPECT_EQ(row.state, element->stateText()) << what;
            EXPECT_EQ(row.error, element->getError()) << what;
            EXPECT_EQ(row.index, index) << what;
        }
    });
}
}  // namespace
