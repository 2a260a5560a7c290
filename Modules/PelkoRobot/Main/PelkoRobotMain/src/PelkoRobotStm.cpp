#include "PelkoRobotStm.h"

#include "EventController.h"
#include "GenericUtils.h"
#include "SystemStmSender.h"

namespace
{
using namespace SystemStm;

constexpr const char* ROBOT = "PelkoRobot";

Action toRobot(int32_t event) { return internalEvent(ROBOT, event); }

// A rule of a trigger without preconditions.
RuleDef on(int32_t trigger, Actions actions) { return RuleDef{trigger, {}, {}, std::move(actions)}; }

// A service request refused while the named state is false.
RuleDef refuseUnless(const char* state, int32_t replyCode)
{
    return RuleDef{560, {}, {state}, {}, 0, replyCode};
}

const Rules startUpRules = {
    on(534, {clear(290)}),
    on(535, {clear(291)}),
    on(536, {set(291)}),
    on(537, {set(296), clear(292)}),
};

const MachineDef startUpMachine = {"PelkoStartupSTM",
                                   {{.name = "PelkoStartup", .oneTrue = {290, 292, 291}},
                                    {.name = "PelkoStartupDone", .entry = {toRobot(128)}}}};

const Rules robotRules = {
    RuleDef{93, {"NoReset"}, {}, {toRobot(129)}},
    on(538, {set(293)}),
    on(539, {clear(293)}),
    on(540, {set(294)}),
    on(541, {clear(294)}),
    on(542, {set(295)}),
    on(543, {clear(295)}),
    on(546, {set(296), clear(297)}),
    on(547, {clear(296), set(297)}),
    on(548, {clear(297)}),
    on(549, {set(298)}),
    on(550, {clear(298)}),
    on(551, {set(299), clear(300)}),
    on(552, {clear(299), set(300)}),
    on(553, {clear(300)}),
    on(554, {set(301)}),
    on(555, {clear(301)}),
};

const MachineDef robotMachine = {
    "PelkoRobotSTM",
    {{.name = "PelkoRobotError", .oneTrue = {296, 299}, .stateEvent = 29588, .entry = {trigger(538)}, .exit = {trigger(539)}},
     {.name = "PelkoRobotInitializing",
      .oneTrue = {297, 300},
      .stateEvent = 29589,
      .entry = {trigger(540)},
      .exit = {trigger(541)}},
     {.name = "PelkoRobotPowerOff",
      .oneTrue = {298, 301},
      .stateEvent = 29590,
      .entry = {trigger(542)},
      .exit = {trigger(543)}},
     {.name = "PelkoRobotReady", .stateEvent = 29591, .entry = {trigger(544)}, .exit = {trigger(545)}}}};

const Rules readyRules = {on(544, {set(302)}), on(545, {clear(302)})};

// The transport's and the Z axis's machines: error, initialising, powered off and ready.
MachineDef deviceMachine(const char* machine, const char* device, int32_t firstCondition, int32_t firstEvent)
{
    const std::string prefix = device;
    return {machine,
            {{.name = prefix + "Error", .oneTrue = {firstCondition}, .stateEvent = firstEvent},
             {.name = prefix + "Initializing", .oneTrue = {firstCondition + 1}, .stateEvent = firstEvent + 1},
             {.name = prefix + "PowerOff", .oneTrue = {firstCondition + 2}, .stateEvent = firstEvent + 2},
             {.name = prefix + "Ready", .stateEvent = firstEvent + 3}}};
}

const Machines deviceAndBedMachines = {
    deviceMachine("DeviceTransportSTM", "DeviceTransport", 296, 29592),
    deviceMachine("DeviceZAxisSTM", "DeviceZAxis", 299, 29596),
    {"BedCalibrationActiveSTM",
     {{.name = "BedCalibrationActive",
       .allTrue = {302},
       .allFalse = {30, 32, 24, 305},
       .stateEvent = 29587,
       .entry = {toRobot(130)}},
      {.name = "NoBedCalibrationActive", .stateEvent = 29586, .entry = {toRobot(131)}}}},
    {"BedCalibrationJobsSTM",
     {{.name = "BedCalibrationJobsPending", .oneTrue = {303}, .stateEvent = 29585},
      {.name = "NoBedCalibrationJobsPending", .stateEvent = 29584}}},
};

const Rules calibrationJobRules = {on(556, {set(303)}), on(557, {clear(303)})};

const MachineDef calibrationExecMachine = {"BedCalibrationExecSTM",
                                           {{.name = "BedCalibrationExec", .oneTrue = {304}, .stateEvent = 29583},
                                            {.name = "NoBedCalibrationExec", .stateEvent = 29582}}};

const Rules calibrationExecRules = {on(558, {set(304)}), on(559, {clear(304)})};

const MachineDef serviceMachine = {
    "RobotService",
    {{.name = "RobotServiceBusy", .oneTrue = {306}, .stateEvent = 29579},
     {.name = "RobotServiceActive", .oneTrue = {305}, .stateEvent = 29581},
     {.name = "RobotServiceIdle", .stateEvent = 29580, .entry = {toRobot(133)}, .exit = {toRobot(132)}}}};

const Tokens serviceTokens = {{19400, 560, "RobotServiceActive"}, {19401, 561, "RobotServiceIdle"}};

const Rules serviceRules = {
    RuleDef{560, {"NoAbort", "NoReset", "NoLeak", "NoAnalysis", "PelkoRobotReady"}, {}, {set(305)}},
    refuseUnless("NoAbort", 708),
    refuseUnless("NoReset", 711),
    refuseUnless("NoLeak", 701),
    refuseUnless("PelkoRobotReady", 714),
    refuseUnless("NoAnalysis", 101),
    on(561, {clear(305)}),
    on(562, {set(306)}),
    on(563, {clear(306)}),
};

const MachineDef entireReadyMachine = {
    "PelkoRobotEntireReadySTM",
    {{.name = "PelkoRobotEntireNotReadyState", .oneTrue = {293, 294, 295, 303, 304, 305, 306}},
     // The state's name is spelled so in the events' catalogue and the hosts' scripts.
     {.name = "PelkoRobotEntireReadySate", .entry = {toRobot(134)}, .exit = {toRobot(135)}}}};

// A not-ready condition and the filter of the same name: (name, condition, not-ready index, filter reply
// code, filter event).
struct Readiness
{
    const char* name;
    uint32_t condition;
    uint32_t index;
    int32_t filterReplyCode;
    int32_t filterEvent;
};

constexpr Readiness readiness[] = {
    {"RobotInternalError", 293, 32, 29580, 29550}, {"RobotInitRunning", 294, 33, 29581, 29551},
    {"RobotPowerOff", 295, 34, 29582, 29552},      {"RobotBedCalibJobs", 303, 35, 29583, 29553},
    {"RobotBedCalibExec", 304, 36, 29583, 29553},  {"RobotServiceActive", 305, 37, 29584, 29554},
    {"RobotServiceBusy", 306, 38, 29584, 29554},
};
}  // namespace

void definePelkoRobotStm(int32_t eventControllerPid)
{
    const SystemStmSender sender(eventControllerPid);
    EventController::setConditions({292, 290});
    sender.rules(startUpRules);
    sender.machine(startUpMachine);
    sender.rules(robotRules);
    sender.machine(robotMachine);
    sender.rules(readyRules);
    sender.machines(deviceAndBedMachines);
    sender.rules(calibrationJobRules);
    sender.machine(calibrationExecMachine);
    sender.rules(calibrationExecRules);
    sender.machine(serviceMachine);
    sender.tokens(serviceTokens);
    sender.rules(serviceRules);
    sender.machine(entireReadyMachine);
    for (const Readiness& entry : readiness)
        GenericUtils::RegisterNotReadyCondition(entry.name, entry.condition, entry.index, entry.index);
    for (const Readiness& entry : readiness)
        GenericUtils::RegisterFilterDefault(entry.name, entry.condition, entry.filterReplyCode, entry.filterEvent);
}
