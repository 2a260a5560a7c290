/*
 * Sends the Z-axis's commands as a client does and checks the immediate answer, the job started
 * from it and the triggers and events that job is wrapped with. TestLockMaker takes the place of
 * the maker of robot-locked actions: it records what is executed, and its gate can hold jobs back,
 * which lets a test tell an answer given at once from one that waits for the job. Tests wait until
 * the maker has no job alive before they go on, because a job still running would share the axis
 * with the next step.
 */
#include "ActionDeviceZAxis.h"
#include "ClientJobCount.h"
#include "CommandClient.h"
#include "DeviceZAxis.h"
#include "TestLockMaker.h"
#include "ZAxisTestHost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Z = DeviceZAxis;
constexpr int32_t INITIALIZED = Z::INITIALIZED;
constexpr int32_t INIT_NEEDED = Z::INIT_NEEDED;

// A command of the axis with its instruction text; the bottom-sensing commands also get their two
// output arguments, the bottom (mm) and whether it was found.
TotabSignal* Command(int32_t token, const std::vector<double>& decimals, const std::vector<int32_t>& ints)
{
    // The decimals come first in the argument list and the integers after them.
    TotabSignal* command = CommandWithNumbers(token, decimals, ints);
    command->setInstruction("command %d", token);
    if (token == Z::TOKEN_BOTTOM_SENSE || token == Z::TOKEN_BOTTOM_SENSE_FIXED)
    {
        auto bottom = std::make_unique<ParElemFixed>(0.0f, ParElem::DIR_OUT, false, 0, false, 3);
        // The found flag has to be linked before the next line moves bottom away.
        bottom->setNext(std::make_unique<ParElemInt>(0, ParElem::DIR_OUT, false, 0, false));
        // Appends behind the last input. With four decimals and one integer that is index 4, so
        // the bottom becomes argument 5 and the flag argument 6, where the answers are read. At
        // least one input must be given, or the index would be -1.
        command->getArgList()->nth(static_cast<int32_t>(decimals.size() + ints.size()) - 1)->setNext(std::move(bottom));
    }
    return command;
}

// Every drive move of the test motor comes back aborted, so the jobs fail quickly: a move's approach
// fails with RE_MOVE_FAILED, which the bottom sensing answers at its end.
TEST(ZAxisCommandTest, CommandsAnswerByTheAxisStateAndTheirArgumentsAndRunTheirJobsLocked)
{
    ZAxisTestHost& host = ZAxisTestHost::instance();
    CommandClient client(host.block.id());
    TestLockMaker maker;
    const int32_t device = host.process->GetPid();
    // The same height is judged differently by command: 6.0 mm is refused with 502 by TOKEN_POS
    // but accepted by TOKEN_Z, which homes instead. The lowest position, -163.5 mm, is still
    // allowed and -163.6 is not. Speed limits act on whole numbers: 100.4 and 1000.4 pass, 100.6
    // and 1000.5 are refused.
    const struct
    {
        const char* name;
        int32_t token;
        std::vector<double> decimals;
        std::vector<int32_t> ints;
        int32_t initState;
        bool operating;
        // The answer to the command, not always the job's result: a move answers 0 although its
        // job fails later, while the bottom sensing answers with its job's 1002.
        int32_t reply;
        // Whether a job was handed over at all; a refused command must not leave one behind.
        bool started;
        // The two triggers are compared only for started jobs, so refused rows simply carry 0. Off
        // has no done trigger, and only init has an abort trigger.
        int32_t doneTrigger;
        int32_t abortTrigger;
    } cases[] = {
        {"move before initialisation", Z::TOKEN_POS, {1.0}, {}, INIT_NEEDED, true, 29514, false, 0, 0},
        {"move with the motor off", Z::TOKEN_POS, {1.0}, {}, INITIALIZED, false, 29514, false, 0, 0},
        {"move above the working range", Z::TOKEN_POS, {6.0}, {}, INITIALIZED, true, 502, false, 0, 0},
        {"move below the working range", Z::TOKEN_POS, {-163.6}, {}, INITIALIZED, true, 502, false, 0, 0},
        {"move to the lowest position", Z::TOKEN_POS, {-163.5}, {}, INITIALIZED, true, 0, true, 555, 0},
        {"a move above the working range homes", Z::TOKEN_Z, {6.0, 10.0}, {1000}, INITIALIZED, true, 0, true, 555, 0},
        {"move with speed below the range", Z::TOKEN_Z, {-200.0, 10.0}, {1000}, INITIALIZED, true, 502, false, 0, 0},
        {"home before initialisation", Z::TOKEN_HOME, {}, {}, INIT_NEEDED, true, 29514, false, 0, 0},
        {"home with the motor off", Z::TOKEN_HOME, {}, {}, INITIALIZED, false, 0, true, 555, 0},
        {"reset in any state", Z::TOKEN_RESET, {}, {}, INIT_NEEDED, false, 0, true, 555, 0},
        {"off in any state", Z::TOKEN_OFF, {}, {}, INIT_NEEDED, false, 0, true, 0, 0},
        {"init in any state", Z::TOKEN_INIT, {}, {}, INITIALIZED, true, 0, true, 553, 551},
        {"bottom sense with the motor off",
         Z::TOKEN_BOTTOM_SENSE,
         {1.0, -10.0, 1.0, 10.0},
         {500},
         INITIALIZED,
         false,
         29514,
         false,
         0,
         0},
        {"bottom sense below the range",
         Z::TOKEN_BOTTOM_SENSE,
         {1.0, -170.0, 1.0, 10.0},
         {500},
         INITIALIZED,
         true,
         502,
         false,
         0,
         0},
        {"bottom sense above Z-Current",
         Z::TOKEN_BOTTOM_SENSE,
         {1.0, -10.0, 1.0, 10.0},
         {2001},
         INITIALIZED,
         true,
         502,
         false,
         0,
         0},
        {"bottom sense faster than the motor",
         Z::TOKEN_BOTTOM_SENSE,
         {1.0, -10.0, 1.0, 100.6},
         {500},
         INITIALIZED,
         true,
         502,
         false,
         0,
         0},
        {"bottom sense at the limits",
         Z::TOKEN_BOTTOM_SENSE,
         {1.0, -10.0, 1.0, 100.4},
         {2000},
         INITIALIZED,
         true,
         1002,
         true,
         555,
         0},
        {"fixed bottom sense above its current",
         Z::TOKEN_BOTTOM_SENSE_FIXED,
         {1.0, -10.0, 1.0, 10.0},
         {4001},
         INITIALIZED,
         true,
         502,
         false,
         0,
         0},
        {"fixed bottom sense above its speed",
         Z::TOKEN_BOTTOM_SENSE_FIXED,
         {1.0, -10.0, 1.0, 1000.5},
         {500},
         INITIALIZED,
         true,
         502,
         false,
         0,
         0},
        {"fixed bottom sense at its limits",
         Z::TOKEN_BOTTOM_SENSE_FIXED,
         {1.0, -10.0, 1.0, 1000.4},
         {4000},
         INITIALIZED,
         true,
         1002,
         true,
         555,
         0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        host.Place(4000, each.initState, each.operating, 0);
        // The maker's record grows over all rows, so a row is judged by what it adds.
        const size_t before = maker.Executed().size();
        client.Send(Command(each.token, each.decimals, each.ints), device);
        EXPECT_EQ(each.reply, client.reply);
        // A started job is not enough for an acknowledgement: the rows answering 1002 did run a
        // job and still expect 0.
        EXPECT_EQ(each.reply == 0 ? 1 : 0, client.ack);
        const std::vector<TestLockMaker::Made> made = maker.Executed();
        // Stops the test on a wrong count, because the code below takes the last record as this
        // row's job.
        ASSERT_EQ(before + (each.started ? 1 : 0), made.size());
        if (each.started)
        {
            const TestLockMaker::Made& wrapper = made.back();
            // The lock mask, the error trigger and the three events are the same for all commands;
            // only the done and abort triggers come from the table.
            EXPECT_EQ(1u, wrapper.mask);
            // The job is named after the instruction text that Command set, which ties the record
            // to this command.
            EXPECT_EQ("command " + std::to_string(each.token), wrapper.name);
            EXPECT_EQ(each.doneTrigger, wrapper.doneTrigger);
            EXPECT_EQ(551, wrapper.errorTrigger);
            EXPECT_EQ(each.abortTrigger, wrapper.abortTrigger);
            EXPECT_EQ(29541, wrapper.doneEvent);
            EXPECT_EQ(29539, wrapper.errorEvent);
            EXPECT_EQ(29540, wrapper.abortEvent);
        }
        // The next row places the axis anew, which must not happen under a job that is still
        // running.
        ASSERT_TRUE(WaitUntil([&] { return maker.Alive() == 0; }));
    }
}

TEST(ZAxisCommandTest, TheAnsweringCommandsAnswerWithTheJobsResults)
{
    ZAxisTestHost& host = ZAxisTestHost::instance();
    CommandClient client(host.block.id());
    TestLockMaker maker;
    // Positions are answered in whole millimetres, cut towards zero: 4999 um gives 4.0 and -1500
    // um gives -1.0, not -2.0. A refused query answers 0.0 and does not leave the -99 that was
    // sent.
    const struct
    {
        const char* name;
        int32_t token;
        int32_t initState;
        int32_t position;
        int32_t reply;
        float answer;
    } cases[] = {
        {"position in whole millimetres", Z::TOKEN_POS_QUERY, INITIALIZED, 4999, 0, 4.0f},
        {"a negative position truncated", Z::TOKEN_POS_QUERY, INITIALIZED, -1500, 0, -1.0f},
        {"position before initialisation", Z::TOKEN_POS_QUERY, INIT_NEEDED, 3000, 29514, 0.0f},
        // The approach fails: no bottom found, the command answers the job's code.
        {"bottom not reached", Z::TOKEN_BOTTOM_SENSE, INITIALIZED, 3000, 1002, 0.0f},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        host.Place(each.position, each.initState, true, 0);
        const bool bottom = each.token == Z::TOKEN_BOTTOM_SENSE;
        // The query needs just one argument, which the answer overwrites; the bottom sensing needs
        // its inputs plus the two outputs that Command appends.
        TotabSignal* command =
            bottom ? Command(each.token, {1.0, -10.0, 1.0, 10.0}, {500}) : CommandWithNumbers(each.token, {-99.0});
        // Both start values differ from the expected ones, so an answer that is never delivered
        // fails the checks.
        float answer = -99.0f;
        int32_t found = -1;
        client.Send(command, host.process->GetPid(), [&](TotabSignal& answered) {
            // Index 5 follows the five inputs of the bottom sensing; the query has its position at
            // index 0.
            answer = answered.getFloat(bottom ? 5 : 0, 0);
            if (bottom)
                found = answered.getInt(6, 0);
        });
        EXPECT_EQ(each.reply, client.reply);
        EXPECT_EQ(each.reply == 0 ? 1 : 0, client.ack);
        EXPECT_FLOAT_EQ(each.answer, answer);
        if (bottom)
        {
            EXPECT_EQ(0, found);
        }
        ASSERT_TRUE(WaitUntil([&] { return maker.Alive() == 0; }));
    }
}
}  // namespace

namespace
{
// Lets the jobs waiting at the closed gate run, one after the other, on the axis's host.
void OpenTheGate(TestLockMaker& maker)
{
    // The maker gets a runner instead of calling the jobs itself, so that each job touches the
    // axis only on the axis's own host.
    maker.Open([](const std::function<void()>& work) { ZAxisTestHost::OnDevice([&](DeviceZAxis&) { work(); }); });
}

// The query is answered at once with the present position, as a move is, while its job waits behind
// the others for the robot's lock.
TEST(ZAxisCommandTest, AQueryIsAnsweredAtOnceWhileItsJobWaits)
{
    ZAxisTestHost& host = ZAxisTestHost::instance();
    CommandClient client(host.block.id());
    TestLockMaker maker;
    // Closed before the command is sent, so the job cannot run before the answer is checked.
    maker.Close();
    host.Place(3000, INITIALIZED, true, 0);
    float answer = -99.0f;
    client.Send(CommandWithNumbers(Z::TOKEN_POS_QUERY, {-99.0}), host.process->GetPid(),
                [&](TotabSignal& answered) { answer = answered.getFloat(0, 0); });
    EXPECT_EQ(0, client.reply);
    EXPECT_EQ(1, client.ack);
    // The gate is still closed here, so the 3.0 can only come from the position at the time of the
    // command, not from the job.
    EXPECT_FLOAT_EQ(3.0f, answer);
    // The answer may arrive before the job has reached the gate, hence the wait instead of a plain
    // check.
    EXPECT_TRUE(WaitUntil([&] { return maker.Held() == 1; }));
    // Has to come before the last wait, since a held job stays alive until the gate opens.
    OpenTheGate(maker);
    ASSERT_TRUE(WaitUntil([&] { return maker.Alive() == 0; }));
}

// A client keeps a few jobs at the axis: beyond them its commands are refused as busy, while another
// client's are still taken; a job that ends makes room again.
TEST(ZAxisCommandTest, AClientKeepsAFewJobsAndIsRefusedAsBusyBeyondThem)
{
    ZAxisTestHost& host = ZAxisTestHost::instance();
    CommandClient client(host.block.id());
    TestLockMaker maker;
    maker.Close();
    host.Place(3000, INITIALIZED, true, 0);
    // Sends one valid move in the name of the given client and returns the immediate reply; the
    // client id is the only thing that differs between calls that matters for the limit.
    const auto move = [&](int32_t cuId) {
        TotabSignal* command = CommandWithNumbers(Z::TOKEN_POS, {1.0});
        command->setInstruction("move of %d", cuId);
        command->setCuId(cuId);
        client.Send(command, host.process->GetPid());
        return client.reply;
    };
    // With the gate closed none of these jobs can end, so the client's count climbs exactly to its
    // limit.
    for (uint32_t job = 0; job < ClientJobCount::JOBS_PER_CLIENT; ++job)
        EXPECT_EQ(0, move(1)) << job;
    // One more than the limit is refused although the axis is ready, while the next line shows
    // that the limit is counted per client.
    EXPECT_EQ(Z::REPLY_INVALID, move(1));
    EXPECT_EQ(0, move(2));
    // The limit's jobs of client 1 plus the one of client 2; the refused command must not appear
    // among them.
    EXPECT_TRUE(WaitUntil([&] { return maker.Held() == ClientJobCount::JOBS_PER_CLIENT + 1; }));
    OpenTheGate(maker);
    ASSERT_TRUE(WaitUntil([&] { return maker.Alive() == 0; }));
    host.Place(3000, INITIALIZED, true, 0);  // the failed moves switched the motor off
    // Client 1 was refused before, so an accepted move proves that its ended jobs were taken off
    // the count.
    EXPECT_EQ(0, move(1));
    ASSERT_TRUE(WaitUntil([&] { return maker.Alive() == 0; }));
}

TEST(ZAxisCommandTest, WithoutTheRobotModulesLockACommandFailsAtOnceAndStartsNothing)
{
    ZAxisTestHost& host = ZAxisTestHost::instance();
    CommandClient client(host.block.id());
    // Empties the slot for this scope. It has to be a named local, because a temporary would end
    // on the same line and the command would find a maker again.
    ServiceSlot<RobotLockedActionMaker>::ScopedInstall none(nullptr);
    // The axis is ready for a query, so the failure below cannot come from its state.
    host.Place(3000, INITIALIZED, true, 0);
    client.Send(CommandWithNumbers(Z::TOKEN_POS_QUERY, {-99.0}), host.process->GetPid());
    // A code of its own, unlike the 29514 expected for an axis that is not initialised.
    EXPECT_EQ(Z::PELKO_ROBOT_CMD_FAILED, client.reply);
    EXPECT_EQ(0, client.ack);
}
}  // namespace
