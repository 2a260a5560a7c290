#include "ControllerBlock.h"
#include "EventSignal.h"
#include "AbortSignal.h"
#include "CoreConfiguration.h"
#include "DiagKinds.h"
#include "DiagTestReceiver.h"
#include "FixedPoint.h"
#include "ManualTimers.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ParElemKinds.h"
#include "QTNLine.h"
#include "QTNPin.h"
#include "SignalHandle.h"
#include "TotabSignal.h"
#include "QTNDriver.h"
#include "QTNSignals.h"
#include "QTNProcess.h"
#include "QTNTestPeer.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
// The line process of a block with the simulated driver, started phase by phase; the router and the
// run timer are stand-ins, the pins' timers are manual.
class QTNProcessBlockTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The controller has handled every trigger sent before the core's configuration goes (a block
        // that has run its DEINIT phases has no controller left to ask).
        if (!ended)
            (void)core.takeTriggers();
        core.run([&] {
            delete process;
            configuration.reset();
        });
    }

    // The "REMO" lines after the time stamp: "pin, reason, highLow".
    std::vector<std::string> Entries()
    {
        return diag->entries("REMO");
    }

    // Sends the command to the process and answers "reply/ack" and its first output.
    std::string Command(int32_t token, const std::vector<ParElem*>& arguments, int32_t* output = nullptr)
    {
        return CommandTo(core, process, token, arguments, output);
    }
    // Sends the command to the line process target of block and answers as Command does.
    static std::string CommandTo(ControllerBlock& block, QTNProcess* target, int32_t token,
                                 const std::vector<ParElem*>& arguments, int32_t* output = nullptr)
    {
        std::string result = "no answer";
        block.run([&] {
            auto* command = new TotabSignal(token);
            std::unique_ptr<ParElem> head;
            ParElem* last = nullptr;
            for (ParElem* element : arguments)
            {
                if (last == nullptr)
                    head.reset(element);
                else
                    last->setNext(std::unique_ptr<ParElem>(element));
                last = element;
            }
            command->setArgList(std::move(head));
            OSUtil::Send(command, target->GetPid());
            SignalHandle<TotabSignal> answer = ReceiveSignal<TotabSignal>(5000);
            if (answer == nullptr)
                return;
            result = std::to_string(answer->getReplyCode()) + "/" + std::to_string(answer->getAck());
            if (output != nullptr)
                *output = answer->getInt(0, 0);
        });
        return result;
    }
    static ParElem* Int(int32_t value) { return new ParElemInt(value, ParElem::DIR_INOUT, false, 1, false); }
    static ParElem* OutInt()
    {
        auto* element = new ParElemInt(0, ParElem::DIR_OUT, false, 1, false);
        element->setGiven(false);
        return element;
    }

    bool ended = false;  // the block has run its DEINIT phases
    ManualTimers timers;
    QTNTestPeer router{"QTNProcessTestRouter"};
    QTNTestPeer runTimer{"QTNProcessTestRunTimer"};
    std::unique_ptr<CoreConfiguration> configuration;
    QTNProcess* process = nullptr;
    // The block's diagnosis process, before the line process makes its buffer.
    std::unique_ptr<DiagTestReceiver> diag;
    ControllerBlock core{"QTNProcessTestCore", [&](InitSignal& init) {
                             diag = std::make_unique<DiagTestReceiver>(OSUtil::GetCurrentBlock());
                             configuration = std::make_unique<CoreConfiguration>("QTNProcessTestCore");
                             configuration->SetType(4);
                             init.setPid("AnaChannelRouter", router.pid());
                             init.setPid("RunTimer", runTimer.pid());
                             QTNDriver::setHardwareNext(false);
                             process = new QTNProcess();
                             process->Start();
                         }};
};

// Until INIT phase 6 the line words wait; then the first reaches all seven pins and the next only the
// pin whose line changed: the ready line, which phase 5 pulled for the module's internal reason.
TEST_F(QTNProcessBlockTest, TheLineWordsAreTakenFromPhaseSixTheFirstForEveryPinThenTheChangedOnes)
{
    core.runPhases(5);
    EXPECT_TRUE(Entries().empty());
    const DiagTestReceiver::BufferRegistration remo = diag->registration("REMO");
    EXPECT_EQ("%d, %d, %d, %d", remo.format);
    EXPECT_EQ(DIAG_RAM, remo.kind);
    EXPECT_EQ(50, remo.lines);
    EXPECT_EQ("time, pin, reason, highLow, ticks", remo.header);
    core.runPhase(6);
    ASSERT_TRUE(WaitUntil([&] { return Entries().size() >= 8; }));
    const std::vector<std::string> lines = Entries();
    ASSERT_EQ(8u, lines.size());
    const char* const expected[] = {"7, 1, 1", "4, 3, 1", "9, 3, 1", "2, 3, 1",
                                    "8, 3, 1", "3, 3, 1", "5, 3, 1", "7, 3, 0"};
    for (size_t index = 0; index < lines.size(); ++index)
        EXPECT_NE(std::string::npos, lines[index].find(expected[index])) << index << ": " << lines[index];
    // The ready line's report of its internal reason in phase 5, and again when the words show it high
    // (the report stops) and then low.
    EXPECT_EQ((std::vector<int32_t>{6, 6}), router.take(2));
}
// Line words keep coming from the bus while the block ends: once DEINIT phase 5 has freed the block's
// diagnostic buffer, a change on every line (pulses and static lines) is still taken, and logged nowhere.
TEST_F(QTNProcessBlockTest, LineWordsAfterTheBufferWentInTheEndOfTheBlockAreTakenAndNotLogged)
{
    core.runPhases(6);
    ASSERT_TRUE(WaitUntil([&] { return Entries().size() >= 8; }));
    for (int32_t phase = 1; phase <= 5; ++phase)
        core.runDeInit(phase);
    ended = true;
    for (uint16_t word : {0x00, 0x7F, 0x00})
        core.run([&] { OSUtil::Send(new QTNInterruptSignal(word), process->GetPid()); });
    // The process takes its signals in order: the answer to a command behind the words comes once it has
    // taken them.
    EXPECT_NE("no answer", Command(11503, {}));
}

// The parameters as the parameter handler distributes them, the line commands' refusals and the ready
// wait with its trigger before it starts.
TEST_F(QTNProcessBlockTest, TheParametersSetThePulseLengthAndThePeakSyncsAndTheReadyWaitRaisesItsTrigger)
{
    core.runPhases(6);
    const struct
    {
        int32_t configuration;
        int32_t lowSync;
    } peaks[] = {{1, 43000}, {2, 43002}, {3, 43004}, {4, 43006}};
    const QTNLine* peak = static_cast<const QTNLine*>(process->pinByNumber(5));
    for (const auto& each : peaks)
    {
        SCOPED_TRACE(each.configuration);
        EXPECT_EQ("0/1", Command(11504, {Int(each.configuration)}));
        EXPECT_EQ(each.lowSync, peak->getLowSync());
        EXPECT_EQ(each.lowSync + 1, peak->getHighSync());
    }
    EXPECT_EQ("0/1", Command(11502, {new ParElemFixed(FixedPoint(0.25, 2), ParElem::DIR_INOUT, false, 1, false, 2)}));
    EXPECT_EQ(25, QTNPin::pulseLength());
    EXPECT_EQ("502/0", Command(11500, {Int(7), Int(50)}));
    EXPECT_EQ("502/0", Command(11501, {Int(2), Int(1)}));
    EXPECT_EQ("0/0", Command(11503, {})) << "the query is the parameter handler's";

    core.takeTriggers();
    EXPECT_EQ("0/1", Command(11507, {Int(30)}));
    EXPECT_EQ((std::vector<int32_t>{271}), core.takeTriggers());
    int32_t remaining = 0;
    EXPECT_EQ("0/1", Command(11509, {OutInt()}, &remaining));
    // The wait ticks on the real clock meanwhile.
    EXPECT_GT(remaining, 0);
    EXPECT_LE(remaining, 30);
    EXPECT_EQ("0/1", Command(11508, {}));
    // The pending trigger, once the wait has lasted 600 ms, and the done trigger of the cancelled wait.
    const std::vector<int32_t> ended = core.takeTriggers();
    ASSERT_FALSE(ended.empty());
    EXPECT_EQ(270, ended.back());
    for (int32_t trigger : ended)
        EXPECT_TRUE(trigger == 269 || trigger == 270) << trigger;
    QTNPin::setPulseLength(16);
}

// While an abort lasts, each of the six line waits only acknowledges: it starts no wait and the ready
// wait raises no trigger; after the abort's end the same instruction starts the wait.
TEST_F(QTNProcessBlockTest, WhileAnAbortLastsTheLineWaitsOnlyAcknowledge)
{
    core.runPhases(6);
    const struct
    {
        const char* name;
        int32_t token;
    } waits[] = {{"WRMR", 11507}, {"WRSD", 11510}, {"WRSP", 11513}, {"WRST", 11516}, {"WRSR", 11519}, {"WRPR", 11522}};
    // None of the waits' line conditions holds: the ready line is pulled, the others are high. The pins'
    // triggers of the first line word (the shutdown line's high, say) have come once all its entries are.
    ASSERT_TRUE(WaitUntil([&] { return Entries().size() >= 8; }));
    (void)core.takeTriggers();
    OSUtil::Send(new AbortBegin(), process->GetPid());
    for (const auto& wait : waits)
    {
        SCOPED_TRACE(wait.name);
        EXPECT_EQ("0/1", Command(wait.token, {Int(600)}));
        int32_t remaining = -1;
        EXPECT_EQ("0/1", Command(wait.token + 2, {OutInt()}, &remaining));
        EXPECT_EQ(0, remaining) << "started while aborting";
    }
    EXPECT_TRUE(core.takeTriggers().empty()) << "the ready wait's trigger while aborting";

    OSUtil::Send(new AbortEnd(), process->GetPid());
    for (const auto& wait : waits)
    {
        SCOPED_TRACE(wait.name);
        EXPECT_EQ("0/1", Command(wait.token, {Int(600)}));
        int32_t remaining = 0;
        EXPECT_EQ("0/1", Command(wait.token + 2, {OutInt()}, &remaining));
        EXPECT_GT(remaining, 0);
        EXPECT_EQ("0/1", Command(wait.token + 1, {}));
    }
    const std::vector<int32_t> triggers = core.takeTriggers();
    EXPECT_NE(triggers.end(), std::find(triggers.begin(), triggers.end(), 271)) << "the ready wait's trigger";
}

// A force of the ready line (events 31 and 32) in a block with the simulated driver applies to the first
// block's ready line as well; one sent to the first block stays there.
TEST_F(QTNProcessBlockTest, AForceOfTheReadyLineInASimulatedBlockReachesTheFirstBlock)
{
    core.runPhases(6);
    QTNProcess* second = nullptr;
    ControllerBlock secondCore{"QTNProcessTestSecondCore", [&](InitSignal& init) {
                                   init.setPid("AnaChannelRouter", router.pid());
                                   init.setPid("RunTimer", runTimer.pid());
                                   QTNDriver::setHardwareNext(false);
                                   second = new QTNProcess();
                                   second->Start();
                               }};
    secondCore.runPhases(6);
    ASSERT_EQ(process->GetPid(), QTNProcess::firstPid());
    // The forces each block's ready line holds, once both processes have handled what came before.
    auto forces = [&] {
        EXPECT_EQ("0/1", CommandTo(secondCore, second, 11509, {OutInt()}));
        EXPECT_EQ("0/1", Command(11509, {OutInt()}));
        auto force = [](QTNProcess* owner) {
            return static_cast<const QTNLine*>(owner->pinByNumber(7))->getState().getForce();
        };
        return std::vector<int32_t>{force(process), force(second)};
    };
    const struct
    {
        int32_t event;
        bool toSecond;
        std::vector<int32_t> forces;
    } steps[] = {
        {31, true, {1, 1}},
        {31, false, {2, 1}},
        {32, true, {1, 0}},
        {32, false, {0, 0}},
    };
    for (const auto& step : steps)
    {
        SCOPED_TRACE(std::to_string(step.event) + (step.toSecond ? " to the second block" : " to the first block"));
        OSUtil::Send(new EventSignal('V', step.event, 0, -1, false),
                     step.toSecond ? second->GetPid() : process->GetPid());
        EXPECT_EQ(step.forces, forces());
    }
    (void)secondCore.takeTriggers();
    secondCore.run([&] { delete second; });
}
}  // namespace
