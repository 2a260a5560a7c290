/*
 * Answers the sampler's service commands, with the token choosing a setting, a query or a job.
 * Settings are stored in the sampler and queries write their answer back into the same signal. The
 * stored position, volume and program come together later, when the injection mode is reported or
 * the needle is sent to the sample. The equilibration wait and the needle move run inside a
 * robot-locked action that takes over the command's sync signal, so they end after the command
 * handler has returned.
 */
#include "DeviceSampler.h"

#include "ActionSampler.h"
#include "Cosy.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "FixedPoint.h"
#include "OpSeqActionLocked.h"
#include "OpSeqActionWait.h"
#include "RobotLockedAction.h"
#include "SyncSignal.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <sstream>

namespace
{
TraceScope samplerTrace("DeviceSampler");
// Listed and switchable in the trace shell; no line is written to it.
TraceScope remoteServiceTrace("DeviceSamplerRemoteService");

constexpr int32_t TOKEN_ACT_POS = 19601;
constexpr int32_t TOKEN_ACT_VOL = 19602;
constexpr int32_t TOKEN_IPRG = 19700;
constexpr int32_t TOKEN_VOLUME = 19702;
constexpr int32_t TOKEN_EQUILIBRATION = 19704;
constexpr int32_t TOKEN_NAME = 19800;
constexpr int32_t TOKEN_NAME_QUERY = 19801;
constexpr int32_t TOKEN_POSITION = 19802;
constexpr int32_t TOKEN_POSITION_QUERY = 19803;
constexpr int32_t TOKEN_MISSING_VIAL = 19900;
constexpr int32_t TOKEN_STATE = 20000;
constexpr int32_t TOKEN_INJECTION_MODE = 20001;
constexpr int32_t TOKEN_PROGRAM_OVERRIDE = 20002;
constexpr int32_t TOKEN_EQUILIBRATION_WAIT = 20100;
constexpr int32_t TOKEN_NEEDLE_TO_SAMPLE = 20206;
constexpr int32_t COMPONENTS = 5;
constexpr int32_t VOLUME_DECIMALS = 2;

// Writes the five components as reply values 0 to 4, in the order in which Get delivers them.
void answerPosition(TotabSignal& command, const ODF_LocationAddress& position)
{
    int32_t components[COMPONENTS];
    position.Get(components[0], components[1], components[2], components[3], components[4]);
    for (int32_t index = 0; index < COMPONENTS; ++index)
        command.setInt(components[index], static_cast<uint32_t>(index), 0);
}

// An address counts as blank when all five components are zero; one non-zero component makes it a
// real position. This decides both the reported injection mode and whether the needle moves.
bool isBlank(const ODF_LocationAddress& position)
{
    int32_t components[COMPONENTS];
    position.Get(components[0], components[1], components[2], components[3], components[4]);
    for (int32_t component : components)
        if (component != 0)
            return false;
    return true;
}
}  // namespace

// The volume comes in thousandths and is printed with the stream's default six significant digits:
// 500000 gives "500", 10 gives "0.01" and 42949672000 gives "4.29497e+07".
std::string DeviceSampler::normalModeText(const ODF_LocationAddress& position, int64_t volume, int32_t program)
{
    std::ostringstream text;
    text << "NORMAL_A, " << position.ToString() << ", " << static_cast<double>(volume) / 1000 << ", -, -, " << program;
    return text.str();
}

// A token not listed here returns false with no reply code or acknowledgement set. A listed one is
// acknowledged with code 0 even if its handler only started a job; the end of that job is told by
// the reply signal and the action's events.
bool DeviceSampler::handleTotabSignal(TotabSignal* signal)
{
    TotabSignal& command = *signal;
    switch (command.getToken())
    {
    case TOKEN_ACT_POS:
        answerPosition(command, actualPosition);
        break;
    case TOKEN_ACT_VOL:
        // The volume is held in thousandths, so it is divided back before it is answered with two
        // decimals.
        command.setFixedPoint(FixedPoint(static_cast<double>(actualVolume) / 1000, VOLUME_DECIMALS), 0, 0);
        break;
    case TOKEN_IPRG:
        selectProgram(command.getInt(0, 0));
        break;
    case TOKEN_VOLUME:
        // Held as a 64-bit count of thousandths: "12.34" becomes 12340.
        sampleVolume = scaledVolume(command.getFixedPoint(0, 0));
        break;
    case TOKEN_EQUILIBRATION:
        equilibrationTime = command.getFixedPoint(0, 0).toDouble();
        break;
    case TOKEN_NAME:
        sampleName = command.getStr(0, 0);
        EventController::sendEvent('V', EVENT_NAME, 0);
        break;
    case TOKEN_NAME_QUERY:
        command.setStr(sampleName.c_str(), 0, 0);
        break;
    case TOKEN_POSITION:
        setSamplePosition(command);
        break;
    case TOKEN_POSITION_QUERY:
        answerPosition(command, samplePosition);
        break;
    case TOKEN_MISSING_VIAL:
        // Exactly 1 sets the flag; any other number clears it.
        missingVial = command.getInt(0, 0) == 1;
        break;
    case TOKEN_STATE:
        setSampleState(command.getInt(0, 0));
        break;
    case TOKEN_INJECTION_MODE:
        answerInjectionMode();
        break;
    case TOKEN_PROGRAM_OVERRIDE:
        handleProgramOverride(command);
        break;
    case TOKEN_EQUILIBRATION_WAIT:
        waitForEquilibration(command);
        break;
    case TOKEN_NEEDLE_TO_SAMPLE:
        needleToSample(command);
        break;
    default:
        return false;
    }
    command.setReplyCode(0);
    command.setAck(1);
    return true;
}

void DeviceSampler::setSamplePosition(TotabSignal& command)
{
    samplePosition.SetRowColOrIndex(command.getInt(0, 0), command.getInt(1, 0), command.getInt(2, 0),
                                    command.getInt(3, 0), command.getInt(4, 0));
    // Sent after the position is stored, because the event carries the packed number of the new
    // position.
    EventController::sendEvent('V', EVENT_POSITION, samplePosition.ToPackedNumber());
}

void DeviceSampler::setSampleState(int32_t state)
{
    // Repeating the current state leaves no trace line, so the trace shows real changes only.
    if (state == sampleState)
        return;
    TRACE_STREAM(samplerTrace, 1, "NewCosySampleState: " << sampleState << " -> " << state);
    sampleState = state;
}

// The mode goes out as a sync, an event and a log line; no value is written into the command.
// Position, volume and program are read at this moment, so the commands that set them must come
// first.
void DeviceSampler::answerInjectionMode()
{
    std::string mode;
    if (isBlank(samplePosition))
    {
        mode = "BLANK";
        Cosy::sendSync(SYNC_BLANK, 0);
        EventController::sendEvent('V', EVENT_BLANK, 0);
    }
    else
    {
        mode = normalModeText(samplePosition, sampleVolume, effectiveProgram());
        Cosy::sendSync(SYNC_NORMAL, 0);
        EventController::sendEvent('V', EVENT_NORMAL, 0);
    }
    // Without a log only the line is dropped; the sync and the event have already gone out.
    if (injectLog != nullptr)
        injectLog->enter(nullptr, mode.c_str());
}

void DeviceSampler::handleProgramOverride(TotabSignal& command)
{
    // Without a first argument the command is a plain query. With one, the override is stored
    // first, so the answer below already shows the new values.
    if (command.hasArg(0))
    {
        overrideOn = command.getInt(0, 0) != 0;
        overrideProgram = command.getInt(1, 0);
        // Stores the same program again to refresh the selector text, which is built from
        // effectiveProgram() and has to follow the changed override.
        selectProgram(injectionProgram);
    }
    command.setInt(overrideOn ? 1 : 0, 0, 0);
    command.setInt(overrideProgram, 1, 0);
}

void DeviceSampler::selectProgram(int32_t program)
{
    injectionProgram = program;
    Cosy::setListSelectorText(PROGRAM_SELECTOR, std::to_string(effectiveProgram()));
}

void DeviceSampler::waitForEquilibration(TotabSignal& command)
{
    // A first argument of 1 takes the time from the second argument for this wait only; otherwise
    // the stored equilibration time applies.
    const double wait = command.getInt(0, 0) == 1 ? command.getFixedPoint(1, 0).toDouble() : equilibrationTime;
    // With no time to wait, no robot lock is requested and the sync signal stays with the command.
    // The check also keeps negative values away from the unsigned conversion below.
    if (wait <= 0)
        return;
    OpSeqActionLocked* locked = createRobotLockedAction(LOCK_TRANSPORT, command.getInstruction().c_str());
    // Scaled by 1000 and cut to a whole number: 2.5 becomes 2500.
    locked->forwardToDevice(new OpSeqActionWait(static_cast<uint32_t>(wait * 1000)));
    locked->setReplySignal(command.takeSyncSignal());
    locked->execute();
}

void DeviceSampler::needleToSample(TotabSignal& command)
{
    // A blank position moves nothing and takes no lock, yet reports the same done event as a
    // finished move, so a listener sees the same end in both cases.
    if (isBlank(samplePosition))
    {
        EventController::sendEvent('V', EVENT_NEEDLE_DONE, 0);
        return;
    }
    OpSeqActionLocked* locked = createRobotLockedAction(LOCK_TRANSPORT, command.getInstruction().c_str());
    auto* move = new ActionSampler(ActionSampler::JOB_NEEDLE_TO_TARGET, samplePosition);
    // Done, abort and error each get their own event, set before the action is handed to the
    // locked action.
    move->setDoneEvent(EVENT_NEEDLE_DONE);
    move->setAbortEvent(EVENT_NEEDLE_FOLLOWING);
    move->setErrorEvent(EVENT_NEEDLE_FAILED);
    locked->forwardToDevice(move);
    locked->setReplySignal(command.takeSyncSignal());
    locked->execute();
}
