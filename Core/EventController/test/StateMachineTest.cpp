#include "Conditions.h"
#include "EventControllerContext.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateMachine.h"

#include <gtest/gtest.h>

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
    const Case cases[] = {
        {State::allTrue, {5, 6}, {5, 6, 7}, true},   {State::allTrue, {5, 6}, {5}, false},
        {State::allFalse, {5, 6}, {7}, true},        {State::allFalse, {5, 6}, {6}, false},
        {State::oneTrue, {5, 6}, {6}, true},         {State::oneTrue, {5, 6}, {7}, false},
        {State::oneFalse, {5, 6}, {5}, true},        {State::oneFalse, {5, 6}, {5, 6}, false},
    };
    for (const Case& each : cases)
    {
        State state("S");
        state.setConditions(each.kind, each.mask);
        EXPECT_EQ(each.holds, state.matches(conditionsOf(each.conditions))) << "kind " << each.kind;
    }
}

TEST(StateTest, AStateWithoutMasksHoldsAlwaysAndAZeroEndsTheList)
{
    State state("Any");
    EXPECT_TRUE(state.matches(Conditions()));
    // A kind outside 0..3 changes nothing.
    state.setConditions(4, {5});
    EXPECT_TRUE(state.matches(Conditions()));
    state.setConditions(State::allTrue, {5, 0, 6});
    EXPECT_TRUE(state.matches(conditionsOf({5})));
    EXPECT_THROW(state.setConditions(State::allTrue, {700}), std::out_of_range);
}

TEST(StateTest, MergeTakesTheMasksInUseTheStatusValueUnlessZeroAndTheActions)
{
    State registered("PermanentError");
    registered.setConditions(State::oneTrue, {5});
    registered.setUserId(3);
    State lone("PermanentError");
    lone.setConditions(State::oneTrue, {75});
    lone.addEntryAction(new SetCondition(9));
    registered.merge(lone);

    EXPECT_EQ(3, registered.getUserId());
    EXPECT_TRUE(registered.matches(conditionsOf({5})));
    EXPECT_TRUE(registered.matches(conditionsOf({75})));
    EXPECT_FALSE(registered.matches(conditionsOf({6})));
    Conditions conditions;
    EventControllerContext context{nullptr, &conditions};
    registered.runEntryActions(context);
    EXPECT_EQ("9", conditionText(conditions));
}

// A machine of three states: A all true {5}, B all true {5, 6}, C all true {7}.
class StateMachineTest : public ::testing::Test
{
protected:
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
    EXPECT_EQ(machine.getStates()[1]->getId(), machine.findStateId("X"));
    EXPECT_EQ(0, machine.findStateId("Nowhere"));
}

TEST_F(StateMachineTest, ReachableStatesAreTheFirstThirtyTwoThatHold)
{
    for (int32_t i = 0; i < 40; ++i)
        machine.addState(new State("Free" + std::to_string(i)));
    EXPECT_EQ(0b11u | ~0u << 3, machine.queryReachableStates(conditionsOf({5, 6})));
    EXPECT_EQ(~0u << 3, machine.queryReachableStates(Conditions()));
}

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
