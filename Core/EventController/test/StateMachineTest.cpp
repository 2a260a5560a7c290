/*
 * Checks how sets of numbered conditions select states, from the masks of a single state up to a
 * machine that picks among ordered states. Most tests build a condition set from a list of numbers
 * and compare what a state or machine makes of it. The machine tests share a fixture that is built
 * anew for each test, so a state added or a mask changed in one does not reach another. The trace
 * test compares whole lines, which ties it to the wording and order of the output.
 */
#include "Conditions.h"
#include "EventControllerContext.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateDefinition.h"
#include "StateMachine.h"
#include "TraceRegistry.h"
#include "TraceServer.h"
#include "TraceTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
Conditions conditionsOf(std::initializer_list<int32_t> set)
{
    Conditions conditions;
    for (int32_t condition : set)
        conditions.set(static_cast<size_t>(condition));
    return conditions;
}

TEST(ConditionsTest, TextListsTheSetConditionsOrADash)
{
    EXPECT_EQ("-", conditionText(Conditions()));
    // The numbers go in unsorted and come out ascending, so the text depends on the set and not on
    // the order of setting.
    EXPECT_EQ("3,12,699", conditionText(conditionsOf({12, 3, 699})));
    // Position 0 is never a condition.
    EXPECT_EQ("-", conditionText(conditionsOf({0})));
}

TEST(StateTest, EachMaskKindHoldsAsItsNameSays)
{
    struct Case
    {
        int32_t kind;
        std::initializer_list<int32_t> mask;
        std::initializer_list<int32_t> conditions;
        bool holds;
    };
    // Each kind has one set that holds and one that fails. For oneFalse {5, 6}, the set {5} holds
    // because 6 is clear, while {5, 6} leaves neither clear.
    const Case cases[] = {
        {State::allTrue, {5, 6}, {5, 6, 7}, true},   {State::allTrue, {5, 6}, {5}, false},
        {State::allFalse, {5, 6}, {7}, true},        {State::allFalse, {5, 6}, {6}, false},
        {State::oneTrue, {5, 6}, {6}, true},         {State::oneTrue, {5, 6}, {7}, false},
        {State::oneFalse, {5, 6}, {5}, true},        {State::oneFalse, {5, 6}, {5, 6}, false},
    };
    for (const Case& each : cases)
    {
        // A new state per case keeps the mask of an earlier kind from taking part, since masks of
        // different kinds must all hold together.
        State state("S");
        state.setConditions(each.kind, each.mask);
        EXPECT_EQ(each.holds, state.matches(conditionsOf(each.conditions))) << "kind " << each.kind;
    }
}

// The lists of a row become the masks of their kinds and its user id the status value.
TEST(StateDefinitionTest, EachListOfARowIsTheMaskOfItsKind)
{
    // make() hands over a state that the caller owns, hence the unique_ptr.
    const std::unique_ptr<State> state(StateDefinition{
        .name = "Row", .allTrue = {5}, .allFalse = {6}, .oneTrue = {7, 8}, .oneFalse = {9, 10}, .userId = 3}
                                           .make());
    EXPECT_EQ("Row", state->getName());
    EXPECT_EQ(3, state->getUserId());
    // The first row satisfies all four masks: 5 is set, 6 is clear, 7 serves oneTrue and the clear
    // 10 serves oneFalse. Each later row breaks exactly one of them.
    const struct
    {
        std::initializer_list<int32_t> conditions;
        bool holds;
    } cases[] = {
        {{5, 7, 9}, true},      {{7, 9}, false},  // 5 clear
        {{5, 6, 7, 9}, false},                    // 6 set
        {{5, 9}, false},                          // neither 7 nor 8
        {{5, 7, 9, 10}, false},                   // both 9 and 10
    };
    for (const auto& each : cases)
        EXPECT_EQ(each.holds, state->matches(conditionsOf(each.conditions)))
            << conditionText(conditionsOf(each.conditions));
}

TEST(StateTest, AStateWithoutMasksHoldsAlwaysAndAZeroEndsTheList)
{
    State state("Any");
    EXPECT_TRUE(state.matches(Conditions()));
    // A kind outside 0..3 changes nothing.
    state.setConditions(4, {5});
    EXPECT_TRUE(state.matches(Conditions()));
    // The 0 cuts the list after 5, so 6 is not required and {5} alone is enough below.
    state.setConditions(State::allTrue, {5, 0, 6});
    EXPECT_TRUE(state.matches(conditionsOf({5})));
    EXPECT_THROW(state.setConditions(State::allTrue, {700}), std::out_of_range);
}

// Both states use the same mask kind with different conditions, which shows that merging joins the
// masks instead of replacing one with the other.
TEST(StateTest, MergeTakesTheMasksInUseTheStatusValueUnlessZeroAndTheActions)
{
    State registered("PermanentError");
    registered.setConditions(State::oneTrue, {5});
    registered.setUserId(3);
    State lone("PermanentError");
    lone.setConditions(State::oneTrue, {75});
    lone.addEntryAction(new SetCondition(9));
    // The status value of lone was never set, so the 3 of registered has to survive.
    registered.merge(lone);

    EXPECT_EQ(3, registered.getUserId());
    EXPECT_TRUE(registered.matches(conditionsOf({5})));
    EXPECT_TRUE(registered.matches(conditionsOf({75})));
    EXPECT_FALSE(registered.matches(conditionsOf({6})));
    Conditions conditions;
    // The action reaches the conditions through the pointer in the context, so its effect shows up
    // in the local set.
    EventControllerContext context{nullptr, &conditions};
    registered.runEntryActions(context);
    EXPECT_EQ("9", conditionText(conditions));
}

// A machine of three states: A all true {5}, B all true {5, 6}, C all true {7}.
class StateMachineTest : public ::testing::Test
{
protected:
    // The order of the rows is the priority of the states. B needs everything A needs and more, so
    // A holds whenever B does and B is never chosen while A stands before it. The context keeps a
    // pointer to the conditions member, so tests must change that object and not swap in another.
    StateMachineTest() : machine("M"), context{nullptr, &conditions}
    {
        struct Row
        {
            const char* name;
            std::initializer_list<int32_t> mask;
        };
        const Row rows[] = {{"A", {5}}, {"B", {5, 6}}, {"C", {7}}};
        for (const Row& row : rows)
        {
            auto* state = new State(row.name);
            state->setConditions(State::allTrue, row.mask);
            machine.addState(state);
        }
    }
    // Replaces the whole condition set instead of adding to it, so successive calls in a test do
    // not build up conditions. The current state does carry over from call to call.
    std::string calculate(std::initializer_list<int32_t> set)
    {
        conditions = conditionsOf(set);
        machine.calculateState(context, StateMachine::ACTION_ALL);
        return machine.getCurrentState()->getName();
    }

    StateMachine machine;
    Conditions conditions;
    EventControllerContext context;
};

TEST_F(StateMachineTest, TheFirstStateThatHoldsWinsAndWithoutOneTheLast)
{
    // Before the first calculation there is already a placeholder state, so the pointer can be
    // followed without a null check.
    EXPECT_EQ("-no state-", machine.getCurrentState()->getName());
    EXPECT_EQ("A", calculate({5, 6}));
    EXPECT_EQ("C", calculate({7}));
    EXPECT_EQ("C", calculate({}));
    EXPECT_EQ("A", calculate({5}));
}

TEST_F(StateMachineTest, InsertionGoesBeforeTheNamedStateOrToTheEnd)
{
    machine.insertState(new State("X"), "B");
    machine.insertState(new State("Y"), "Nowhere");
    machine.insertState(new State("Z"), "");
    std::vector<std::string> names;
    for (const auto& state : machine.getStates())
        names.push_back(state->getName());
    EXPECT_EQ((std::vector<std::string>{"A", "X", "B", "C", "Y", "Z"}), names);
    // After the insertion X stands at index 1, between A and B.
    EXPECT_EQ(machine.getStates()[1]->getId(), machine.findStateId("X"));
    // 0 serves as "not found"; it cannot be mistaken for a state, whose ids are positive.
    EXPECT_EQ(0, machine.findStateId("Nowhere"));
}

// Bit n of the mask stands for the state at place n. The 40 added states have no masks and
// therefore always hold, which gives 43 states for 32 bits; those from place 32 on get no bit.
// With {5, 6} the bits 0 and 1 stand for A and B, bit 2 stays clear because C needs 7, and bits 3
// to 31 are set.
TEST_F(StateMachineTest, ReachableStatesAreTheFirstThirtyTwoThatHold)
{
    for (int32_t i = 0; i < 40; ++i)
        machine.addState(new State("Free" + std::to_string(i)));
    EXPECT_EQ(0b11u | ~0u << 3, machine.queryReachableStates(conditionsOf({5, 6})));
    EXPECT_EQ(~0u << 3, machine.queryReachableStates(Conditions()));
}

TEST(StateMachineTraceTest, EveryOperationOfTheMachinesHasItsOwnTraceScope)
{
    for (const char* name :
         {"EventControllerStateMachineCalculateState", "EventControllerStateMachineChangeState",
          "EventControllerStateMachineListCalculateStates", "EventControllerStateMachineListSendStateEvents",
          "EventControllerStateMachineQueryReachable", "EventControllerStateSendStateEvents",
          "EventControllerStateSendStateSyncs"})
        EXPECT_NE(nullptr, TraceRegistry::instance().findScope(name)) << name;
}

// The level-3 lines of a calculation and of a reachability query, each in its own scope, with every
// state tested and every mask in use.
TEST_F(StateMachineTest, ACalculationAndAReachabilityQueryTraceEachStateTheyTestAtLevelThree)
{
    TraceServerFixture server;
    TraceTestBlock block("StmTraceTest");
    // Gives C a second mask, so that the trace of one state shows two kinds.
    machine.getStates()[2]->setConditions(State::oneFalse, {8, 9});
    block.Run([] {
        for (const char* scope : {"EventControllerStateMachineCalculateState", "EventControllerStateMachineQueryReachable"})
        {
            TraceServer::ExecuteCommand(std::string("set ") + scope + " stream");
            TraceServer::ExecuteCommand(std::string("set ") + scope + " level 3");
        }
    });
    // Ids depend on how many states were made before, so the expected lines take them from the
    // machine.
    const auto id = [&](size_t place) { return std::to_string(machine.getStates()[place]->getId()); };
    // 7 meets the first mask of C and the clear 9 meets the second; A and B fail for want of 5.
    conditions = conditionsOf({7, 8});
    const std::vector<std::string> calculated = block.RunAndCollect([&] { machine.calculateState(context, StateMachine::ACTION_NONE); });
    const std::vector<std::string> expected = {
        "EVTC: ----  calculateState for STM=M action-mode=ACTION_NONE",
        "EVTC: ----  cond 7,8",
        "EVTC: ----  checkState(name=A id=" + id(0) + ")",
        "EVTC: ----   allT 5 FALSE",
        "EVTC: ----  checkState(name=B id=" + id(1) + ")",
        "EVTC: ----   allT 5,6 FALSE",
        "EVTC: ----  checkState(name=C id=" + id(2) + ")",
        "EVTC: ----   allT 7 TRUE",
        "EVTC: ----   oneF 8,9 TRUE",
        "EVTC: ====         state result is TRUE",
        "",
    };
    EXPECT_EQ(expected, calculated);
    // The conditions are unchanged and C is already current, so this run must report that it
    // stays.
    const std::vector<std::string> stayed = block.RunAndCollect([&] { machine.calculateState(context, StateMachine::ACTION_ALL); });
    // An assertion that ends the test here, because the next checks read the first and the
    // second-to-last line.
    ASSERT_LE(2u, stayed.size());
    EXPECT_EQ("EVTC: ----  calculateState for STM=M action-mode=ACTION_ENTRY/EXIT/ALL", stayed.front());
    EXPECT_EQ("EVTC: ----  no statechange, stay in state=C", stayed[stayed.size() - 2]);

    uint32_t mask = 0;
    // The query works on the set passed in, not on the fixture's conditions. It goes on after A
    // holds, and C drops out because 8 and 9 are both set, leaving 0b011.
    const std::vector<std::string> queried = block.RunAndCollect([&] { mask = machine.queryReachableStates(conditionsOf({5, 6, 7, 8, 9})); });
    EXPECT_EQ(0b011u, mask);
    const std::vector<std::string> reachable = {
        "EVTC: ----  queryReachableStates for STM=M",
        "EVTC: ----  cond 5,6,7,8,9",
        "EVTC: ----  queryState(name=A id=" + id(0) + ")",
        "EVTC: ----   allT 5 TRUE",
        "EVTC: ====         state is reachable",
        "EVTC: ----  queryState(name=B id=" + id(1) + ")",
        "EVTC: ----   allT 5,6 TRUE",
        "EVTC: ====         state is reachable",
        "EVTC: ----  queryState(name=C id=" + id(2) + ")",
        "EVTC: ----   allT 7 TRUE",
        "EVTC: ----   oneF 8,9 FALSE",
        "EVTC: ====         state is not reachable",
    };
    EXPECT_EQ(reachable, queried);
}

// Ids are compared among machines and among states, but not between the two kinds.
TEST(StateMachineIdsTest, MachinesAndStatesDrawDistinctIds)
{
    StateMachine first("First");
    StateMachine second("Second");
    State one("One");
    State two("Two");
    EXPECT_NE(first.getId(), second.getId());
    EXPECT_NE(one.getId(), two.getId());
    EXPECT_GT(first.getId(), 0);
    EXPECT_GT(one.getId(), 0);
}
}  // namespace
