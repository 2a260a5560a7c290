/*
 * Checks what stops or refuses work: start filters, errors, permanent errors, leaks, resets,
 * not-ready words and aborts. Tests bring a fault in by trigger or by setting its condition, then
 * fire the triggers that end it and check that each machine leaves its state in the right order. A
 * condition set directly moves no machine until a trigger follows, so setConditions() is paired
 * with a fire(). Host event counts taken before a step separate its events from earlier ones.
 */
#include "SystemStmBlock.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
constexpr int32_t STRT = 10904;
constexpr int32_t STRS = 10959;
constexpr int32_t RSET = 10929;
constexpr int32_t CLER = 10926;
constexpr int32_t GLEAK = 11407;
constexpr int32_t START_UP_DONE = 4;

using Events = std::vector<std::string>;
using Numbers = std::vector<int32_t>;

// Compares whole strings, so "V 162" would not find "V 162 0". Used where a step may report
// further events beside the expected one.
bool contains(const Events& events, const std::string& event)
{
    return std::find(events.begin(), events.end(), event) != events.end();
}

// One row: the conditions to set, then the filter state, reply code and host event they must lead
// to. The event has the form in which hostEvents() returns it.
struct FilterCase
{
    Numbers conditions;
    const char* filterState;
    int32_t replyCode;
    const char* event;
};

class SystemStmFilterTest : public ::testing::TestWithParam<FilterCase>
{};

TEST_P(SystemStmFilterTest, AFilterRefusesBothStartsWithItsReplyAndReportsItsEvent)
{
    const FilterCase& filter = GetParam();
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.setConditions(filter.conditions);
    // Any trigger lets the machines follow the conditions. A permanent error aborts, and "FilterAbort"
    // comes first until the abort is over.
    for (int32_t trigger : {3000, 23, 24, 92})
        core.fire(trigger);
    EXPECT_EQ(filter.filterState, core.state("Filter"));
    EXPECT_EQ("StartNotReadyState", core.state("StartReadyMachine"));
    EXPECT_TRUE(core.condition(78));
    for (int32_t token : {STRT, STRS})
    {
        // Counted anew for each token, so the exact comparison below proves one event per refused
        // start, not one for both.
        const size_t before = core.hostEventCount();
        const SystemStmBlock::Reply reply = core.command(token);
        EXPECT_EQ(0, reply.ack);
        // A refusal has ack 0 and the filter's own code, while a start joined to a pending
        // analysis gets ack 1 with 704.
        EXPECT_EQ(filter.replyCode, reply.replyCode);
        EXPECT_EQ((Events{filter.event}), core.hostEvents(before));
        EXPECT_FALSE(core.condition(29));
    }
    // A start of the handshake only reports.
    const size_t before = core.hostEventCount();
    // Trigger 14 gives no reply to check, so only the filter's event is looked for.
    core.fire(14);
    EXPECT_TRUE(contains(core.hostEvents(before), filter.event));
}

INSTANTIATE_TEST_SUITE_P(Filters, SystemStmFilterTest,
                         ::testing::Values(FilterCase{{24}, "FilterReset", 711, "V 162 0"},
                                           FilterCase{{6}, "FilterLeak", 701, "V 152 0"},
                                           FilterCase{{22}, "FilterShutdown", 702, "V 153 0"},
                                           FilterCase{{23}, "FilterAbort", 708, "V 156 0"},
                                           FilterCase{{76}, "FilterReserved2", 708, "V 163 0"},
                                           FilterCase{{14}, "FilterNoFan", 709, "V 157 0"},
                                           FilterCase{{75}, "FilterArtificialPermanentError", 710, "V 158 0"},
                                           FilterCase{{77}, "FilterReserved3", 708, "V 163 0"},
                                           FilterCase{{268}, "FilterMethodInvalid", 11105, "V 11105 0"},
                                           // The filter registered first wins.
                                           FilterCase{{24, 6}, "FilterReset", 711, "V 162 0"}),
                         [](const ::testing::TestParamInfo<FilterCase>& info) {
                             // Test names must be unique within the suite. "FilterReset" occurs in
                             // the first and the last row, and the index makes them "FilterReset0"
                             // and "FilterReset9".
                             return std::string(info.param.filterState) + std::to_string(info.index);
                         });

TEST(SystemStmErrorsTest, AnErrorAbortsTellsTheListUnitAndReports)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    const size_t before = core.hostEventCount();
    core.fire(1);
    EXPECT_TRUE(core.condition(3));
    EXPECT_EQ("Error", core.state("ErrorMachine"));
    const Events events = core.hostEvents(before);
    EXPECT_TRUE(contains(events, "S 102 0"));
    EXPECT_TRUE(contains(events, "V 213 0"));
    ASSERT_TRUE(core.waitForInternalEvents("ListCuProcess", 1));
    EXPECT_EQ((Numbers{50}), core.internalEvents("ListCuProcess"));
    EXPECT_EQ("Abort", core.state("Abort"));
    // The third output shows the error and the fourth that the host is not ready; the run status
    // stays 0.
    EXPECT_EQ((Numbers{0, 0, 1, 1, 0}), core.command(11624, {}, 5).outputs);
    // "CLER" ends it.
    core.command(CLER);
    EXPECT_FALSE(core.condition(3));
    // Reads the host events again, because the list above was copied before "CLER".
    EXPECT_TRUE(contains(core.hostEvents(before), "S 107 0"));
}

TEST(SystemStmErrorsTest, ClearDuringAPermanentErrorKeepsTheErrorUntilTheReasonIsGone)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.fire(87);  // artificial permanent error on
    EXPECT_EQ("PermanentError", core.state("PermanentErrorMachine"));
    EXPECT_TRUE(core.condition(4));
    EXPECT_TRUE(core.condition(3));
    core.command(CLER);
    // The clear command is sent, yet condition 3 stays set because the permanent error, condition
    // 4, is still there.
    EXPECT_TRUE(core.condition(3));

    core.fire(88);
    EXPECT_EQ("NoPermanentError", core.state("PermanentErrorMachine"));
    EXPECT_FALSE(core.condition(4));
    // Removing the reason ends the permanent error only. The ordinary error stays until a second
    // "CLER", so the order is reason first, then clear.
    EXPECT_TRUE(core.condition(3));
    core.command(CLER);
    EXPECT_FALSE(core.condition(3));
    EXPECT_EQ("NoError", core.state("ErrorMachine"));
}

TEST(SystemStmErrorsTest, ALeakSensorMakesTheLeakAPermanentErrorAndShowsInTheQueries)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    EXPECT_EQ((Numbers{0}), core.command(GLEAK, {}, 1).outputs);
    const size_t before = core.hostEventCount();
    // Sets the sensor's condition directly; trigger 3000 then makes the machines take notice of
    // it.
    core.setConditions({9});
    core.fire(3000);
    EXPECT_TRUE(core.condition(5));
    EXPECT_EQ("StatLeak", core.state("StatusRun"));
    EXPECT_EQ("PermanentError", core.state("PermanentErrorMachine"));
    EXPECT_TRUE(contains(core.hostEvents(before), "E 64 0"));
    EXPECT_EQ((Numbers{1}), core.command(GLEAK, {}, 1).outputs);
    // 4 in the first place is the run status for a leak. The two 1s are the error and the host not
    // being ready.
    EXPECT_EQ((Numbers{4, 0, 1, 1, 0}), core.command(11624, {}, 5).outputs);
}

TEST(SystemStmErrorsTest, AResetRunsItsPrivateAbortAndASecondResetFiresNothing)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.fire(1);
    core.command(RSET);
    // The reset also clears the error raised by trigger 1, without a "CLER".
    EXPECT_FALSE(core.condition(3));
    EXPECT_EQ("Reset", core.state("Reset"));
    EXPECT_TRUE(core.condition(24));
    EXPECT_EQ("HostNotReady", core.state("HostReadyMachine"));
    EXPECT_EQ("PrivateResetAbort", core.state("PrivateReset"));
    // An earlier event to the Mocca process can still be on its way: wait for the reset's own.
    ASSERT_TRUE(core.waitForInternalEvent("MoccaProcess", 22));
    EXPECT_EQ(22, core.internalEvents("MoccaProcess").back());

    const Numbers conditionsBefore{24, 25, 26, 49};
    const size_t triggers = core.controller().getTriggers().size();
    const size_t events = core.hostEventCount();
    core.command(RSET);
    // The second reset's own trigger is recorded, hence one more, but it must set off no further
    // trigger and no host event.
    EXPECT_EQ(triggers + 1, core.controller().getTriggers().size());
    EXPECT_EQ(events, core.hostEventCount());
    for (int32_t condition : conditionsBefore)
        EXPECT_TRUE(core.condition(condition)) << condition;

    // The abort ends (handshake, Mocca process, misc main), then the private reset and the request.
    for (int32_t trigger : {23, 24, 92})
        core.fire(trigger);
    // The end of the abort does not end the reset: the private machine only moves on from
    // "PrivateResetAbort" to "PrivateReset", and triggers 229 and 38 are still needed.
    EXPECT_EQ("NoAbort", core.state("Abort"));
    EXPECT_EQ("PrivateReset", core.state("PrivateReset"));
    core.fire(229);
    core.fire(38);
    EXPECT_EQ("NoReset", core.state("Reset"));
    EXPECT_FALSE(core.condition(24));
    EXPECT_EQ("HostReady", core.state("HostReadyMachine"));
}

TEST(SystemStmErrorsTest, TheNotReadyWordsShowTheReasons)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    size_t before = core.hostEventCount();
    core.fire(5);  // cover opened
    EXPECT_EQ("HostNotReady", core.state("HostReadyMachine"));
    // The parameter is a bit mask: the open cover gives 16, which is bit 4.
    EXPECT_TRUE(contains(core.hostEvents(before), "V 10180 16"));
    before = core.hostEventCount();
    core.command(10920);  // "ABRT"
    // The cover is still open, so its bit stays and the abort adds bit 7: 16 + 128 = 144.
    EXPECT_TRUE(contains(core.hostEvents(before), "V 10180 144"));
    before = core.hostEventCount();
    core.fire(504);  // method invalid
    // 268435456 is bit 28, reported under another event number because this reason sits in a
    // different word.
    EXPECT_TRUE(contains(core.hostEvents(before), "V 10183 268435456"));
}

TEST(SystemStmErrorsTest, AnAbortRunsItsStepsAndASecondAbortDoesNotStartThemAgain)
{
    SystemStmBlock core;
    core.fire(START_UP_DONE);
    core.command(STRT);
    // Taken after the start, so that the start's own host events do not count as the abort's.
    const size_t before = core.hostEventCount();
    core.command(10920);  // "ABRT"
    const Events events = core.hostEvents(before);
    EXPECT_TRUE(contains(events, "S 110 0"));
    EXPECT_TRUE(contains(events, "V 160 0"));
    for (int32_t condition : {98, 97, 47, 48, 23})
        EXPECT_TRUE(core.condition(condition)) << condition;
    // The abort also drops the start that was pending.
    EXPECT_FALSE(core.condition(29));
    EXPECT_EQ("Abort", core.state("Abort"));
    EXPECT_EQ("AbortMoccaTimer", core.state("AbortMoccaMachine"));
    // The misc main may still be taking the start's event; the abort's comes after it.
    ASSERT_TRUE(core.waitForInternalEvent("DynamicMiscMain", 40));
    EXPECT_EQ(40, core.internalEvents("DynamicMiscMain").back());

    // The Mocca process has stopped the run timer: the handshake's own abort follows and ends.
    core.fire(24);
    EXPECT_EQ("AbortMoccaIdle", core.state("AbortMoccaMachine"));
    EXPECT_FALSE(core.condition(47));
    core.command(10921);  // "STOP" while the abort runs
    // "STOP" must not set 47 and 48 again, as that would repeat steps the running abort has
    // already finished.
    EXPECT_FALSE(core.condition(47));
    EXPECT_FALSE(core.condition(48));

    // With 24 already fired, 23 and 92 are the remaining answers. The abort, condition 23, ends
    // only when all three have come; trigger 23 merely shares its number.
    core.fire(23);
    core.fire(92);
    EXPECT_EQ("NoAbort", core.state("Abort"));
    EXPECT_FALSE(core.condition(23));
    ASSERT_TRUE(core.waitForInternalEvent("DynamicMiscMain", 52));
    EXPECT_EQ(52, core.internalEvents("DynamicMiscMain").back());
    // The handshake saw the start, its private abort begin and end and each abort step.
    const Numbers handshake{3, 12, 16, 17, 13};
    ASSERT_TRUE(core.waitForInternalEvents("MoccaMessageHandler", handshake.size()));
    // An exact comparison: 3 is the start, 12 and 13 frame the abort, and 16 and 17 lie between. A
    // restarted abort would show as repeated numbers.
    EXPECT_EQ(handshake, core.internalEvents("MoccaMessageHandler"));
}
}  // namespace
