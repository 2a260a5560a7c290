/*
 * Stands in for a valve without moving a drive: an accepted position becomes the actual position
 * at once and is reported by an event. Home positions, the time table and run or analysis commands
 * count while pathUsage is 0; otherwise the position comes from the path map. The exception is
 * receiveTildeCommand, which does queue drive commands, and receiveSlaveMessage handles their
 * answers.
 */
#include "RotaryValveModeDummy.h"

#include "Assertion.h"
#include "EventController.h"
#include "PressureLimitTable.h"
#include "SyncSignal.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope scope("RotaryValveModeDummy");

constexpr uint8_t DEFAULT_POSITIONS = 16;
constexpr int32_t STORE_REPORT = 0;
constexpr int32_t STORE_REPLACE = 2;
}  // namespace

// Starts at position 1 and path 1, with no init to wait for.
RotaryValveModeDummy::RotaryValveModeDummy(const std::string& valveName, uint8_t canGroup, const EventIds& ids,
                                           PressureLimitTable* pressureTable)
    : RotaryValveMode(valveName, ":ModeDummy", canGroup, ids, pressureTable)
{
    paramPosition = setPosition = actualPosition = 1;
    paramPath = actualPath = 1;
    // Valve positions count from 1 and the mapped values from 0: position 1 maps to 0 and position
    // 16 to 15.
    for (uint8_t p = 1; p <= DEFAULT_POSITIONS; ++p)
        positionMap[p] = static_cast<uint8_t>(p - 1);
    TRACE_STREAM(scope, 1, traceName << " created");
}

RotaryValveModeDummy::~RotaryValveModeDummy()
{
    TRACE_STREAM(scope, 1, traceName << " deleted");
}

// Takes the place of a switch job: no reply will follow, so the actual position and its event are
// settled here.
void RotaryValveModeDummy::setValvePosition(uint8_t p)
{
    TRACE_STREAM(scope, 1, traceName << " sets valve position to " << int{p});
    actualPosition = p;
    sendPositionEvent(p, STORE_REPORT);
}

uint16_t RotaryValveModeDummy::receiveHomePos(int8_t position, SyncSignal* sync)
{
    TRACE_STREAM(scope, 1, traceName << " receiveHomePos(" << int{position} << ")");
    // Completed at once and before the check, as no movement will complete it later.
    completeSync(sync);
    if (position < 0)
        return REPLY_OUT_OF_RANGE;
    if (pathUsage == 0 && updateSetPosition(position, 0))
        setValvePosition(setPosition);
    // Kept even while paths are in use, so that setPathUsage(0) can return to it.
    paramPosition = static_cast<uint8_t>(position);
    return 0;
}

// The path is recorded in either case, but it moves the valve only while pathUsage is set.
uint16_t RotaryValveModeDummy::receiveHomePath(uint8_t path, SyncSignal* sync)
{
    TRACE_STREAM(scope, 1, traceName << " receiveHomePath(" << int{path} << ")");
    completeSync(sync);
    const uint8_t q = getPathPosition(path);
    if (pathUsage != 0 && updateSetPosition(static_cast<int8_t>(q), 0))
        setValvePosition(setPosition);
    paramPath = actualPath = path;
    return 0;
}

void RotaryValveModeDummy::receiveTimeTableCommand(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " receiveTimeTableCommand(" << int{position} << ")");
    if (pathUsage == 0 && updateSetPosition(position, 0))
        setValvePosition(setPosition);
}

// Sends a raw encoder value to the drive without looking at positionMap. The value -1 stands for
// an init; for example 5 is queued as a switch to encoder value 5.
uint16_t RotaryValveModeDummy::receiveTildeCommand(int16_t encoder)
{
    if (encoder == -1)
        enqueueCommand(CMD_VALVE_INIT, 0, 0, 0, nullptr, 0);
    else
        enqueueCommand(CMD_VALVE_SWITCH, static_cast<uint16_t>(encoder), 0, 0, nullptr, 0);
    return 0;
}

// The table takes the command, but no PressureLimitSignal is sent from here.
void RotaryValveModeDummy::receivePressureForPosition(TotabSignal& command)
{
    pressureTable->handleCommand(command);
}

bool RotaryValveModeDummy::setPathMap(const std::map<uint8_t, uint8_t>& map)
{
    TRACE_STREAM(scope, 1, traceName << " setPathMap(" << map.size() << ")");
    // The base class gets the new map before the current path is looked up, so a changed entry can
    // move the valve without a new path command.
    RotaryValveMode::setPathMap(map);
    if (pathUsage != 0 && updateSetPosition(static_cast<int8_t>(getPathPosition(paramPath)), 0))
        setValvePosition(setPosition);
    return true;
}

void RotaryValveModeDummy::setPathUsage(uint8_t flag)
{
    TRACE_STREAM(scope, 1, traceName << " setPathUsage(" << int{flag} << ")");
    pathUsage = flag;
    // Switches between the two stored sources. With paramPosition 3 and a path that leads to 5,
    // flag 1 asks for 5 and flag 0 asks for 3 again.
    const uint8_t q = flag != 0 ? getPathPosition(paramPath) : paramPosition;
    if (updateSetPosition(static_cast<int8_t>(q), 0))
        setValvePosition(setPosition);
}

// A reset is answered with its done trigger at once, as no drive reply would bring it. IEV_ERROR
// is accepted and has no effect.
void RotaryValveModeDummy::receiveInternalEvent(int32_t id)
{
    if (id == IEV_RESET)
    {
        TRACE_STREAM(scope, 1, traceName << " sends reset done trigger");
        EventController::sendTrigger(ids.resetDoneTrigger);
    }
    else if (id != IEV_ERROR)
        PANIC("unexpected event");
}

void RotaryValveModeDummy::startAnalysis(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " startAnalysis(" << int{position} << ")");
    if (pathUsage != 0)
        return;
    // Must be saved before updateSetPosition replaces setPosition; stopAnalysis passes it on
    // later. With paths in use nothing is saved.
    analysisStartPosition = setPosition;
    if (updateSetPosition(position, 0))
        setValvePosition(setPosition);
}

void RotaryValveModeDummy::startRun(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " startRun(" << int{position} << ")");
    if (pathUsage != 0)
        return;
    runStartPosition = setPosition;
    if (updateSetPosition(position, 0))
        setValvePosition(setPosition);
}

// Hands over the position saved by startRun as second argument, where the start commands pass 0.
void RotaryValveModeDummy::stopRun(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " stopRun(" << int{position} << ")");
    if (pathUsage == 0 && updateSetPosition(position, runStartPosition))
        setValvePosition(setPosition);
}

void RotaryValveModeDummy::stopAnalysis(int8_t position)
{
    TRACE_STREAM(scope, 1, traceName << " stopAnalysis(" << int{position} << ")");
    if (pathUsage == 0 && updateSetPosition(position, analysisStartPosition))
        setValvePosition(setPosition);
}

// Handles answers to tilde commands only. An answer without a job is dropped.
void RotaryValveModeDummy::receiveSlaveMessage(uint8_t command, uint16_t encoder, uint16_t error)
{
    if (!completeFrontJob())
        return;
    // The event carries the encoder value as received, and -1 after an init. actualPosition is
    // left alone, so the simulated position survives.
    if (command == CMD_VALVE_SWITCH)
    {
        if (error != 0)
            EventController::sendError(ids.switchError, error);
        else
            sendPositionEvent(encoder, STORE_REPLACE);
    }
    else if (command == CMD_VALVE_INIT)
    {
        if (error != 0)
            EventController::sendError(ids.initError, error);
        else
            sendPositionEvent(-1, STORE_REPLACE);
    }
    // What waits behind goes on, also after an error.
    sendFirstMessage();
}

// Replaces the geometry as a whole. Without reset the current positions and path usage stay; with
// it they return to the starting values of the constructor and position 1 is reported.
void RotaryValveModeDummy::setValveGeometry(const std::map<uint8_t, uint8_t>& positions,
                                            const std::map<uint8_t, uint8_t>& remote, int16_t offset, int16_t step,
                                            bool reset)
{
    positionMap = positions;
    remotePositionMap = remote;
    homeOffset = offset;
    positionStep = step;
    if (!reset)
        return;
    paramPosition = setPosition = actualPosition = 1;
    paramPath = actualPath = 1;
    pathUsage = 0;
    sendPositionEvent(1, STORE_REPORT);
    TRACE_STREAM(scope, 1, traceName << " updated position to " << int{setPosition});
}
