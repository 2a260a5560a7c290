// The purge pump, the real process, driven through the event controller's rules: host commands, the
// hardware's replies (given by the test with the error fields it chooses), the selection valve's answer to
// a switch request and a remote partner's requests.
#include "PumpBlock.h"

#include "RemoteTorvilanCommandSig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace
{
using Cmd = RemoteTorvilanCommandSig;
using Numbers = std::vector<int32_t>;

constexpr int32_t TOKEN_VOL = 22800;
constexpr int32_t TOKEN_AINI = 22801;
constexpr int32_t TOKEN_PPMP = 22804;
constexpr int32_t TOKEN_VOLB = 22807;
constexpr int32_t TOKEN_TILDE_VOL = 22817;
constexpr int32_t TOKEN_TILDE_EJCT = 22820;
constexpr uint8_t INIT = 0;
constexpr uint8_t EJECT = 2;
constexpr uint8_t PURGE = 4;
// The initialisation's message: steps 8000, no strokes, the stored flow.
const std::string INIT_MESSAGE = "0 8000 0 3000";

bool Has(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

bool Fired(const PumpBlock& block, int32_t trigger)
{
    const Numbers handled = block.core.controller().getTriggers();
    return std::find(handled.begin(), handled.end(), trigger) != handled.end();
}

// The pump switched on: "PPMP 1", the initialisation's reply without errors.
void SwitchOn(PumpBlock& block)
{
    const size_t sent = block.hardware.Lines().size();
    ASSERT_EQ(0, block.core.command(TOKEN_PPMP, {1}).replyCode);
    ASSERT_TRUE(block.hardware.WaitFor(sent + 1));
    block.Reply(INIT, 8000, 0, 3000);
    ASSERT_TRUE(WaitUntil([&] { return block.Rank() == 1; }));
}

// The partner holds the pump.
void LockRemotely(PumpBlock& block)
{
    block.Remote(Cmd::LOCK);
    ASSERT_TRUE(block.remote.Next({"0 LOCK PMP OK"}));
    ASSERT_EQ(4, block.Rank());
}

// The pump's state events, in the order the pump passed through its states.
std::vector<std::string> StateEvents(PumpBlock& block)
{
    std::vector<std::string> states;
    for (const std::string& event : block.core.hostEvents())
        if (event.rfind("S 2302", 0) == 0)
            states.push_back(event.substr(2, 5));
    return states;
}

TEST(PurgePumpRulesTest, EachStateOfThePumpIsReportedWithItsStateEvent)
{
    PumpBlock block;
    SwitchOn(block);
    EXPECT_EQ(1, block.core.commandTo(block.Pid(), TOKEN_VOL, {1}).ack);
    ASSERT_TRUE(block.hardware.WaitFor(2));
    block.Reply(PURGE, 8000, 2, 3000);
    ASSERT_TRUE(WaitUntil([&] { return block.Rank() == 1; }));
    ASSERT_EQ(0, block.core.command(TOKEN_PPMP, {0}).replyCode);
    ASSERT_TRUE(WaitUntil([&] { return block.Rank() == 0; }));
    LockRemotely(block);
    block.Remote(Cmd::UNLOCK);
    ASSERT_TRUE(block.remote.Next({"0 UNLOCK PMP OK"}));
    ASSERT_TRUE(WaitUntil([&] { return block.Rank() == 0; }));
    // Off, initialising, on, busy with the purge, on, off, locked, off.
    EXPECT_EQ((std::vector<std::string>{"23020", "23021", "23022", "23023", "23022", "23020", "23024", "23020"}),
              StateEvents(block));
}

TEST(PurgePumpRulesTest, AFailedInitialisationDropsThePurgeThatWaitedForIt)
{
    PumpBlock block;
    ASSERT_EQ(0, block.core.command(TOKEN_AINI, {1}).replyCode);
    // Off with automatic initialisation: the purge waits for an initialisation.
    const SystemStmBlock::Reply accepted = block.core.commandTo(block.Pid(), TOKEN_VOL, {1}, 0, 7);
    EXPECT_EQ(1, accepted.ack);
    ASSERT_TRUE(block.hardware.WaitFor(1));
    EXPECT_EQ(2, block.Rank());
    block.Reply(INIT, 8000, 0, 3000, 5, 0);
    ASSERT_TRUE(block.core.waitForCompletions(1));
    EXPECT_EQ(Numbers{7}, block.core.completions());
    EXPECT_TRUE(Has(block.core.hostEvents(), "E 23026 0")) << ::testing::PrintToString(block.core.hostEvents());
    EXPECT_TRUE(WaitUntil([&] { return Fired(block, 543); }));
    EXPECT_EQ(0, block.Rank());

    // The next "PPMP 1" initialises and switches on; nothing is purged.
    SwitchOn(block);
    EXPECT_EQ((std::vector<std::string>{INIT_MESSAGE, INIT_MESSAGE}), block.hardware.Lines());
    EXPECT_FALSE(Fired(block, 541));
}

TEST(PurgePumpRulesTest, APurgeWhoseValveSwitchFailsIsRefusedAndCompletesItsSync)
{
    const struct
    {
        bool fail;
        int32_t replyCode;
        int32_t rank;
    } cases[] = {{true, 23030, 0}, {false, 0, 3}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.fail ? "failed" : "switched");
        PumpBlock block;
        SwitchOn(block);
        block.failSwitch = c.fail;
        // 1 ml at 3 ml/min, selector A to channel 1, selector B kept.
        const SystemStmBlock::Reply reply = block.core.commandTo(block.Pid(), TOKEN_VOLB, {1, 3, 1, -1}, 0, 9);
        EXPECT_EQ(c.replyCode, reply.replyCode);
        EXPECT_EQ(std::vector<std::string>{"switch 2 0"}, block.ssv.Lines());
        EXPECT_EQ(c.rank, block.Rank());
        if (c.fail)
        {
            ASSERT_TRUE(block.core.waitForCompletions(1));
            EXPECT_TRUE(WaitUntil([&] { return Fired(block, 543); }));
            EXPECT_EQ(1u, block.hardware.Lines().size());
            continue;
        }
        ASSERT_TRUE(block.hardware.WaitFor(2));
        EXPECT_EQ("4 8000 2 3000", block.hardware.Lines().back());
        EXPECT_TRUE(block.core.completions().empty());
        block.Reply(PURGE, 8000, 2, 3000);
        ASSERT_TRUE(block.core.waitForCompletions(1));
        EXPECT_EQ(Numbers{9}, block.core.completions());
        ASSERT_TRUE(block.ssv.WaitFor(2));
        EXPECT_EQ("resend", block.ssv.Lines().back());
    }
}

TEST(PurgePumpRulesTest, AMoveBeyondItsErrorLimitsRaisesError23027WithTheFieldAndSwitchesThePumpOff)
{
    const struct
    {
        const char* name;
        int32_t token;
        Numbers arguments;
        uint8_t command;
        int32_t steps;
        int32_t strokes;
        int32_t drawError;
        int32_t ejectError;
        std::vector<std::string> errors;  // none: the pump stays on
    } cases[] = {
        {"eject, draw error", TOKEN_TILDE_EJCT, {100}, EJECT, 1600, 0, 41, 0, {"E 23027 0"}},
        {"eject, eject error", TOKEN_TILDE_EJCT, {100}, EJECT, 1600, 0, 0, 801, {"E 23027 1"}},
        {"eject at its limits", TOKEN_TILDE_EJCT, {100}, EJECT, 1600, 0, 40, 800, {}},
        {"purge, draw error", TOKEN_TILDE_VOL, {2, 500}, PURGE, 8000, 2, 41, 0, {"E 23027 0"}},
        {"purge, eject error", TOKEN_TILDE_VOL, {2, 500}, PURGE, 8000, 2, 0, 801, {"E 23027 1"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PumpBlock block;
        SwitchOn(block);
        EXPECT_EQ(1, block.core.commandTo(block.Pid(), c.token, c.arguments).ack);
        ASSERT_TRUE(block.hardware.WaitFor(2));
        EXPECT_EQ(std::to_string(c.command) + " " + std::to_string(c.steps) + " " + std::to_string(c.strokes) + " 3000",
                  block.hardware.Lines().back());
        block.Reply(c.command, c.steps, c.strokes, 3000, c.drawError, c.ejectError);
        ASSERT_TRUE(WaitUntil([&] { return Fired(block, c.errors.empty() ? 540 : 543); }));
        std::vector<std::string> errors;
        for (const std::string& event : block.core.hostEvents())
            if (event.rfind("E 23027", 0) == 0)
                errors.push_back(event);
        EXPECT_EQ(c.errors, errors);
        EXPECT_EQ(c.errors.empty() ? 1 : 0, block.Rank());
    }
}

TEST(PurgePumpRulesTest, ARemoteRequestAnsweredWithoutTheHardwareLeavesThePumpFreeForTheNextRequest)
{
    const struct
    {
        const char* name;
        int32_t blockTrigger;  // 0: none
        uint16_t volume;
        uint16_t flow;
        const char* reply;
    } cases[] = {
        {"leak", 107, 500, 1000, "0 PURGE_VOL PMP ERR_LEAK"},
        {"fan", 240, 500, 1000, "0 PURGE_VOL PMP ERR_FAN"},
        {"shutdown", 80, 500, 1000, "0 PURGE_VOL PMP ERR_SHUTDOWN"},
        {"flow no multiple of 500", 0, 500, 1100, "0 PURGE_VOL PMP ERR_INVALID_DATA"},
        {"no volume", 0, 0, 1000, "0 PURGE_VOL PMP ERR_INVALID_DATA"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        PumpBlock block;
        LockRemotely(block);
        if (c.blockTrigger != 0)
            block.core.fire(c.blockTrigger);
        block.Remote(Cmd::PURGE_VOL, c.volume, 0, c.flow);
        ASSERT_TRUE(block.remote.Next({c.reply}));
        // The request's busy condition goes with its refusal, after the reply has gone out.
        EXPECT_TRUE(WaitUntil([&] { return !block.core.condition(311); }));
        EXPECT_TRUE(WaitUntil([&] {
            return block.core.state("PurgePumpRemoteAllowedRequestMachine") == "PurgePumpRemoteAllowedRequestIdle";
        }));
        EXPECT_TRUE(block.hardware.Lines().empty());
        // The partner lets go and takes the pump again.
        block.Remote(Cmd::UNLOCK);
        ASSERT_TRUE(block.remote.Next({"0 UNLOCK PMP OK"}));
        LockRemotely(block);
    }
}

TEST(PurgePumpRulesTest, ARemotePurgeRunsAloneAndEndsTheMoveWithItsReply)
{
    PumpBlock block;
    LockRemotely(block);
    block.Remote(Cmd::PURGE_VOL, 1000, 0, 2000);
    ASSERT_TRUE(block.hardware.WaitFor(1));
    EXPECT_EQ("4 8000 2 2000", block.hardware.Lines().back());
    EXPECT_TRUE(WaitUntil([&] { return block.core.condition(311); }));
    // A second request while the first runs is refused; the first keeps its place.
    block.Remote(Cmd::PURGE_TIME, 0, 10, 1000);
    ASSERT_TRUE(block.remote.Next({"0 PURGE_TIME PMP ERR_BUSY"}));
    // An abort meanwhile stops the move and ends with its reply.
    block.AbortEnd();
    ASSERT_TRUE(block.hardware.WaitFor(2));
    EXPECT_EQ("6", block.hardware.Lines().back());
    EXPECT_TRUE(block.aborts.Lines().empty());
    block.Reply(PURGE, 8000, 2, 2000);
    ASSERT_TRUE(block.remote.Next({"0 PURGE_VOL PMP OK"}));
    ASSERT_TRUE(block.aborts.WaitFor(1));
    EXPECT_TRUE(WaitUntil([&] { return !block.core.condition(311); }));

    // The next purge's reply ends its move too: a later abort has nothing to stop.
    block.Remote(Cmd::PURGE_VOL, 500, 0, 4000);
    ASSERT_TRUE(block.hardware.WaitFor(3));
    block.Reply(PURGE, 8000, 1, 4000, 0, 801);
    ASSERT_TRUE(block.remote.Next({"0 PURGE_VOL PMP PMP_EJECT_ERROR"}));
    block.AbortEnd();
    ASSERT_TRUE(block.aborts.WaitFor(2));
    EXPECT_EQ(3u, block.hardware.Lines().size());
}
TEST(PurgePumpRulesTest, ARemoteLockWaitsForTheHostsMoveAndIsRefusedWhileTheControllerReservesThePump)
{
    PumpBlock block;
    SwitchOn(block);
    EXPECT_EQ(1, block.core.commandTo(block.Pid(), TOKEN_VOL, {1}).ack);
    ASSERT_TRUE(block.hardware.WaitFor(2));
    // The host's purge runs: the lock waits for its reply.
    block.Remote(Cmd::LOCK);
    ASSERT_TRUE(WaitUntil([&] { return block.core.condition(304); }));
    EXPECT_EQ(3, block.Rank());
    EXPECT_TRUE(block.remote.Fresh().empty());
    block.Reply(PURGE, 8000, 2, 3000);
    ASSERT_TRUE(block.remote.Next({"0 LOCK PMP OK"}));
    EXPECT_EQ(4, block.Rank());
    block.Remote(Cmd::UNLOCK);
    ASSERT_TRUE(block.remote.Next({"0 UNLOCK PMP OK"}));

    // The controller reserves the pump: the partners hear of it, and a lock is refused at once.
    block.core.fire(576);
    ASSERT_TRUE(block.remote.Next({"0 EV_LOCK PMP locked"}));
    block.Remote(Cmd::LOCK);
    ASSERT_TRUE(block.remote.Next({"0 LOCK PMP ERR_LOCKED"}));
    block.core.fire(575);
    ASSERT_TRUE(block.remote.Next({"0 EV_LOCK PMP free"}));
    LockRemotely(block);
}

TEST(PurgePumpRulesTest, ARemoteInitialisationAnswersWithTheInitialisationsResult)
{
    const struct
    {
        int32_t drawError;
        const char* reply;
    } cases[] = {{0, "0 INIT PMP OK"}, {3, "0 INIT PMP PMP_INIT_ERROR"}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.reply);
        PumpBlock block;
        LockRemotely(block);
        block.Remote(Cmd::INIT);
        ASSERT_TRUE(block.hardware.WaitFor(1));
        EXPECT_EQ(INIT_MESSAGE, block.hardware.Lines().back());
        EXPECT_TRUE(WaitUntil([&] { return block.core.condition(311); }));
        block.Reply(INIT, 8000, 0, 3000, c.drawError, 0);
        ASSERT_TRUE(block.remote.Next({c.reply}));
        EXPECT_TRUE(WaitUntil([&] { return !block.core.condition(311); }));
        // The partner's errors are its own: the host sees none.
        for (const std::string& event : block.core.hostEvents())
            EXPECT_NE(0u, event.rfind("E 23026", 0)) << event;
    }
}
}  // namespace
