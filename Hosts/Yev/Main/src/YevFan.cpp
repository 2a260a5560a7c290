/*
 * Runs the fan's process: it turns status messages from the CAN slave into a shared status, events
 * and command answers, and passes mode changes on to the slave. Init phase 1 fetches the proxy's
 * process id, which phases 2 and 3 need to register for the group and to create the YevFanDrive.
 * The drive and this process share one YevFanStatus: handleStatus() writes it, while the drive's
 * poll() and the status query read it. Fan errors are left to the drive; temperature errors are
 * reported here.
 */
#include "YevFan.h"

#include "CanSlaveAppSig.h"
#include "EventController.h"
#include "FanHandler.h"
#include "InitSignal.h"
#include "LibraryForm.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "YevFanDrive.h"
#include "YevFanStatus.h"

namespace
{
constexpr const char* NAME = "YevFan";
constexpr int32_t TOKEN_OFFSET = LIBRARY_FORM ? 35500 : 0;
constexpr int32_t TOKEN_MODE = TOKEN_OFFSET + 22400;
constexpr int32_t TOKEN_MODE_QUERY = TOKEN_OFFSET + 22401;
constexpr int32_t TOKEN_STATUS_QUERY = TOKEN_OFFSET + 22402;
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint8_t COMMAND_STATUS = 0;
constexpr uint8_t COMMAND_MODE = 1;
constexpr uint8_t STATUS_LENGTH = 5;
constexpr int32_t FAN_INDEX = 0;

const SyntaxTableEntry COMMAND_ROWS[] = {
    {"FAN:~MODE <inout:Int_0_2>", TOKEN_MODE, NAME, nullptr, NON_OFFICIALS},
    {"FAN:~MODE? <out:Int_0_2>", TOKEN_MODE_QUERY, NAME, nullptr, NON_OFFICIALS},
    {"ACT:FAN:STAT? <out:Int_0_1><out:Int_0_65535>", TOKEN_STATUS_QUERY, NAME, nullptr, QUERY},
};
}  // namespace

// The shared status is built in the initializers, before the body calls Start(), so the new
// process finds it in place. The creator must not call Start() again.
YevFan::YevFan() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1), status(std::make_shared<YevFanStatus>())
{
    Start();
}

YevFan::~YevFan() = default;

void YevFan::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        canSlaveProxyPid = signal->getPid("CanSlaveProxy");
        break;
    case 2:
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), canSlaveProxyPid);
        break;
    case 3:
        FanHandler::registerFan(FAN_INDEX, new YevFanDrive(status, canSlaveProxyPid));
        break;
    default:
        break;
    }
    // Passed on last, after this class has read the phase and the process ids from the signal.
    AppProcess::DefaultInitHandler(signal);
}

void YevFan::sigHandler(SigBase* signal)
{
    if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(message);
        handleStatus(*message);
    }
    else if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
        signal->free();
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        handleCommand(*command);
        // The signal leaves this process here, so the answer must be complete before this call.
        command->ReturnToSender();
    }
    else
        handleSystemSignal(signal);
}

void YevFan::handleStatus(const CanSlaveAppDataSig& message)
{
    // One byte more than a status needs, so that a longer message is not cut to a length that
    // looks valid.
    uint8_t bytes[STATUS_LENGTH + 1] = {};
    const uint8_t length = message.copyData(bytes, sizeof bytes);
    // The status comes over the bus: another command or length is reported and the message dropped.
    if (message.getCommand() != COMMAND_STATUS || length != STATUS_LENGTH)
    {
        TRACE_FORCE_STREAM("YevFan, unexpected command " << int(message.getCommand()) << " of length " << int(length));
        return;
    }
    // The bytes are running, fan error, speed high, speed low and temperature error; 0x0B and 0xB8
    // give a speed of 3000.
    const YevFanStatus::Status next{bytes[0], bytes[1], static_cast<uint16_t>(bytes[2] << 8 | bytes[3]), bytes[4]};
    status->store(next);
    TRACE_STREAM(yevFanScope, 2, "Running : " << int(next.running) << ", Speed : " << next.speed << ", Fan Error : "
                                        << int(next.fanError) << ", Temperature Error : " << int(next.temperatureError));
    // The flag limits the triggers to changes, as a lasting error would otherwise be sent again
    // with every status message. The error itself is sent only when the condition begins, not when
    // it clears.
    if (next.temperatureError != 0 && !temperatureErrorReported)
    {
        temperatureErrorReported = true;
        EventController::sendTrigger(TRIGGER_TEMPERATURE_ERROR);
        EventController::sendError(ERROR_TEMPERATURE, 0);
        TRACE_STREAM(yevFanScope, 1, "send TRIG_Yev_TEMP_ERROR");
    }
    else if (next.temperatureError == 0 && temperatureErrorReported)
    {
        temperatureErrorReported = false;
        EventController::sendTrigger(TRIGGER_TEMPERATURE_OK);
        TRACE_STREAM(yevFanScope, 1, "send TRIG_Yev_TEMP_NO_ERROR");
    }
}

void YevFan::handleCommand(TotabSignal& command)
{
    switch (command.getToken())
    {
    case TOKEN_MODE:
    {
        const auto next = static_cast<uint8_t>(command.getInt(0, 0));
        // An unchanged mode causes no bus message but is still acknowledged.
        if (next != mode)
        {
            mode = next;
            OSUtil::Send(new CanSlaveAppDataSig(GROUP, COMMAND_MODE, new uint8_t[1]{mode}, 1), canSlaveProxyPid);
        }
        break;
    }
    case TOKEN_MODE_QUERY:
        (void)command.setInt(mode, 0, 0);
        break;
    case TOKEN_STATUS_QUERY:
    {
        // Before the first status has arrived, a default one supplies the answer.
        const YevFanStatus::Status last = status->last().value_or(YevFanStatus::Status());
        (void)command.setInt(last.running, 0, 0);
        (void)command.setInt(last.speed, 1, 0);
        break;
    }
    default:
        return;
    }
    command.setReplyCode(0);
    command.setAck(1);
}
