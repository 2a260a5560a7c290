/*
 * Calls the signal methods of the IF, REPT, RUN and CALL elements directly on fresh elements that
 * belong to no list and have not been executed. A table pairs each element and signal with the
 * state text and error expected afterwards. Because no list runs, the test sees only what the
 * signal itself changes, not the abort that a later step would make of it.
 */
#include "ChildListSignals.h"
#include "IfElmt.h"
#include "ReptElmt.h"
#include "RunElmt.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

// The reactions of the control-flow elements to the signals that reach them outside the state they
// wait in: they either change nothing or leave the element for its next step to abort the list.
namespace
{
// The factory gives each row an element of its own, so no state passes from one row to the next.
struct Reaction
{
    const char* what;
    std::function<std::unique_ptr<ListElement>()> make;
    std::function<void(ListElement&)> arrive;
    const char* state;
    int32_t error;
};

std::unique_ptr<ListElement> makeIf() { return std::make_unique<IfElmt>(); }
std::unique_ptr<ListElement> makeRept() { return std::make_unique<ReptElmt>(); }
std::unique_ptr<ListElement> makeRun() { return std::make_unique<RunElmt>(); }
std::unique_ptr<ListElement> makeCall() { return std::make_unique<CallElmt>(); }

void childReply(ListElement& element, int32_t result)
{
    // The names and stamps are only fillers; the result decides, with 0 for a started child and
    // any other code for a refused one. The cast is unchecked, so only elements from makeRun or
    // makeCall may be passed in.
    RunChildSignal reply("6", "5", 0, 0);
    reply.setResult(result);
    static_cast<RunElmt&>(element).childReply(reply);
}

TEST(CosyElementReactionTest, SignalsOutsideTheAwaitedStateChangeNothingOrLeadToTheAbort)
{
    // RUN moves on at a successful reply, while CALL stays as it was, since it has the child's end
    // to wait for. A refusal puts both into BAD_ACK with the error still 0; only the IF sets an
    // error at once.
    const Reaction reactions[] = {
        {"a check answer to a ready IF", makeIf, [](ListElement& e) { e.checkSync(true); }, "EXECUTING / ERROR", 1},
        {"a check answer to a ready REPT", makeRept, [](ListElement& e) { e.checkSync(true); }, "READY / IDLE", 0},
        {"a started child to RUN", makeRun, [](ListElement& e) { childReply(e, 0); }, "EXECUTING / REPLY_NOERROR", 0},
        {"a refused child to RUN", makeRun, [](ListElement& e) { childReply(e, 901); }, "EXECUTING / BAD_ACK", 0},
        {"a started child to CALL", makeCall, [](ListElement& e) { childReply(e, 0); }, "READY / IDLE", 0},
        {"a refused child to CALL", makeCall, [](ListElement& e) { childReply(e, 904); }, "EXECUTING / BAD_ACK", 0},
        {"a sync to a ready CALL", makeCall, [](ListElement& e) { e.syncAvailable(true, 70000); }, "READY / IDLE", 0},
        {"a halted child to a ready CALL", makeCall,
         [](ListElement& e) { static_cast<RunElmt&>(e).childFinalized("", 1); }, "READY / IDLE", 0},
    };
    for (const Reaction& each : reactions)
    {
        std::unique_ptr<ListElement> element = each.make();
        each.arrive(*element);
        EXPECT_EQ(each.state, element->stateText()) << each.what;
        EXPECT_EQ(each.error, element->getError()) << each.what;
    }
}
}  // namespace
