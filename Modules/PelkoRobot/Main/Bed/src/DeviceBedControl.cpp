/*
 * Watches whether the three drawers are in place and keeps them locked while someone holds a lock.
 * A poll timer drives the presence side: sensor readings are debounced, a drawer that arrives
 * starts tag detection on its two racks, and changes reach the configuration manager, the LEDs and
 * the event group. The lock side runs as actions: a drawer's first holder opens the solenoid
 * valve, and when no holder is left a timer is started whose expiry closes it. Both sides share
 * drawerPresent and lockHolders, since a drawer must be present to be locked and loses its holders
 * when it is pulled out.
 */
#include "DeviceBedControl.h"

#include "ActionBedControl.h"
#include "BedControlNotificationSig.h"
#include "DeviceBedConfigMgr.h"
#include "DiagBuffer.h"
#include "DiagCounter.h"
#include "EventController.h"
#include "FPGADriver.h"
#include "HwLocation.h"
#include "LEDHandler.h"
#include "OSUtilClock.h"
#include "OpSeqActionSerial.h"
#include "RackTagHandle.h"
#include "SolenoidValveActionNotAborting.h"
#include "SolenoidValveDeviceNotAborting.h"
#include "TagActivationCmdSig.h"
#include "TagDataCmdSig.h"
#include "TagEventSig.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceForced.h"

namespace
{
TraceScope bedControlScope("DeviceBedControl");

// The wiring does not follow the drawer order: drawer 1 has sensor bit 0x2, LED 2 and valve 0.
// Code must therefore go through this table with the zero-based drawer index.
struct DrawerHardware
{
    uint32_t sensorBit;
    int32_t led;
    uint8_t valve;
};
// Drawers 1 (left), 2 (middle) and 3 (right).
constexpr DrawerHardware DRAWERS[] = {{0x2, 2, 0}, {0x1, 1, 1}, {0x4, 0, 2}};
constexpr int32_t LOCK_VALVE_DEVICE = 3;
constexpr uint32_t POLL_MS = 100;
constexpr uint32_t RELEASE_MS = 2000;
constexpr uint32_t FORCED_RELEASE_MS = 100;
// At one reading per 100 ms, a drawer counts as present on the fourth set reading, after roughly
// 0.4 s.
constexpr int32_t PRESENT_READINGS = 4;
// Counted in polls since the drawer became present: 15 are about 1.5 s, and the 30 of the late
// response about 3 s.
constexpr int32_t FIRST_RESPONSE_POLLS = 15;
constexpr int32_t LATE_RESPONSE_POLLS = 30;
constexpr int32_t EVENT_DRAWER_PRESENCE = 29700;
constexpr int32_t EVENT_REMOVED_WHILE_LOCKED = 29799;
constexpr uint32_t ROBOT_GROUPS = 6;
constexpr uint32_t POLL_COOKIE = 0;
constexpr uint32_t RELEASE_COOKIE = 1;
// The serial numbers of the simulated racks of drawers 2 and 3 begin with this.
constexpr const char* SIM_SERIAL_PREFIX = "SIMRACK";
constexpr const char* SIM_PART_NUMBER = "P5120-60025";

std::string DrawerName(int32_t index)
{
    return std::to_string(index + 1);
}
}  // namespace

DeviceBedControl* DeviceBedControl::instance()
{
    static DeviceBedControl device;
    return &device;
}

// Two racks per drawer, front before back: index 4 gives drawer slot 1 and rack slot 1, the back
// rack of drawer 2. rackTags owns the handles, and the map by name just points at them.
DeviceBedControl::DeviceBedControl() : BedDevice("DeviceBedControl", bedControlScope, true)
{
    for (int32_t index = 1; index <= 6; ++index)
    {
        auto& slot = rackTags[static_cast<size_t>((index - 1) / 2)][static_cast<size_t>((index - 1) % 2)];
        slot = std::make_unique<RackTagHandle>(*this, index);
        rackTagsByName[slot->getTagName()] = slot.get();
    }
}

DeviceBedControl::~DeviceBedControl() = default;

RackTagHandle* DeviceBedControl::findRackTag(const std::string& tagName) const
{
    const auto found = rackTagsByName.find(tagName);
    return found != rackTagsByName.end() ? found->second : nullptr;
}

// The reverse of the constructor's layout, with null for an index outside 1 to 6.
RackTagHandle* DeviceBedControl::getRackTagByIndex(int32_t hwLocationIndex) const
{
    if (hwLocationIndex < 1 || hwLocationIndex > 6)
        return nullptr;
    return rackTags[static_cast<size_t>((hwLocationIndex - 1) / 2)][static_cast<size_t>((hwLocationIndex - 1) % 2)].get();
}

// The drawer is checked before the container. A null result comes with a non-zero error.
RackTagHandle* DeviceBedControl::getRackTag(int32_t drawer, int32_t container, int32_t& error) const
{
    error = drawer < 1 || drawer > 3 ? RE_INVALID_DRAWER : container < 1 || container > 2 ? RE_INVALID_CONTAINER : 0;
    return error == 0 ? rackTags[static_cast<size_t>(drawer - 1)][static_cast<size_t>(container - 1)].get() : nullptr;
}

// Takes the zero-based index and does not check it, unlike the lookups that take drawer numbers.
int32_t DeviceBedControl::getLockCount(int32_t drawerIndex) const
{
    return static_cast<int32_t>(lockHolders[static_cast<size_t>(drawerIndex)].size());
}

// The return value tells who owns the signal: true means the tag is one of this device's racks and
// the signal has been freed, false leaves it with the caller.
bool DeviceBedControl::handleTagActivationCmdSig(TagActivationCmdSig* signal)
{
    if (findRackTag(signal->getTagName()) == nullptr)
        return false;
    // A tag file the reader cannot read puts the tag into its error state, and a later activation fails:
    // the rack then has no tag data, and the program goes on.
    if (signal->getResult() != 0)
        TRACE_FORCE_STREAM("DeviceBedControl::handleTagActivationCmdSig: " << signal->getTagName()
                                                                           << " activation failed " << signal->getResult());
    signal->free();
    return true;
}

// An event for an unknown tag name is ignored. The signal is not freed here.
void DeviceBedControl::handleTagEventSig(TagEventSig* signal)
{
    if (RackTagHandle* rack = findRackTag(signal->getTagName()))
        rack->handleTagEvent(*signal);
}

void DeviceBedControl::handleTagDataCmdSig(TagDataCmdSig* signal)
{
    if (RackTagHandle* rack = findRackTag(signal->getTagName()))
        rack->handleTagDataCmd(*signal);
}

// Sends the whole picture of one drawer, its presence and the latched tag data of both racks, so
// the receiver needs no earlier message to make sense of it. The parameter counts from 0, the
// drawer in the message from 1.
void DeviceBedControl::updateContainerTagClients(int32_t drawerIndex)
{
    const auto index = static_cast<size_t>(drawerIndex);
    auto* notification = new BedControlNotificationSig();
    notification->drawer = drawerIndex + 1;
    notification->present = drawerPresent[index];
    notification->front = rackTags[index][0]->getLatchedBlock();
    notification->back = rackTags[index][1]->getLatchedBlock();
    notification->Send(DeviceBedConfigMgr::getInstance()->getHostPid());
}

// The diagnostic buffers and counters come into being here, which is why the code that writes to
// them checks for null first.
void DeviceBedControl::initPhase2(InitSignal* signal)
{
    BedDevice::initPhase2(signal);
    for (size_t drawer = 0; drawer < 3; ++drawer)
    {
        for (auto& rack : rackTags[drawer])
            rack->initPhase2(signal);
        const std::string name = "PTB_LOCK" + DrawerName(static_cast<int32_t>(drawer));
        lockDiag[drawer] = std::make_unique<DiagBuffer>(name, "%d, %s", 0, 30, 0, 4);
        lockDiag[drawer]->setHeader("Time, lockDeviceCnt, device, ticks, ...");
        lockCounter[drawer] = std::make_unique<DiagCounter>(name + "_CNT", 2, 2, 0, 0, std::string(), std::string(), 1);
    }
    drawerDiag = std::make_unique<DiagBuffer>("PTB_DRAWER", "%d,%d,%d", 0, 20, 0, 4);
    drawerDiag->setHeader("Time,leftPresent,middlePresent,rightPresent");
}

void DeviceBedControl::initPhase5(InitSignal* signal)
{
    BedDevice::initPhase5(signal);
    for (auto& drawer : rackTags)
        for (auto& rack : drawer)
            rack->initPhase5();
}

// Starts the polling and switches simulation on, with drawers 2 and 3 present and a tagged rack at
// the front of each.
void DeviceBedControl::initPhase6(InitSignal* signal)
{
    BedDevice::initPhase6(signal);
    pollTimer = OSUtil::SetTimer(POLL_MS, POLL_COOKIE, -1, this);
    simulationOn = true;
    for (int32_t drawer = 2; drawer <= 3; ++drawer)
    {
        simDrawerPresent[static_cast<size_t>(drawer - 1)] = true;
        for (auto& rack : rackTags[static_cast<size_t>(drawer - 1)])
            rack->setSimMode(true);
        RackTagHandle& front = *rackTags[static_cast<size_t>(drawer - 1)][0];
        front.setSimPresent(true);
        ContainerTagDataBlock block(indexOf(drawer, 1));
        block.setPN(SIM_PART_NUMBER);
        // Drawer 2 gets the serial number SIMRACK201 and drawer 3 gets SIMRACK301.
        block.setSN(std::string(SIM_SERIAL_PREFIX) + std::to_string(drawer * 100 + 1));
        front.setSimTagData(block);
    }
}

// The release timers are set to null once killed, so a late expiry finds no match in
// handleUnlockTimer.
void DeviceBedControl::deinitPhase5(DeInitSignal* signal)
{
    for (auto& drawer : rackTags)
        for (auto& rack : drawer)
            rack->deinitPhase5();
    for (IntervalTimer*& timer : releaseTimer)
    {
        if (timer != nullptr)
            OSUtil::KillTimer(timer);
        timer = nullptr;
    }
    BedDevice::deinitPhase5(signal);
}

void DeviceBedControl::deinitPhase6(DeInitSignal* signal)
{
    if (pollTimer != nullptr)
    {
        OSUtil::StopTimer(pollTimer);
        OSUtil::KillTimer(pollTimer);
        pollTimer = nullptr;
    }
    BedDevice::deinitPhase6(signal);
}

void DeviceBedControl::receiveSignal(SigBase* signal)
{
    if (auto* expiry = signalCast<TimeOverSignal>(signal))
        handleTimeOverSignal(expiry);
    else
        BedDevice::receiveSignal(signal);
}

// Presence is polled first, so a drawer found missing loses its holders in the same poll and is
// then left out of the blinking. An expiry of the poll timer passes through handleUnlockTimer
// without a match, and the signal is freed once for both kinds of timer.
void DeviceBedControl::handleTimeOverSignal(TimeOverSignal* signal)
{
    if (pollTimer != nullptr && signal->getTimer() == pollTimer)
    {
        pollDrawerPresence();
        checkRemovedWhileLocked();
        blinkLockedDrawerLeds();
    }
    handleUnlockTimer(*signal);
    signal->free();
}

// Simulation replaces the bits of the three drawers and keeps the rest of the register. With just
// drawers 2 and 3 simulated as present, a reading of 0x7 becomes 0x5. Without an FPGA driver the
// bits start at 0.
uint32_t DeviceBedControl::readDrawerSensors() const
{
    uint32_t bits = FPGADriver::exists() ? FPGADriver::instance()->GetRegister32(DRAWER_SENSOR_REGISTER) : 0;
    if (simulationOn)
        for (size_t drawer = 0; drawer < 3; ++drawer)
            bits = simDrawerPresent[drawer] ? bits | DRAWERS[drawer].sensorBit : bits & ~DRAWERS[drawer].sensorBit;
    return bits;
}

// Debounces the sensors, starts or ends the presence of a drawer and runs its tag response
// timeouts. The event goes out once per poll, however many drawers changed in it.
void DeviceBedControl::pollDrawerPresence()
{
    const uint32_t bits = readDrawerSensors();
    bool changed = false;
    for (size_t drawer = 0; drawer < 3; ++drawer)
    {
        auto& racks = rackTags[drawer];
        if (drawerPresent[drawer])
        {
            // The count starts at 0 when the drawer becomes present, so the following poll is
            // number 1. Comparing for equality makes each timeout run once per stay of the drawer.
            const int32_t ticks = ++tagResponseTicks[drawer];
            if (ticks == FIRST_RESPONSE_POLLS)
            {
                for (auto& rack : racks)
                    rack->firstResponseTimeOut();
                // The arrival of a drawer sends no notification from this method; the clients hear
                // from it here, after the racks have dealt with the missing responses.
                updateContainerTagClients(static_cast<int32_t>(drawer));
            }
            else if (ticks == LATE_RESPONSE_POLLS)
                for (auto& rack : racks)
                    rack->lateResponseDelayTimeOut();
        }
        const bool set = (bits & DRAWERS[drawer].sensorBit) != 0;
        // The count moves just on readings that contradict the current state. Set readings take it
        // through 1, 2 and 3 to 4, where the drawer becomes present, and four clear readings take
        // it back to 0, where it is gone. The order of the conditions matters, as the increment
        // must not run for a drawer already present.
        if (set && !drawerPresent[drawer] && ++presenceCount[drawer] >= PRESENT_READINGS)
        {
            drawerPresent[drawer] = true;
            tagResponseTicks[drawer] = 0;
            for (auto& rack : racks)
                rack->startTagDetection();
            updateDrawerLed(static_cast<int32_t>(drawer));
            changed = true;
        }
        else if (!set && drawerPresent[drawer] && --presenceCount[drawer] <= 0)
        {
            drawerPresent[drawer] = false;
            presenceCount[drawer] = 0;
            // The racks are told before the clients, because the notification reads the latched
            // blocks from them.
            for (auto& rack : racks)
                rack->clearDrawerPresent();
            updateContainerTagClients(static_cast<int32_t>(drawer));
            updateDrawerLed(static_cast<int32_t>(drawer));
            changed = true;
        }
    }
    if (!changed)
        return;
    const int32_t left = drawerPresent[0] ? 1 : 0;
    const int32_t middle = drawerPresent[1] ? 1 : 0;
    const int32_t right = drawerPresent[2] ? 1 : 0;
    // The digits stand for left, middle and right: the middle and right drawers present without
    // the left one give 11, and the left one alone gives 100.
    EventController::sendEventToGroup(ROBOT_GROUPS, 'V', EVENT_DRAWER_PRESENCE, 100 * left + 10 * middle + right, 0, 0);
    if (drawerDiag != nullptr)
        drawerDiag->enter(nullptr, left, middle, right);
}

void DeviceBedControl::checkRemovedWhileLocked()
{
    for (size_t drawer = 0; drawer < 3; ++drawer)
    {
        if (drawerPresent[drawer] || lockHolders[drawer].empty())
            continue;
        // The holders go first: updateDrawerLed leaves a locked drawer's LED alone, and with the
        // map empty the next poll does not report the same removal again.
        lockHolders[drawer].clear();
        if (lockDiag[drawer] != nullptr)
            lockDiag[drawer]->enter(nullptr, 0, "removed while locked");
        EventController::sendError(EVENT_REMOVED_WHILE_LOCKED, static_cast<int32_t>(drawer) + 1);
        releaseSolenoid(static_cast<int32_t>(drawer));
        updateDrawerLed(static_cast<int32_t>(drawer));
    }
}

// Works in a cycle of 1500 ms, with phase 0 for the first 500 ms and phase 1 for the rest: tick
// 3200 leaves 200 and gives 0, tick 3700 leaves 700 and gives 1. The LEDs are switched when the
// phase changes, not on every poll.
void DeviceBedControl::blinkLockedDrawerLeds()
{
    const int32_t phase = OSUtil::GetMsTicks() % 1500 < 500 ? 0 : 1;
    if (phase == ledBlinkPhase)
        return;
    ledBlinkPhase = phase;
    for (size_t drawer = 0; drawer < 3; ++drawer)
        if (!lockHolders[drawer].empty())
            LEDHandler::switchAuxLed(DRAWERS[drawer].led, phase, 255);
}

// Shows presence on an unlocked drawer. While there are holders the LED belongs to the blinking,
// so the holders must be up to date before this is called.
void DeviceBedControl::updateDrawerLed(int32_t drawerIndex)
{
    const auto drawer = static_cast<size_t>(drawerIndex);
    if (!lockHolders[drawer].empty())
        return;
    LEDHandler::switchAuxLed(DRAWERS[drawer].led, drawerPresent[drawer] ? 1 : 0, 255);
}

// Closing the valve lets the drawer go; jobDrawerLock opens it to hold the drawer. Without a valve
// device the call does nothing.
void DeviceBedControl::releaseSolenoid(int32_t drawerIndex)
{
    // Its return is freed by the device, not taken for a sub-action of the running job.
    if (SolenoidValveDeviceNotAborting::exists())
        executeActionToSelf(new SolenoidValveActionNotAborting(LOCK_VALVE_DEVICE, SolenoidValveActionNotAborting::JOB_CLOSE,
                                                               DRAWERS[static_cast<size_t>(drawerIndex)].valve));
}

void DeviceBedControl::handleUnlockTimer(const TimeOverSignal& signal)
{
    for (size_t drawer = 0; drawer < 3; ++drawer)
    {
        // A drawer with no release pending has a null slot, which must not be compared with the
        // signal's timer.
        if (releaseTimer[drawer] == nullptr || releaseTimer[drawer] != signal.getTimer())
            continue;
        // The one-shot timer is gone once it fired.
        releaseTimer[drawer] = nullptr;
        // A lock taken while the timer ran keeps the solenoid engaged.
        if (lockHolders[drawer].empty())
            releaseSolenoid(static_cast<int32_t>(drawer));
        updateDrawerLed(static_cast<int32_t>(drawer));
    }
}

// Meant to be called after the holders have changed. Names and lock ticks are written in pairs, as
// in "A, 1200, B, 1500".
void DeviceBedControl::logHolders(int32_t drawerIndex)
{
    const auto drawer = static_cast<size_t>(drawerIndex);
    std::string holders;
    for (const auto& [name, ticks] : lockHolders[drawer])
        holders += (holders.empty() ? "" : ", ") + name + ", " + std::to_string(ticks);
    TRACE_STREAM(traceScope(), 1, getName() << ": drawer " << drawerIndex + 1 << " holders: " << holders);
    if (lockDiag[drawer] != nullptr)
        lockDiag[drawer]->enter(nullptr, static_cast<int32_t>(lockHolders[drawer].size()), holders.c_str());
}

void DeviceBedControl::doAction(uint32_t channel, bool abortRequested)
{
    auto* action = signalCast<ActionBedControl>(getCurrentAction(channel));
    if (action == nullptr)
    {
        BedDevice::doAction(channel, abortRequested);
        return;
    }
    if (action->job == ActionBedControl::JOB_DRAWER_LOCK)
        jobDrawerLock(*action, channel);
    else if (action->job == ActionBedControl::JOB_DRAWER_UNLOCK)
        jobDrawerUnlock(*action, channel);
    else
        BedDevice::doAction(channel, abortRequested);
}

// Runs in up to two passes. The first checks the drawer, enters the requester and, for a single
// holder, starts opening the valve as a sub-action; the second finishes the action once the valve
// is done. With further holders, or without a valve device, the first pass finishes it.
void DeviceBedControl::jobDrawerLock(ActionBedControl& action, uint32_t channel)
{
    if (getState(channel) != 0)
    {
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    }
    if (action.drawer < 1 || action.drawer > 3)
    {
        finishAction(ActionBedControl::RE_DRAWER_INVALID_POS, channel);
        return;
    }
    const auto drawer = static_cast<size_t>(action.drawer - 1);
    if (!drawerPresent[drawer])
    {
        finishAction(ActionBedControl::RE_DRAWER_NOT_PRESENT, channel);
        return;
    }
    auto& holders = lockHolders[drawer];
    // Tested before the requester is entered, so the counter counts changes from free to locked
    // and not requests.
    if (holders.empty() && lockCounter[drawer] != nullptr)
        lockCounter[drawer]->add(1);
    // A requester that asks again gets new ticks but no second hold, so one unlock is enough to
    // end it.
    holders[action.requester] = OSUtil::GetMsTicks();
    logHolders(action.drawer - 1);
    if (holders.size() != 1 || !SolenoidValveDeviceNotAborting::exists())
    {
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    }
    executeSubAction(new OpSeqActionSerial(new SolenoidValveActionNotAborting(
                         LOCK_VALVE_DEVICE, SolenoidValveActionNotAborting::JOB_OPEN, DRAWERS[drawer].valve)),
                     channel);
    updateDrawerLed(action.drawer - 1);
}

// Removes one holder, or the whole map when the requester is the device itself. The valve is not
// closed here but by handleUnlockTimer, so the action can finish while the solenoid is still
// engaged.
void DeviceBedControl::jobDrawerUnlock(ActionBedControl& action, uint32_t channel)
{
    if (getState(channel) != 0)
    {
        updateDrawerLed(action.drawer - 1);
        finishAction(OpSeqAction::RA_DONE, channel);
        return;
    }
    if (action.drawer < 1 || action.drawer > 3)
    {
        finishAction(RE_INVALID_DRAWER, channel);
        return;
    }
    const auto drawer = static_cast<size_t>(action.drawer - 1);
    const bool forced = action.requester == getName();
    if (forced)
    {
        lockHolders[drawer].clear();
        if (lockDiag[drawer] != nullptr)
            lockDiag[drawer]->enter(nullptr, 0, "force unlock");
    }
    else
    {
        // Erasing a requester that holds nothing changes nothing. If the drawer has no holders at
        // all, the release timer is still started anew.
        lockHolders[drawer].erase(action.requester);
        logHolders(action.drawer - 1);
    }
    if (lockHolders[drawer].empty())
    {
        // A pending timer is killed before its slot is overwritten, so one release timer runs per
        // drawer. A lock and unlock within the 2000 ms thus start the full delay again instead of
        // releasing at the earlier time.
        if (releaseTimer[drawer] != nullptr)
            OSUtil::KillTimer(releaseTimer[drawer]);
        releaseTimer[drawer] = OSUtil::SetTimer(forced ? FORCED_RELEASE_MS : RELEASE_MS, RELEASE_COOKIE, 1, this);
    }
    updateDrawerLed(action.drawer - 1);
    finishAction(OpSeqAction::RA_DONE, channel);
}
