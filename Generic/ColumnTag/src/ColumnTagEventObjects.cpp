/*
 * Registers with the event controller what it needs to turn column triggers into conditions,
 * states and events. Rules map each trigger to one condition, state machines derive their state
 * from the conditions, and two machines feed back into the rules or queries. The type machines
 * cover one required column type for the whole instrument, while the loop at the end builds one
 * presence machine per column location.
 */
#include "ColumnTagEventObjects.h"

#include "GenericUtils.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "StateDefinition.h"
#include "StateChangeAction.h"
#include "TokenActionRegistrationSignal.h"

#include <initializer_list>
#include <string>

namespace
{
// The per-column numbers are bases to which the index 0 to 7 is added. Installed conditions fill
// 247 to 254, present ones 255 to 262, and 263 is already taken, so a ninth column would collide.
constexpr int32_t CONDITION_INSTALLED = 247;
constexpr int32_t CONDITION_PRESENT = 255;
constexpr int32_t CONDITION_TYPE_REQUIRED = 263;
constexpr int32_t CONDITION_TYPE_VALID = 264;
constexpr int32_t CONDITION_NOT_READY = 265;
constexpr int32_t TRIGGER_INSTALLED = 469;
constexpr int32_t TRIGGER_PRESENT = 477;
constexpr int32_t TRIGGER_NOT_PRESENT = 485;
constexpr int32_t TRIGGER_NOT_READY = 498;
constexpr int32_t TRIGGER_READY = 497;

// The trigger sets (condition > 0) or clears (condition < 0) the condition.
void rule(int32_t pid, int32_t trigger, int32_t condition)
{
    auto* entry = new RuleBaseEntry(trigger);
    entry->addConditionChanges({condition});
    OSUtil::Send(new RBERegistrationSignal(entry), pid);
}
}  // namespace

void ColumnTagEventObjects::define(int32_t pid, const int32_t (&p)[9])
{
    GenericUtils::RegisterNotReadyCondition("ColumnType", CONDITION_NOT_READY, p[5], -1);
    GenericUtils::RegisterFilter("ColumnType", CONDITION_NOT_READY, p[8], p[7], p[6], "ColumnType", -1);
    rule(pid, TRIGGER_TYPE_REQUIRED, CONDITION_TYPE_REQUIRED);
    rule(pid, TRIGGER_TYPE_NOT_REQUIRED, -CONDITION_TYPE_REQUIRED);
    sendStateMachine(pid, "ColumnTypeValidSTM",
                     {{.name = "ColumnTypeValid", .allTrue = {CONDITION_TYPE_VALID}, .userId = 1, .stateEvent = p[4]},
                      {.name = "ColumnTypeInvalid", .stateEvent = p[4] + 1}});
    rule(pid, TRIGGER_TYPE_VALID, CONDITION_TYPE_VALID);
    rule(pid, TRIGGER_TYPE_INVALID, -CONDITION_TYPE_VALID);
    auto* query = new TokenActionRegistrationSignal(TOKEN_TYPE_VALID_QUERY);
    query->addCondition("ColumnTypeValidSTM");
    OSUtil::Send(query, pid);
    // Not ready needs a required type that is not valid; with no type required the machine stays
    // in the ready state, whatever the validity. Entering a state sends a trigger, and the two
    // rules below turn it into setting or clearing CONDITION_NOT_READY.
    sendStateMachine(pid, "ColumnTypeNotReadySTM",
                     {{.name = "ColumnTypeNotReady",
                       .allTrue = {CONDITION_TYPE_REQUIRED},
                       .allFalse = {CONDITION_TYPE_VALID},
                       .entry = {new SendInternalTrigger(TRIGGER_NOT_READY)}},
                      {.name = "ColumnTypeReady", .entry = {new SendInternalTrigger(TRIGGER_READY)}}});
    rule(pid, TRIGGER_NOT_READY, CONDITION_NOT_READY);
    rule(pid, TRIGGER_READY, -CONDITION_NOT_READY);
    for (int32_t i = 0; i < 8; ++i)
    {
        const std::string n = std::to_string(i);
        // Each column owns two event numbers from p[0] on, even for present and odd for not
        // present: index 3 uses p[0] + 6 and p[0] + 7. The last state names no conditions and is
        // what remains when the others do not apply.
        sendStateMachine(
            pid, "ColumnTagPresentSTM" + n,
            {{.name = "ColumnNotInstalled" + n, .allFalse = {CONDITION_INSTALLED + i}, .userId = -1},
             {.name = "ColumnTagNotPresent" + n, .allFalse = {CONDITION_PRESENT + i}, .stateEvent = p[0] + 2 * i + 1},
             {.name = "ColumnTagPresent" + n, .userId = 1, .stateEvent = p[0] + 2 * i}});
        rule(pid, TRIGGER_INSTALLED + i, CONDITION_INSTALLED + i);
        rule(pid, TRIGGER_PRESENT + i, CONDITION_PRESENT + i);
        rule(pid, TRIGGER_NOT_PRESENT + i, -(CONDITION_PRESENT + i));
    }
}
