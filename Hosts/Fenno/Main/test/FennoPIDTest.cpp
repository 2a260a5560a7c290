/*
 * Checks the two controllers, Fenno::PID in incremental and Fenno::AntiWindupPID in positional
 * form, and the debug commands that reach them by name. A controller registers its name in the
 * block it is created in and gives it up when destroyed, so the bodies run through InBlock and
 * keep controllers as locals. Command builds the argument chain for setting or querying, and
 * dispatchPIDCommand finds the controller by the name at its front. Expected numbers are worked
 * out by hand from the gains.
 */
#include "FennoAntiWindupPID.h"
#include "FennoPID.h"

#include "FunctionProcess.h"
#include "OSUtilBlock.h"
#include "PIDRegistry.h"
#include "PanicRecorder.h"
#include "ParElemKinds.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
// "~PID" (token 13200) or "~PID?" (13201) for the name with the given numbers after it.
std::unique_ptr<TotabSignal> Command(int32_t token, const std::string& name, const std::vector<double>& floats,
                                     int32_t samples = -1, const std::vector<double>& limits = {})
{
    auto command = std::make_unique<TotabSignal>(token);
    auto chain = std::make_unique<ParElemStr>(name.c_str(), ParElem::DIR_INOUT, false, 1, false);
    // Points to the empty link at the end of the chain; each append fills it and moves on to the
    // new element's link. It stays valid when chain is moved, because the elements themselves do
    // not move.
    std::unique_ptr<ParElem>* slot = &chain->nextSlot();
    auto append = [&slot](std::unique_ptr<ParElem> element) {
        *slot = std::move(element);
        slot = &(*slot)->nextSlot();
    };
    for (const double value : floats)
        append(std::make_unique<ParElemFixed>(static_cast<float>(value), ParElem::DIR_INOUT, false, 1, false, 6));
    // -1 leaves the count out, for the short form with the gains alone; 0 is a real argument and
    // is sent.
    if (samples >= 0)
        append(std::make_unique<ParElemInt>(samples, ParElem::DIR_INOUT, false, 1, false));
    for (const double value : limits)
        append(std::make_unique<ParElemFixed>(static_cast<float>(value), ParElem::DIR_INOUT, false, 1, false, 6));
    command->setArgList(std::move(chain));
    return command;
}

std::unique_ptr<TotabSignal> Query(const std::string& name)
{
    // The zeros are places for the answer: 1 to 3 take the gains, 4 the sample count, 5 and 6 the
    // limits.
    return Command(PIDRegistry::TOKEN_QUERY, name, {0, 0, 0}, 0, {0, 0});
}

class FennoPIDTest : public ::testing::Test
{
protected:
    ~FennoPIDTest() override { OSUtil::KillBlock(block); }
    // The body runs in a block of the test's own, where the controllers register their names.
    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("FennoPIDTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    PanicRecorder panics;
    const int32_t block = OSUtil::CreateBlock("FennoPIDTest", 0, "", true);
};

TEST_F(FennoPIDTest, TheIncrementalFormAveragesItsInputsAndStaysWithinItsLimits)
{
    struct Case
    {
        int32_t sampleCount;
        std::vector<double> inputs;
        // With a count of 1, each output is the previous one + 1.5 * input - the previous input:
        // for 2, 2, 2 that is 3, then 3 + 3 - 2 = 4, then 5. With a count of 5, the average of 1
        // to 5 is 3 and gives 4.5; the sixth input starts a new group.
        std::vector<double> outputs;
    };
    // q0 = 1.5, q1 = -1, q2 = 0 for kp 1, ki 0.5, kd 0.
    const Case cases[] = {
        {1, {2, 2, 2}, {3, 4, 5}},
        // 0 counts as 1.
        {0, {2, 2}, {3, 4}},
        // The first four return the previous output, the fifth averages all five.
        {5, {1, 2, 3, 4, 5, 0}, {0, 0, 0, 0, 4.5, 4.5}},
        // Held at the limits.
        {1, {100, -100, -100}, {10, -10, -10}},
    };
    InBlock([&] {
        for (const Case& c : cases)
        {
            // Destroyed at the end of each case, so that the next one can register LTMP again
            // without a panic.
            Fenno::PID pid("LTMP", 1, 0.5, 0, c.sampleCount, -10, 10);
            for (size_t i = 0; i < c.inputs.size(); ++i)
                EXPECT_DOUBLE_EQ(c.outputs[i], pid.compute(c.inputs[i])) << c.sampleCount << " step " << i;
        }
    });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(FennoPIDTest, ThePositionalFormClampsItsIntegralAndWindsItDown)
{
    struct Case
    {
        const char* what;
        double kp, ki, kd;
        double initOutput, initInput;
        double input;
        // The parts are as computed, while the output is held within -10 to 10: in the anti-windup
        // case p is 20 and the output 10. The integral itself is limited to max / ki, here 10 /
        // 0.5 = 20.
        double output, p, i, d, integral;
    };
    const Case cases[] = {
        {"P and I and D", 2, 0.5, 1, 0, 0, 1, 3.5, 2, 0.5, 1, 1},
        {"ki 0 keeps no integral", 2, 0, 1, 0, 0, 1, 3, 2, 0, 1, 0},
        {"bumpless start", 1, 0.5, 0, 4, 2, 2, 5, 2, 3, 0, 6},
        {"integral clamped at max/ki", 0, 0.5, 0, 10, 0, 100, 10, 0, 10, 0, 20},
        {"integral clamped at min/ki", 0, 0.5, 0, -10, 0, -100, -10, 0, -10, 0, -20},
        // P alone above max with a positive integral: the integral is cleared.
        {"anti-windup", 20, 0.5, 0, 5, 0, 1, 10, 20, 0, 0, 0},
    };
    InBlock([&] {
        for (const Case& c : cases)
        {
            Fenno::AntiWindupPID pid("LCUR", c.kp, c.ki, c.kd, 1, -10, 10);
            EXPECT_EQ(0, pid.getIntegral()) << c.what;
            pid.init(c.initOutput, c.initInput);
            Fenno::AntiWindupPID::Parts parts;
            EXPECT_DOUBLE_EQ(c.output, pid.computeParts(c.input, parts)) << c.what;
            EXPECT_DOUBLE_EQ(c.p, parts.p) << c.what;
            EXPECT_DOUBLE_EQ(c.i, parts.i) << c.what;
            EXPECT_DOUBLE_EQ(c.d, parts.d) << c.what;
            EXPECT_DOUBLE_EQ(c.integral, pid.getIntegral()) << c.what;
        }
        // With ki 0, init clears the integral.
        Fenno::AntiWindupPID plain("RCUR", 1, 0, 0, 1, -10, 10);
        // With ki 0 no integral could produce the 5, as this would mean dividing by zero.
        plain.init(5, 1);
        EXPECT_EQ(0, plain.getIntegral());
    });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(FennoPIDTest, TheDebugCommandsSetAndAnswerGainsCountAndLimits)
{
    InBlock([&] {
        Fenno::AntiWindupPID pid("LTMP", 1, 0.25, 0, 1, -10, 10);
        pid.init(3, 0);
        // 3 / 0.25 = 12, as P is 0 for an input of 0.
        EXPECT_DOUBLE_EQ(12, pid.getIntegral());
        // Doubling ki halves the integral, so that the integral term keeps its value.
        auto set = Command(PIDRegistry::TOKEN_SET, "LTMP", {2, 0.5, 0.5});
        dispatchPIDCommand(*set);
        EXPECT_EQ(1, set->getAck());
        // The term is 12 * 0.25 = 3 before and 6 * 0.5 = 3 after, so a change of ki does not make
        // the output jump.
        EXPECT_DOUBLE_EQ(6, pid.getIntegral());
        // The long form adds the sample count and the limits. The count of 0 is stored as 1, which
        // the query below reads back.
        auto full = Command(PIDRegistry::TOKEN_SET, "LTMP", {2, 0.5, 0.5}, 0, {-5, 7});
        dispatchPIDCommand(*full);
        auto query = Query("LTMP");
        dispatchPIDCommand(*query);
        EXPECT_EQ(1, query->getAck());
        EXPECT_FLOAT_EQ(2, query->getFloat(1, 0));
        EXPECT_FLOAT_EQ(0.5f, query->getFloat(2, 0));
        EXPECT_FLOAT_EQ(0.5f, query->getFloat(3, 0));
        EXPECT_EQ(1, query->getInt(4, 0));
        EXPECT_FLOAT_EQ(-5, query->getFloat(5, 0));
        EXPECT_FLOAT_EQ(7, query->getFloat(6, 0));
        // ki 0 clears the integral.
        auto zero = Command(PIDRegistry::TOKEN_SET, "LTMP", {2, 0, 0.5});
        dispatchPIDCommand(*zero);
        EXPECT_EQ(0, pid.getIntegral());
        // Neither the set nor the query token: the controller leaves such a command
        // unacknowledged. It is passed in directly, without the lookup by name.
        TotabSignal other(13202);
        pid.command(other);
        EXPECT_EQ(0, other.getAck());
    });
    // Gone with the controller: an unknown name.
    InBlock([&] {
        // A new controller is not needed to see this: the one above ended with its body, and the
        // registry must not keep its name.
        auto query = Query("LTMP");
        dispatchPIDCommand(*query);
        EXPECT_EQ(PIDRegistry::REPLY_UNKNOWN, query->getReplyCode());
    });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(FennoPIDTest, ASecondControllerOfTheSameNameIsReported)
{
    InBlock([&] {
        Fenno::PID first("LTMP", 1, 0, 0, 1, 0, 1);
        {
            // The inner scope destroys the second controller while the first still exists. There
            // was one entry for the two, so one of the two removals finds nothing and makes the
            // second panic.
            Fenno::PID second("LTMP", 1, 0, 0, 1, 0, 1);
        }
    });
    EXPECT_EQ((std::vector<std::string>{"PID name already exists", "unRegisterPID called for unknown PID"}),
              panics.Texts());
}
}  // namespace
