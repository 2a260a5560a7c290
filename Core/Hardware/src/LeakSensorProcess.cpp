/*
 * Runs the leak sensors of all slots in one process and turns their readings into event controller
 * triggers. Start-up registers the commands, a state machine and the rules for each slot, then
 * restores the permanent mask and starts a timer. Each timer signal polls the sensors, and a
 * changed result goes out as a trigger; the registered rules turn it into conditions, states and
 * events. Commands switch or query a slot through two bit masks, or are passed on to the slot's
 * sensor. Sensors of an extension board join later, when a client signal reports the board.
 */
#include "LeakSensorProcess.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "DQNClientSignals.h"
#include "DeInitSignal.h"
#include "EventController.h"
#include "EventSignal.h"
#include "InitSignal.h"
#include "LeakExtension.h"
#include "NVRAMHandler.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "RBERegistrationSignal.h"
#include "RegistrationSignal.h"
#include "RuleBaseEntry.h"
#include "STMRegistrationSignal.h"
#include "SignalHandle.h"
#include "State.h"
#include "StateChangeAction.h"
#include "StateMachine.h"
#include "SyntaxTableEntry.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "TraceForced.h"

#include <string>

namespace
{
constexpr uint32_t NON_OFFICIAL = 0x400;
constexpr uint32_t ON_OFF = 0x8000;
constexpr uint32_t QUERY = 0x1;
constexpr const char* OWNER = "LeakSensorProcess";

// The leak state "ACT:GLEAK?" is the event controller's, which registers it in every core.
const SyntaxTableEntry COMMANDS[] = {
    {"~LK [<inout:Int_0_7>] <inout:Int_0_1>", LeakSensorProcess::TOKEN_FIRST, OWNER, nullptr, NON_OFFICIAL},
    {"~LKP [<inout:Int_0_7>] <inout:Int_0_1>", LeakSensorProcess::TOKEN_FIRST + 1, OWNER, nullptr, NON_OFFICIAL},
    {"~LK? [<inout:Int_0_7>] <out:Int_0_1>", LeakSensorProcess::TOKEN_FIRST + 2, OWNER, nullptr, NON_OFFICIAL},
    {"~LKP? [<inout:Int_0_7>] <out:Int_0_1>", LeakSensorProcess::TOKEN_FIRST + 3, OWNER, nullptr, NON_OFFICIAL},
    {"LEAK:PWR [<inout:Int_0_7>] <inout:Int_0_1>", LeakSensorProcess::TOKEN_FIRST + 4, OWNER, nullptr, ON_OFF},
    {"LEAK:PWR? [<inout:Int_0_7>] <out:Int_0_1>", LeakSensorProcess::TOKEN_FIRST + 5, OWNER, nullptr, QUERY},
    {"ACT:LEAK:STATE? [<inout:Int_0_7>] <out:str>", LeakSensorProcess::TOKEN_FIRST + 6, OWNER, nullptr, QUERY},
    {"ACT:LEAK:MODE? [<inout:Int_0_7>] <out:Int_0_1>", LeakSensorProcess::TOKEN_FIRST + 8, OWNER, nullptr, QUERY},
    {"LEAK:SENSORS? <out:str><out:str><out:str><out:str><out:str><out:str><out:str><out:str>",
     LeakSensorProcess::TOKEN_FIRST + 9, OWNER, nullptr, QUERY},
    {"ACT:LEAK? [<inout:Int_0_7>] <out:Fixed_-100_2000_1><out:Fixed_0_500_1><out:Int_-32k_32k>",
     LeakSensorProcess::TOKEN_FIRST + 10, OWNER, nullptr, QUERY},
    {"~LEAK [<inout:Int_0_7>] <inout:Int_0_1>", LeakSensorProcess::TOKEN_FIRST + 11, OWNER, nullptr, NON_OFFICIAL},
    {"~LKWU [<inout:Int_0_7>]", LeakSensorProcess::TOKEN_FIRST + 12, OWNER, nullptr, NON_OFFICIAL},
};

// Told apart from the 503 of LeakSensor: 502 means the slot has no sensor, 503 that the sensor
// does not know the command.
constexpr int32_t REPLY_EMPTY_SLOT = 502;
constexpr const char* EXTENSION_MODEL = "P5102K";
// The board's sensors take the slots from 4 on: its sensor 0 sits in slot 4, its sensor 3 in slot
// 7.
constexpr uint32_t EXTENSION_FIRST_SLOT = 4;
constexpr int32_t NV_CLASS_POWER_FAIL = 2;
constexpr int32_t INTERNAL_EVENT_TYPE = 'x';
constexpr int32_t CONDENSATE_EVENT = 144;

// The event-controller numbers of slot 0; slot i adds i.
constexpr int32_t CONDITION_LEAK_STATE = 6;
// The ranges from 99, 107 and 115 lie eight apart, as do the condensate and fault numbers below.
// With more than eight slots they would run into each other: slot 8 of the first would be 107,
// slot 0 of the second.
constexpr int32_t CONDITION_DISABLED = 99;
constexpr int32_t CONDITION_PERMANENT = 107;
constexpr int32_t CONDITION_REPORTED = 115;
constexpr int32_t CONDITION_CONDENSATE = 131;
constexpr int32_t TRIGGER_CONDENSATE_ON = 213;
constexpr int32_t TRIGGER_CONDENSATE_OFF = 221;
constexpr int32_t TRIGGER_LEAK_STATE_ENTERED = 108;
constexpr int32_t TRIGGER_LEAK_STATE_LEFT = 157;
constexpr int32_t EVENT_CONDENSATE_ON = 84;
constexpr int32_t EVENT_CONDENSATE_OFF = 92;

// The sensor faults of slot 0 (trigger) with the error event they report.
const struct
{
    // Slot 3 with the first row: trigger 168 reports event 81 with index 3.
    int32_t trigger;
    int32_t event;
} FAULTS[] = {{165, 81}, {173, 80}, {181, 83}, {189, 82}};

// Makes a rule with its first action; callers may add more actions before they send it.
RuleBaseEntry* rule(int32_t trigger, StateChangeAction* action)
{
    auto* entry = new RuleBaseEntry(trigger);
    entry->addAction(action);
    return entry;
}

std::string numbered(const char* name, int32_t slot)
{
    return name + std::to_string(slot);
}
}  // namespace

LeakSensorProcess::LeakSensorProcess() : AppProcess("LeakSensorProcess", PRIORITY, STACK_SIZE, 1) {}

// The sensors are still alive in this body, as the slots delete them only after it. The extension
// therefore drops its pointers before they would dangle; an empty slot passes null, which changes
// nothing there.
LeakSensorProcess::~LeakSensorProcess()
{
    for (auto& sensor : sensors)
        LeakExtension::release(sensor.get());
}

// Puts the sensor in the lowest free slot and takes ownership of it in every case: when all slots
// are taken, it is deleted here, so the caller must not use it afterwards.
void LeakSensorProcess::registerSensor(LeakSensor* sensor)
{
    for (uint32_t slot = 0; slot < SLOT_COUNT; ++slot)
    {
        if (sensors[slot] == nullptr)
        {
            registerSensorAt(slot, sensor);
            return;
        }
    }
    delete sensor;
    PANIC("Too many leak sensors!");
}

// Takes ownership like registerSensor. A slot out of range or already taken deletes the new sensor
// and leaves the old one in place.
void LeakSensorProcess::registerSensorAt(uint32_t slot, LeakSensor* sensor)
{
    if (slot >= SLOT_COUNT || sensors[slot] != nullptr)
    {
        delete sensor;
        PANIC("Invalid hardware id!");
        return;
    }
    // The index must equal the slot, as poll adds it to the trigger numbers.
    sensor->setIndex(static_cast<int32_t>(slot));
    sensors[slot].reset(sensor);
}

// A second call does nothing, so several callers may ask for the start.
void LeakSensorProcess::Start()
{
    if (started)
        return;
    started = true;
    AppProcess::Start();
}

// Every branch settles what becomes of the signal: a command goes back to its sender from
// handleCommand, a timer signal is freed, events and client reports are held by a handle while
// they are used, and the remaining ones go to the system handler.
void LeakSensorProcess::sigHandler(SigBase* signal)
{
    if (auto* command = signalCast<TotabSignal>(signal))
    {
        handleCommand(command);
    }
    else if (auto* expiry = signalCast<TimeOverSignal>(signal))
    {
        // The expiry carries nothing the poll needs, so it is freed first.
        expiry->free();
        poll();
    }
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        SignalHandle<EventSignal> held(event);
        for (auto& sensor : sensors)
            if (sensor != nullptr)
                sensor->handleEvent(*event);
    }
    else if (auto* info = signalCast<DQNClientInfoSig>(signal))
    {
        SignalHandle<DQNClientInfoSig> held(info);
        takeClientInfo(*info);
    }
    else
    {
        handleSystemSignal(signal);
    }
}

// Phase 2 reserves the stored byte and registers everything, phase 6 reads the byte and starts
// polling. The sensors see every phase after the process's own work for it, and the base class
// gets the signal last, when nobody here reads it any more.
void LeakSensorProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 2)
    {
        // The mask's value before any restore serves as the default of the stored byte.
        const uint8_t initial = permanentMask;
        if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore(-1))
            nvramHandle = nvram->allocate("LeakPermanent", 1, &initial, NV_CLASS_POWER_FAIL);
        const int32_t parser = signal->getPid("Parser");
        for (const SyntaxTableEntry& row : COMMANDS)
            OSUtil::Send(new RegistrationSignal(row.syntax, row.occupyClassMask, row.ownerProcessName, row.token),
                         parser);
        registerWithEventController(signal->getPid("EventController"));
        announceToRemoteInterface(*signal);
    }
    else if (signal->getPhase() == 6)
    {
        // The stored byte is read in a later phase than it was allocated, as the memory is laid
        // out from the allocations.
        if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore(-1))
            (void)nvram->read(nvramHandle, &permanentMask, 1);
        // Every slot is told its state, also the cleared ones, so the conditions match the mask:
        // 0x05 sends the on trigger for slots 0 and 2 and the off trigger for the others.
        for (int32_t slot = 0; slot < SLOT_COUNT; ++slot)
            EventController::sendTrigger(((permanentMask >> slot) & 1) != 0 ? TRIGGER_PERMANENT_ON + slot
                                                                             : TRIGGER_PERMANENT_OFF + slot);
        pollTimer = OSUtil::SetTimer(POLL_MS, 0, -1, nullptr);
    }
    // Only sensors already in a slot are reached; those of an extension board get their phases in
    // LeakExtension::create.
    for (auto& sensor : sensors)
        if (sensor != nullptr)
            sensor->initHandler(*signal);
    AppProcess::DefaultInitHandler(signal);
}

void LeakSensorProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    for (auto& sensor : sensors)
        if (sensor != nullptr)
            sensor->deInitHandler(*signal);
    if (signal->getPhase() == 1)
    {
        // Ends the polling in the first shut-down phase, after the sensors have handled it.
        OSUtil::KillTimer(pollTimer);
        pollTimer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}

// Builds one state machine and its rules per slot; all numbers are the slot 0 number plus i. For
// slot 2, a leak trigger sets condition 117; entering the leak state sends trigger 110, which sets
// condition 8, and leaving it sends 159, which clears that again.
void LeakSensorProcess::registerWithEventController(int32_t controller)
{
    for (int32_t i = 0; i < SLOT_COUNT; ++i)
    {
        auto* machine = new StateMachine(numbered("LeakSensorSTM", i));
        auto* disabled = new State(numbered("LeakSensorDisabled", i));
        // One of the two is enough: a slot disabled by command or permanently.
        disabled->setConditions(State::oneTrue, {CONDITION_DISABLED + i, CONDITION_PERMANENT + i});
        auto* condensate = new State(numbered("LeakSensorCondensate", i));
        // Condensate also needs the reported leak, so its conditions include the one of the leak
        // state below. The states are added from the narrower case to the wider one.
        condensate->setConditions(State::allTrue, {CONDITION_CONDENSATE + i, CONDITION_REPORTED + i});
        condensate->addEntryAction(new SendEvent('V', CONDENSATE_EVENT, i));
        auto* leak = new State(numbered("LeakSensorLeak", i));
        leak->setConditions(State::allTrue, {CONDITION_REPORTED + i});
        leak->addEntryAction(new SendInternalTrigger(TRIGGER_LEAK_STATE_ENTERED + i));
        leak->addExitAction(new SendInternalTrigger(TRIGGER_LEAK_STATE_LEFT + i));
        machine->addState(disabled);
        machine->addState(condensate);
        machine->addState(leak);
        // Has no conditions: the state that remains when none of the others applies.
        machine->addState(new State(numbered("LeakSensorNoLeak", i)));
        OSUtil::Send(new STMRegistrationSignal(machine), controller);

        RuleBaseEntry* rules[] = {
            rule(TRIGGER_DISABLE_OFF + i, new ClearCondition(CONDITION_DISABLED + i)),
            rule(TRIGGER_DISABLE_ON + i, new SetCondition(CONDITION_DISABLED + i)),
            rule(TRIGGER_PERMANENT_OFF + i, new ClearCondition(CONDITION_PERMANENT + i)),
            rule(TRIGGER_PERMANENT_ON + i, new SetCondition(CONDITION_PERMANENT + i)),
            rule(TRIGGER_CONDENSATE_OFF + i, new ClearCondition(CONDITION_CONDENSATE + i)),
            rule(TRIGGER_CONDENSATE_ON + i, new SetCondition(CONDITION_CONDENSATE + i)),
            rule(TRIGGER_LEAK + i, new SetCondition(CONDITION_REPORTED + i)),
            rule(TRIGGER_NO_LEAK + i, new ClearCondition(CONDITION_REPORTED + i)),
            rule(TRIGGER_LEAK_STATE_ENTERED + i, new SetCondition(CONDITION_LEAK_STATE + i)),
            rule(TRIGGER_LEAK_STATE_LEFT + i, new ClearCondition(CONDITION_LEAK_STATE + i)),
        };
        // Indexes 4 and 5 are the condensate off and on rules of the list above. Whoever reorders
        // that list must change these two as well.
        rules[4]->addAction(new SendInternalEvent(OWNER, EVENT_CONDENSATE_OFF + i, 0, INTERNAL_EVENT_TYPE));
        rules[5]->addAction(new SendInternalEvent(OWNER, EVENT_CONDENSATE_ON + i, 0, INTERNAL_EVENT_TYPE));
        for (RuleBaseEntry* entry : rules)
            OSUtil::Send(new RBERegistrationSignal(entry), controller);
        for (const auto& fault : FAULTS)
        {
            RuleBaseEntry* entry = rule(fault.trigger + i, new SendEvent('E', fault.event, i));
            // The name must stay the same as that of the disabled state built above, since the
            // rule refers to the state by its text.
            entry->insertFalseState(numbered("LeakSensorDisabled", i));
            OSUtil::Send(new RBERegistrationSignal(entry), controller);
        }
    }
}

// Only a core of type 4 announces itself, and only if the remote process was found. The signal
// carries this process's pid.
void LeakSensorProcess::announceToRemoteInterface(const InitSignal& signal)
{
    if (CoreConfiguration::Current()->GetType() != 4)
        return;
    const int32_t remoteInterface = signal.getPid("DQNProcess", true);
    if (remoteInterface > 0)
        OSUtil::Send(new DQNClientRegSig(GetPid()), remoteInterface);
}

void LeakSensorProcess::takeClientInfo(const DQNClientInfoSig& info)
{
    if (info.getKind() != DQNClientInfoKind::DEVICE_CAME || info.getModel() != EXTENSION_MODEL)
        return;
    // A board reported again (a reconnect) finds its sensors in place.
    for (uint32_t n = 0; n < LeakExtension::SENSOR_COUNT; ++n)
    {
        // One occupied board slot is enough to keep all of them. The check runs over all slots
        // before anything is created, so a repeated report makes no second set.
        if (sensors[EXTENSION_FIRST_SLOT + n] != nullptr)
        {
            TRACE_FORCE_STREAM("LeakSensorProcess: " << EXTENSION_MODEL << " reported again, its sensors stay");
            return;
        }
    }
    // A sensor that could not be made leaves its slot empty, and the others are still registered.
    for (uint32_t n = 0; n < LeakExtension::SENSOR_COUNT; ++n)
        if (LeakSensor* sensor = LeakExtension::create(n))
            registerSensorAt(EXTENSION_FIRST_SLOT + n, sensor);
}

// Sends a trigger only when a sensor's result changes, so a lasting leak is reported once.
void LeakSensorProcess::poll()
{
    // Goes first, so that newly plugged sensors are marked and the board's error count is up to
    // date before the sensors are evaluated.
    LeakExtension::pollStatus();
    for (auto& sensor : sensors)
    {
        if (sensor == nullptr || !sensor->isStarted())
            continue;
        const bool leak = sensor->evaluate();
        if (leak == sensor->getLastLeak())
            continue;
        // Remembered before the trigger goes out; the next poll compares with it.
        sensor->setLastLeak(leak);
        EventController::sendTrigger((leak ? TRIGGER_LEAK : TRIGGER_NO_LEAK) + sensor->getIndex());
    }
}

// Answers one command and returns the signal to its sender on every path. The sensor list has no
// slot argument and is handled before the slot is read.
void LeakSensorProcess::handleCommand(TotabSignal* signal)
{
    const int32_t token = signal->getToken();
    if (token == TOKEN_SENSORS_QUERY)
    {
        // The slot number is also the output position, so an empty slot gives an empty string and
        // the names after it keep their places.
        for (int32_t slot = 0; slot < SLOT_COUNT; ++slot)
            (void)signal->setStr(sensors[slot] != nullptr ? sensors[slot]->getName().c_str() : "",
                                 static_cast<uint32_t>(slot), 0);
        signal->setAck(1);
        signal->ReturnToSender();
        return;
    }
    // The slot is optional in the syntax and counts as 0 when left out.
    const int32_t slot = signal->hasArg(0) ? signal->getInt(0, 0) : 0;
    if (slot < 0 || slot >= SLOT_COUNT || sensors[slot] == nullptr)
    {
        signal->setAck(0);
        signal->setReplyCode(REPLY_EMPTY_SLOT);
        signal->ReturnToSender();
        return;
    }
    // Slot 5 is bit 0x20 in both masks.
    const uint8_t bit = static_cast<uint8_t>(1U << slot);
    // The switching commands carry their value after the slot; the queries have an output there and
    // "~LKWU" nothing at all.
    const bool switching = token == TOKEN_DISABLE || token == TOKEN_PERMANENT || token == TOKEN_SIMULATE_LEAK;
    const bool on = switching && signal->getInt(1, 0) != 0;
    // Set before the switch, so that a sensor handling the command in the default case can still
    // take it back.
    signal->setAck(1);
    switch (token)
    {
    case TOKEN_DISABLE:
        // Kept in memory only, unlike the permanent mask, which is also written to the
        // non-volatile memory.
        disabledMask = on ? disabledMask | bit : disabledMask & ~bit;
        EventController::sendTrigger((on ? TRIGGER_DISABLE_ON : TRIGGER_DISABLE_OFF) + slot);
        break;
    case TOKEN_PERMANENT:
        permanentMask = on ? permanentMask | bit : permanentMask & ~bit;
        EventController::sendTrigger((on ? TRIGGER_PERMANENT_ON : TRIGGER_PERMANENT_OFF) + slot);
        writePermanentMask();
        break;
    case TOKEN_DISABLE_QUERY:
        (void)signal->setInt((disabledMask & bit) != 0 ? 1 : 0, 1, 0);
        break;
    case TOKEN_PERMANENT_QUERY:
        (void)signal->setInt((permanentMask & bit) != 0 ? 1 : 0, 1, 0);
        break;
    case TOKEN_SIMULATE_LEAK:
        // Sends the same trigger as a real leak but leaves the sensor's last result alone. The
        // simulated state therefore lasts until it is switched back or the sensor's own result
        // changes.
        EventController::sendTrigger((on ? TRIGGER_LEAK : TRIGGER_NO_LEAK) + slot);
        break;
    default:
        sensors[slot]->handleTotabSignal(signal);
        break;
    }
    signal->ReturnToSender();
}

void LeakSensorProcess::writePermanentMask()
{
    if (NVRAMHandler* nvram = NVRAMHandler::instanceForCore(-1))
        (void)nvram->write(nvramHandle, &permanentMask, 1);
}
