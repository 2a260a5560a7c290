// The batch, test, cover, fan, LED, method-emulation and USB-storage machines and their rules.
#include "SystemStmTables.h"

namespace SystemStm
{
namespace
{
constexpr const char* LED = "LEDHandler";
constexpr int32_t FANS = 5;
// Switches the supervision of every fan off while set.
constexpr int32_t FAN_SUPERVISION_OFF = 15;
// Fan 0's failure; the other fans follow.
constexpr int32_t FAN_FAILED = 17;
constexpr int32_t FAN_ERROR_EVENT = 68;

// For fan 2 this gives "Fan2StateMachine", whose state "Fan2Error" needs 19 set and 15 clear and
// reports event 68 with argument 2. Switching the supervision off leaves the error state;
// switching it on again with 19 still set enters it anew and repeats the report.
MachineDef fanMachine(int32_t fan)
{
    const std::string prefix = "Fan" + std::to_string(fan);
    return {prefix + "StateMachine",
            {
                {.name = prefix + "Error",
                 .allFalse = {FAN_SUPERVISION_OFF},
                 .oneTrue = {FAN_FAILED + fan},
                 .entry = {hostEvent('E', FAN_ERROR_EVENT, fan)}},
                {.name = prefix + "NoError"},
            }};
}

Machines fanStateMachines()
{
    Machines machines;
    for (int32_t fan = 0; fan < FANS; ++fan)
        machines.push_back(fanMachine(fan));
    // The list 17 to 21 is FAN_FAILED to FAN_FAILED + FANS - 1 written out, so it has to change
    // along with FANS. Condition 15 is not tested here; the rotation machine does that.
    machines.push_back({"FanSumStateMachine",
                        {
                            {.name = "NotAllFansRunning", .oneTrue = {17, 18, 19, 20, 21}, .entry = {trigger(240)}},
                            {.name = "AllFansRunning", .entry = {trigger(241)}},
                        }});
    return machines;
}

// Fan failures and recoveries (230 to 239: even failed, odd running), then supervision off and on.
Rules coverAndFanReports()
{
    Rules rules{
        {.trigger = 5, .actions = {set(2)}},
        {.trigger = 6, .actions = {clear(2)}},
    };
    // Fan 0 gets triggers 230 and 231 for condition 17, fan 4 gets 238 and 239 for condition 21. A
    // sixth fan would collide with trigger 240, the fan sum, and with condition 22, the shutdown.
    for (int32_t fan = 0; fan < FANS; ++fan)
    {
        rules.push_back({.trigger = 230 + 2 * fan, .actions = {set(FAN_FAILED + fan)}});
        rules.push_back({.trigger = 231 + 2 * fan, .actions = {clear(FAN_FAILED + fan)}});
    }
    rules.push_back({.trigger = 242, .actions = {set(FAN_SUPERVISION_OFF)}});
    rules.push_back({.trigger = 243, .actions = {clear(FAN_SUPERVISION_OFF)}});
    return rules;
}
}  // namespace

const MachineDef batchMachine{"Batch",
                              {
                                  {.name = "Batch", .allTrue = {74}, .stateEvent = 136},
                                  {.name = "NoBatch", .stateEvent = 137},
                              }};

// Condition 74 also turns the LED green, not only the batch state.
const Rules batchRules{
    {.trigger = 97, .actions = {set(74)}},
    {.trigger = 98, .actions = {clear(74)}},
};

const Machines testAndCoverMachines{
    {"TestMachine",
     {
         {.name = "Test", .allTrue = {50}, .value = 1, .stateEvent = 112},
         {.name = "NoTest", .stateEvent = 113},
     }},
    {"Cover",
     {
         {.name = "CoverOpen", .allTrue = {2}},
         {.name = "CoverClosed"},
     }},
};

const Rules coverAndFanRules = coverAndFanReports();

// Built by a function call before the program's main begins. The initialization order between
// source files is not fixed, so a table must not read a table of another file while it is being
// built.
const Machines fanMachines = fanStateMachines();

const Rules fanSumRules{
    {.trigger = 240, .actions = {set(16)}},
    {.trigger = 241, .actions = {clear(16)}},
};

// Last link of the fan chain. If fan 2 fails, trigger 234 sets 19, the sum machine fires 240, 16
// is set, and with the supervision on this machine fires 244, which sets 14. Supervision off leads
// back to "FanRotation" although 16 is still set.
const MachineDef fanRotationMachine{
    "FanStateMachine",
    {
        {.name = "FanNoRotation", .allTrue = {16}, .allFalse = {FAN_SUPERVISION_OFF}, .entry = {trigger(244)}},
        {.name = "FanRotation", .entry = {trigger(245)}},
    }};

// Condition 14 is what the filter "NoFan" reads, so a single failed fan is enough to refuse a
// start.
const Rules fanRotationRules{
    {.trigger = 244, .actions = {set(14)}},
    {.trigger = 245, .actions = {clear(14)}},
};

// The order is the priority of the colours: an error (3) during a run (37) fits red and green, and
// red stands first. "LEDIDNDone" sends nothing. Trigger 84 sets 72 and fires 85, which clears it
// again, so the machine passes through that state and the entry of the next one sends the current
// colour anew.
const MachineDef ledMachine{"LED",
                            {
                                {.name = "LEDIDNDone", .oneTrue = {72, 1}},
                                {.name = "LEDRed", .oneTrue = {3, 4}, .entry = {internalEvent(LED, 27)}},
                                {.name = "LEDYellow", .oneTrue = {73}, .entry = {internalEvent(LED, 26)}},
                                {.name = "LEDGreen", .oneTrue = {74, 30, 37, 38}, .entry = {internalEvent(LED, 25)}},
                                {.name = "LEDOff", .entry = {internalEvent(LED, 24)}},
                            }};

// The host-not-ready indication and the identify pulse.
const Rules ledRules{
    {.trigger = 10, .actions = {set(73)}},
    {.trigger = 11, .actions = {clear(73)}},
    {.trigger = 84, .actions = {set(72), trigger(85)}},
    {.trigger = 85, .actions = {clear(72)}},
};

// Until trigger 396 sets 204, the first state keeps changes of 203 from being reported. No rule
// here clears 204, so afterwards the machine moves only between the active and the inactive state,
// and the first of them entered reports the situation at that moment.
const MachineDef methodEmulationMachine{"MethodEmulation",
                                        {
                                            {.name = "MethodEmulationNoEvents", .allFalse = {204}},
                                            {.name = "MethodEmulationActive", .allTrue = {203}, .stateEvent = 225},
                                            {.name = "MethodEmulationInactive", .stateEvent = 224},
                                        }};

const Rules methodEmulationRules{
    {.trigger = 396, .actions = {set(204)}},
    {.trigger = 397, .actions = {set(203)}},
    {.trigger = 398, .actions = {clear(203)}},
};

const Rules usbRules{
    {.trigger = 336, .actions = {set(168)}},
    {.trigger = 337, .actions = {clear(168)}},
};

// Condition 168 is not set initially, so without a trigger 336 the storage counts as unmounted.
const MachineDef usbMachine{"USBMachine",
                            {
                                {.name = "USBMounted", .oneTrue = {168}, .stateEvent = 10191},
                                {.name = "USBUnmounted", .stateEvent = 10192},
                            }};
}  // namespace SystemStm
