// The valve's start-up: the drive query once the drive's connection and the valve tag are both there,
// taking the mounted valve into service, and the drive's messages.
#include "RotaryValve.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "GPInfoSignal.h"
#include "InstructionSignal.h"
#include "NVRAMHandler.h"
#include "OSUtilSignal.h"
#include "PressureLimitTable.h"
#include "RemoteTorvilanEventSig.h"
#include "RotaryValveCommandTable.h"
#include "RotaryValveModeDummy.h"
#include "RotaryValveTrace.h"
#include "RotaryValveTriggers.h"
#include "SignalHandle.h"
#include "Trace.h"
#include "ValveTagSignal.h"

#include <cstring>
#include <memory>

namespace
{
// A reference to the process's shared scope, so the trace lines here appear under the same scope
// as those of its other files.
TraceScope& scope = rotaryValveTrace;

// A fixed number of bytes, compared and stored whole, with no terminating zero required.
constexpr uint32_t PART_NUMBER_LENGTH = 9;
constexpr uint8_t DRIVE_MESSAGE_LENGTH = 8;
constexpr size_t CONFIG_TEXT_LENGTH = 20;

// Tenths of a degree to 1/1440 of a turn, truncated toward zero.
int16_t toEncoder(int32_t tenths)
{
    // Multiplying first keeps the precision: 900 tenths give 360, and -26 give -10.4, cut to -10.
    // Dividing first would turn every angle below a full turn into 0.
    return static_cast<int16_t>(tenths * 1440 / 3600);
}
}  // namespace

// Can be called after either event, in either order. startup() empties heldTag, so a further call
// does nothing until another tag is held.
void RotaryValve::runStartupIfReady()
{
    if (connectionSeen && heldTag != nullptr)
        startup();
}

// Sends without waiting for a reply. Callers pass data allocated with new, or none, and do not
// touch it afterwards.
void RotaryValve::sendDrive(uint8_t command, uint8_t* data, uint8_t length)
{
    OSUtil::Send(new CanSlaveAppDataSig(canSlaveGroup, command, data, length), canSlaveProxyPid);
}

// Waits for the drive's answer, for at most DRIVE_QUERY_MS.
bool RotaryValve::queryDrive()
{
    SignalHandle<CanSlaveAppDataSig> reply(CanSlaveAppDataSig::sendAndWaitReply(
        new CanSlaveAppDataSig(canSlaveGroup, CMD_DRIVE_QUERY, nullptr, 0), canSlaveProxyPid, DRIVE_QUERY_MS));
    // An empty reply tells of no drive.
    uint8_t first = 0;
    // No reply, an empty reply and a first byte of 0 all count as no drive. The null test has to
    // come first, as the other two read the reply.
    return reply != nullptr && reply->copyData(&first, 1) == 1 && first != 0;
}

void RotaryValve::startup()
{
    const bool drivePresent = queryDrive();
    // Moving the tag out empties heldTag, so the same tag cannot start this sequence twice.
    SignalHandle<ValveTagSignal> tag = std::move(heldTag);
    // Stored as nine zero bytes, which differ from any non-empty part number text, so the next
    // valid tag counts as a changed part.
    const uint8_t noPart[PART_NUMBER_LENGTH] = {};
    if (tag->isValid())
    {
        takeValveIntoService(*tag, drivePresent);
        return;
    }
    const int32_t hardware = trigger(RotaryValveTriggers::TORVILAN_HARDWARE);
    if (drivePresent)
        TRACE_STREAM(scope, 1, GetName() << " calls startupDone with no pod present");
    else
        TRACE_STREAM(scope, 1, GetName() << " calls startupDone with no drive present");
    // A pid of -1 means there is no such service to inform.
    if (torvilanRemoteServicePid != -1)
        OSUtil::Send(new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_CONFIG, static_cast<uint16_t>(hardware),
                                                false, false, "unknown"),
                     torvilanRemoteServicePid);
    // Without a valid tag, DETECTED depends on the drive's answer alone, while INIT_DONE below is
    // sent in either case, so start-up also ends with no valve or drive.
    if (drivePresent)
        EventController::sendTrigger(trigger(RotaryValveTriggers::DETECTED));
    EventController::sendTrigger(trigger(RotaryValveTriggers::INIT_DONE));
    // A valve in service keeps its part number: a later failed read of its tag changes nothing stored.
    if (currentMode == MODE_NONE)
        (void)NVRAMHandler::instanceForCore()->write(partNumberBlock, noPart, PART_NUMBER_LENGTH);
}

// Brings a valve with a valid tag into use: drive geometry, pressure limits, stored settings and
// finally the mode. The position maps must be complete, including the swap for legacy valves,
// before the mode receives them.
void RotaryValve::takeValveIntoService(const ValveTagSignal& tag, bool drivePresent)
{
    if (!drivePresent)
    {
        // A drive that did not answer the query is sent a reset before the geometry.
        auto* reset = new uint8_t[1]{1};
        sendDrive(CMD_DRIVE_RESET, reset, 1);
    }
    TRACE_STREAM(scope, 1, GetName() << " calls startupDone with present = true");
    uint8_t exA = 0;
    uint8_t exB = 0;
    tag.getExBytes(exA, exB);
    int32_t angle = toEncoder(tag.bpAngle());
    // Negative angles wrap into one turn: -900 tenths give -360, which becomes ENCODER_TURN - 360.
    if (angle < 0)
        angle += RotaryValveMode::ENCODER_TURN;
    // The angle goes out high byte first: 360 is sent as 1 and 104.
    sendDrive(CMD_DRIVE_GEOMETRY,
              new uint8_t[4]{exA, exB, static_cast<uint8_t>(angle >> 8), static_cast<uint8_t>(angle & 0xFF)}, 4);

    std::string partNumber;
    uint8_t ports = 0;
    uint8_t positions = 0;
    int16_t offset = 0;
    int16_t step = 0;
    int16_t maxPressure = 0;
    tag.getValveData(partNumber, ports, positions, offset, step, maxPressure);
    ValvePathMap::Map positionMap = tag.positionMap();
    // A tag without a map gets consecutive ports: with 6 positions, keys 1 to 6 map to ports 0 to
    // 5.
    if (positionMap.empty())
    {
        for (uint8_t k = 1; k <= positions; ++k)
            positionMap[k] = static_cast<uint8_t>(k - 1);
    }
    // Has the same keys as positionMap but always the value key - 1, whatever port the tag
    // assigns. For a map filled in by default the two are equal.
    ValvePathMap::Map remoteMap;
    for (const auto& [key, port] : positionMap)
        remoteMap[key] = static_cast<uint8_t>(key - 1);
    // Counts the entries of the map, which need not equal the positions figure from the tag.
    pressureTable->setPositionCount(static_cast<uint8_t>(positionMap.size()));
    pressureTable->setValveLimit(static_cast<uint16_t>(maxPressure));
    if (torvilanRemoteServicePid != -1)
        OSUtil::Send(new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_CONFIG,
                                                static_cast<uint16_t>(trigger(RotaryValveTriggers::TORVILAN_HARDWARE)),
                                                false, true, partNumber.substr(0, CONFIG_TEXT_LENGTH)),
                     torvilanRemoteServicePid);
    // Sent for every valid tag, even if the drive did not answer, unlike in startup().
    EventController::sendTrigger(trigger(RotaryValveTriggers::DETECTED));
    EventController::sendTrigger(trigger(RotaryValveTriggers::POD_PRESENT));

    char stored[PART_NUMBER_LENGTH] = {};
    NVRAMHandler* nvram = NVRAMHandler::instanceForCore();
    (void)nvram->read(partNumberBlock, stored, PART_NUMBER_LENGTH);
    // Zero-filled, so a short part number is compared with zero padding; of a longer one only the
    // first nine characters count.
    char fromTag[PART_NUMBER_LENGTH] = {};
    std::memcpy(fromTag, partNumber.data(), std::min<size_t>(partNumber.size(), PART_NUMBER_LENGTH));
    const bool partChanged = std::memcmp(stored, fromTag, PART_NUMBER_LENGTH) != 0;

    // Exchanges the two positions in both maps: a default map of 1 to 0 and 2 to 1 becomes 1 to 1
    // and 2 to 0. The size is checked first because operator[] would silently add a missing key.
    if (positions == 2 && (ports == 6 || ports == 10))
    {
        TRACE_STREAM(scope, 1, GetName() << " found legacy valve 2/" << int{ports} << ", changing remote positions");
        if (positionMap.size() != 2)
            PANIC("unexpected size");
        std::swap(positionMap[1], positionMap[2]);
        std::swap(remoteMap[1], remoteMap[2]);
    }
    mode->setValveIdentity(partNumber, ports, positions, tag.maxTemperature());
    // Only the dummy mode takes the geometry. For any other mode the cast gives null and its maps
    // stay as they are.
    if (auto* dummy = dynamic_cast<RotaryValveModeDummy*>(mode.get()))
        dummy->setValveGeometry(positionMap, remoteMap, toEncoder(offset), toEncoder(step), partChanged);

    // A different part loses the settings of the one before it: the default instructions are sent
    // and the path map is emptied, both in storage and in the current mode.
    if (partChanged)
    {
        (void)nvram->write(partNumberBlock, fromTag, PART_NUMBER_LENGTH);
        for (const std::string& instruction : RotaryValveCommandTable::defaultInstructions(valveIndex))
            InstructionSignal::sendUnanswered(parserPid, instruction);
        TRACE_STREAM(scope, 1, GetName() << " sends default position to parser");
        storePathMap({});
        (void)mode->setPathMap({});
    }
    // A valve already in service ends here with its identity renewed and its mode unchanged.
    if (currentMode != MODE_NONE)
        return;
    // Set before the job check, so that the request stands if the switch has to wait;
    // onDriveMessage calls tryModeSwitch after each message it handles.
    requestedMode = MODE_NORMAL;
    OSUtil::Send(new GPInfoSignal(0, 0, ""), positionClusterServerPid);
    if (canSlaveValveServicePid != -1)
        OSUtil::Send(new GPInfoSignal(0, 0, ""), canSlaveValveServicePid);
    // A raw move of the service command may still be under way: the change waits for its reply.
    if (mode->hasPendingJob())
        TRACE_STREAM(scope, 1, GetName() << " takes MODE_NORMAL once the drive's jobs are done");
    else
        switchMode();
}

// Storage is written and the event sent only if toImage returns true, whereas the text form is
// renewed every time.
void RotaryValve::storePathMap(const ValvePathMap::Map& map)
{
    if (ValvePathMap::toImage(map, pathMapImage))
    {
        (void)NVRAMHandler::instanceForCore()->write(pathMapBlock, pathMapImage.data(),
                                                     static_cast<uint32_t>(pathMapImage.size()));
        EventController::sendEvent('V', trigger(RotaryValveTriggers::PATH_MAP_EVENT), 0);
    }
    pathMapText = ValvePathMap::toText(map);
}

void RotaryValve::onDriveMessage(CanSlaveAppDataSig& message)
{
    uint8_t data[DRIVE_MESSAGE_LENGTH] = {};
    if (message.getDataLength() != DRIVE_MESSAGE_LENGTH)
    {
        // A drive message of another length (a late query reply among them) carries no switch.
        TRACE_STREAM(scope, 1, GetName() << " drops drive message " << int{message.getCommand()} << " of length "
                                         << int{message.getDataLength()});
        return;
    }
    (void)message.copyData(data, DRIVE_MESSAGE_LENGTH);
    // The values arrive high byte first: 1 and 104 give 360.
    const auto encoder = static_cast<uint16_t>(data[0] << 8 | data[1]);
    const auto switchTime = static_cast<uint16_t>(data[2] << 8 | data[3]);
    const auto indexOffset = static_cast<uint16_t>(data[4] << 8 | data[5]);
    uint16_t error = data[7];
    // Replaces the drive's own error with 1 for a single message. The flag is cleared only here,
    // past the length check, so a dropped message does not use it up.
    if (forcedError)
    {
        error = 1;
        forcedError = false;
    }
    const uint8_t command = message.getCommand();
    if (command == RotaryValveMode::CMD_VALVE_SWITCH)
        OSUtil::Send(new GPInfoSignal(0, 0, ""), valveTagHandlerPid);
    // The logs exist from INIT phase 2 on.
    if (switchLog != nullptr && command == RotaryValveMode::CMD_VALVE_SWITCH)
        switchLog->enter(nullptr, mode->getSwitchCount(), int{switchTime});
    else if (switchLog != nullptr && command == RotaryValveMode::CMD_VALVE_INIT)
        switchLog->enter(nullptr, 0, int{switchTime});
    // An index offset of 0 is not logged.
    if (indexOffsetLog != nullptr && indexOffset != 0)
        indexOffsetLog->enter(nullptr, int{indexOffset});
    // The current mode must finish with the message before tryModeSwitch may replace it. The log
    // entry above reads the switch count before the mode has handled this message.
    mode->receiveSlaveMessage(command, encoder, error);
    tryModeSwitch();
}
