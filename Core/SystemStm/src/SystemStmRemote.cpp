// The remote start/stop line: the remote configuration, the ready, force-ready, shutdown and wait
// outputs, the input lines and the "REMO" commands.
#include "SystemStmTables.h"

namespace SystemStm
{
namespace
{
constexpr const char* REMOTE_LINE = "QTNProcess";
constexpr int32_t REMC = 18400;
}  // namespace

// "REMC -1" to "REMC 4".
const Tokens remoteConfigurationTokens{
    {.token = REMC, .trigger = 248, .filtered = true, .argument = -1},
    {.token = REMC, .trigger = 249, .filtered = true, .argument = 0},
    {.token = REMC, .trigger = 250, .filtered = true, .argument = 1},
    {.token = REMC, .trigger = 251, .filtered = true, .argument = 2},
    {.token = REMC, .trigger = 252, .filtered = true, .argument = 3},
    {.token = REMC, .trigger = 253, .filtered = true, .argument = 4},
};

// "Auto" has no conditions: it holds after "REMC -1", which sets only 86, and also before any
// configuration has arrived. No state tests 86 itself. Rules in the other tables refer to these
// states by name, for instance "StopPulse" in the run rules.
const MachineDef remoteConfigurationMachine{"Remc",
                                            {
                                                {.name = "ContrEvent", .allTrue = {81}},
                                                {.name = "StartCosy", .allTrue = {82}},
                                                {.name = "StrqPulse", .allTrue = {83}},
                                                {.name = "StopPulse", .allTrue = {84}},
                                                {.name = "NoPulses", .allTrue = {85}},
                                                {.name = "Auto"},
                                            }};

namespace
{
// Clears every configuration condition, then sets the chosen one.
RuleDef configurationRule(int32_t trigger, int32_t condition)
{
    // The clears must come first, since the chosen condition is among them and would otherwise be
    // removed again. They also keep the states exclusive, as at most one of 81 to 85 remains set.
    return {.trigger = trigger,
            .actions = {clear(81), clear(82), clear(83), clear(84), clear(85), clear(86), set(condition)}};
}
}  // namespace

// The conditions run against the arguments: condition is 85 minus argument. "REMC 2" fires 251,
// which sets 83 and selects "StrqPulse"; "REMC -1" fires 248, which sets 86.
const Rules remoteConfigurationRules{
    configurationRule(248, 86), configurationRule(249, 85), configurationRule(250, 84),
    configurationRule(251, 83), configurationRule(252, 82), configurationRule(253, 81),
};

// The controller event by configuration and the start-request pulse, which comes before every other
// rule of trigger 12.
const Rules remoteStartRules{
    {.trigger = 79, .trueStates = {"ContrEvent"}, .actions = {hostEvent('V', 161)}},
    {.trigger = 79, .trueStates = {"StartCosy"}, .falseStates = {"Error"}, .actions = {trigger(12)}},
    {.trigger = 12,
     .trueStates = {"StrqPulse", "FilterIdle", "AnaFilterIdle"},
     .actions = {internalEvent(REMOTE_LINE, 36)}},
};

// The start-up states have no entry action, so these machines send nothing to the remote line
// before 1 is cleared; after that the state reached sends its output. Condition 29 is missing from
// "RemNotReady", so a start that is merely pending does not by itself take the ready output away.
// Force-ready depends on 96 alone and works independently of the other machine.
const Machines remoteReadyMachines{
    {"RemReadyMachine",
     {
         {.name = "RemReadyMachineStartup", .oneTrue = {1}},
         {.name = "RemNotReady", .oneTrue = {80, 3, 37, 30, 38, 32, 23}, .entry = {internalEvent(REMOTE_LINE, 30)}},
         {.name = "RemReady", .entry = {internalEvent(REMOTE_LINE, 29)}},
     }},
    {"RemForceReadyMachine",
     {
         {.name = "RemForceReadyMachineStartup", .oneTrue = {1}},
         {.name = "ForceReady", .oneTrue = {96}, .entry = {internalEvent(REMOTE_LINE, 31)}},
         {.name = "RemNoForceReady", .entry = {internalEvent(REMOTE_LINE, 32)}},
     }},
};

// Trigger 270 clears the force-ready condition before the input-line rule clears 95.
const Rules forceReadyRules{
    {.trigger = 271, .actions = {set(96)}},
    {.trigger = 270, .actions = {clear(96)}},
};

// The output follows the leak condition 5 alone. Condition 22, set by trigger 80, acts on this
// core's own status, readiness and filters instead.
const MachineDef remoteShutdownMachine{
    "RemShutdownMachine",
    {
        {.name = "RemShutdownMachineStartup", .oneTrue = {1}},
        {.name = "RemShutdown", .oneTrue = {5}, .entry = {internalEvent(REMOTE_LINE, 33)}},
        {.name = "RemNoShutdown", .entry = {internalEvent(REMOTE_LINE, 35)}},
    }};

// Setting 22 can lead StatusRun into "StatShutdown", whose entry latches error 3. Trigger 81 takes
// back only 22, so that error stays until it is cleared on its own.
const Rules shutdownRules{
    {.trigger = 80, .actions = {set(22)}},
    {.trigger = 81, .actions = {clear(22)}},
};

// One line is enough to wait, and all six must be low to stop: with 90 and 93 set, clearing 90
// keeps "RemWait" and fires nothing. Triggers 256 and 257 set and clear 28, through which the wait
// reaches the host readiness.
const MachineDef remoteWaitMachine{
    "RemWaitMachine",
    {
        {.name = "RemWait", .oneTrue = {90, 91, 92, 93, 94, 95}, .entry = {trigger(256)}},
        {.name = "RemNoWait", .entry = {trigger(257)}},
    }};

// Input lines 1 to 6: high sets, low clears the line's condition.
const Rules remoteLineRules{
    {.trigger = 259, .actions = {set(90)}}, {.trigger = 260, .actions = {clear(90)}},
    {.trigger = 261, .actions = {set(91)}}, {.trigger = 262, .actions = {clear(91)}},
    {.trigger = 263, .actions = {set(92)}}, {.trigger = 264, .actions = {clear(92)}},
    {.trigger = 265, .actions = {set(93)}}, {.trigger = 266, .actions = {clear(93)}},
    {.trigger = 267, .actions = {set(94)}}, {.trigger = 268, .actions = {clear(94)}},
    {.trigger = 269, .actions = {set(95)}}, {.trigger = 270, .actions = {clear(95)}},
};

// The completion state of "REMO:STRT" is the one without condition 149. If a run is active, its
// rule does not set 149, so the command finds that state already in place.
const Tokens remoteCommandTokens{
    {.token = 11529, .trigger = 305, .completionState = "RemoteStartPulseIdle"},  // "REMO:STRT"
    {.token = 11525, .trigger = 306},                                             // "REMO:STOP"
    {.token = 11527, .trigger = 307},                                             // "REMO:STCO"
    {.token = 11526, .trigger = 308},                                             // "REMO:PREP"
};

// Condition 149 marks a requested start pulse that is still outstanding.
const MachineDef remoteStartPulseMachine{"RemoteStartPulseMachine",
                                         {
                                             {.name = "RemoteStartPulsePending", .allTrue = {149}},
                                             {.name = "RemoteStartPulseIdle"},
                                         }};

// Several triggers end the outstanding pulse. Among them are 29, the begin of a run, and 7, the
// abort; both have further rules in other tables, and these only add the clearing, so the start
// command is not left waiting in either case. "NoPulses" suppresses triggers 306 and 308. Trigger
// 307 sends the same event 39 as 306, but only in the configuration "StopPulse".
const Rules remoteCommandRules{
    {.trigger = 305, .falseStates = {"StatRun"}, .actions = {set(149), internalEvent(REMOTE_LINE, 38)}},
    {.trigger = 77, .actions = {clear(149)}},
    {.trigger = 29, .actions = {clear(149)}},
    {.trigger = 33, .actions = {clear(149)}},
    {.trigger = 7, .actions = {clear(149)}},
    {.trigger = 306, .falseStates = {"NoPulses"}, .actions = {internalEvent(REMOTE_LINE, 39)}},
    {.trigger = 308, .falseStates = {"NoPulses"}, .actions = {internalEvent(REMOTE_LINE, 37)}},
    {.trigger = 307, .trueStates = {"StopPulse"}, .actions = {internalEvent(REMOTE_LINE, 39)}},
};
}  // namespace SystemStm
