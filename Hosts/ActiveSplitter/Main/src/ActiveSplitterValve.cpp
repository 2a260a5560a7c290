/*
 * Runs the splitter valve as a process that turns commands, the valve tag, run signals and drive
 * reports into messages for the drive. The tag supplies the encoder mapping and the mode table and
 * leads to a first move, whose answer completes the initialisation. Switching starts in two steps:
 * applyMode turns the selected row into a half cycle and two encoder positions, and start sends
 * them. A non-zero startTime marks a switching valve, and stop uses it with halfCycle to count the
 * switches. Mode changes, run boundaries and aborts go through that same stop.
 */
#include "ActiveSplitterValve.h"

#include "AbortSignal.h"
#include "CanSlaveAppSig.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DiagCounter.h"
#include "DiagKinds.h"
#include "EventController.h"
#include "FixedPoint.h"
#include "InitSignal.h"
#include "ListSignal.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "RegisterListing.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "SignalHandle.h"
#include "SyntaxTableEntry.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceScope.h"
#include "ValveTagSignal.h"

#include <sstream>

namespace
{
constexpr const char* NAME = "ActiveSplitterValve";
constexpr const char* PREFIX = "ActiveSplitter: ";
constexpr const char* LISTING = "SPLIT:TABLE";
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t TIME_TABLE = 0x10;
constexpr uint32_t CONTROL = 0x4000;
constexpr int32_t TOKEN_AT_SET = 9000;
constexpr int32_t TOKEN_AT_QUERY = 9001;
constexpr int32_t TOKEN_AT_DELETE = 9002;
constexpr uint8_t COMMAND_MOVE = 1;
constexpr uint8_t COMMAND_SWITCH = 2;
constexpr uint8_t COMMAND_STOP = 3;
constexpr uint8_t COMMAND_ERROR = 4;
constexpr uint8_t ERROR_LENGTH = 2;
constexpr int32_t REPLY_BAD_ARGUMENT = 502;
constexpr int32_t REPLY_UNKNOWN = 503;
constexpr int32_t LOG_LINES = 50;
constexpr int32_t COUNTER_TAG_INTERVAL = 2500;
constexpr int32_t HOST_EVENT = 'V';
// The rest row of a valve without a table.
constexpr ActiveSplitterModeTable::Row REST = {0, 1, 0, 0};

TraceScope scope(NAME);

// The AT:SPLIT rows name TimeTable instead of this process, which is why handleCommand has no case
// for their tokens.
const SyntaxTableEntry COMMAND_ROWS[] = {
    {"SPLIT <inout:Int_0_1>", ActiveSplitterValve::TOKEN_SPLIT, NAME, nullptr, CONTROL},
    {"AT:SPLIT <inout:Fixed_0_99999_2><inout:Int_0_1>", TOKEN_AT_SET, "TimeTable", nullptr, TIME_TABLE},
    {"AT:SPLIT? <inout:Fixed_0_99999_2>", TOKEN_AT_QUERY, "TimeTable", nullptr, QUERY},
    {"AT:SPLIT:DEL [<inout:Fixed_0_99999_2>]", TOKEN_AT_DELETE, "TimeTable", nullptr, TIME_TABLE},
    {"SPLIT:PARAM? <out:Fixed_0_10_3><out:Int_1_100><out:Int_1_100>", ActiveSplitterValve::TOKEN_PARAMETERS_QUERY, NAME,
     nullptr, QUERY},
};

const char* const MODE_DEFAULTS[] = {"SPLIT:MODE 1"};
const char* const MAIN_FLOW_DEFAULTS[] = {"SPLIT:MFLOW 0"};
const char* const PART_FLOW_DEFAULTS[] = {"SPLIT:PFLOW 0"};
const char* const USE_IN_RUN_DEFAULTS[] = {"SPLIT:USETT 1"};

constexpr ParameterDescription parameter(const char* set, int32_t setToken, const char* query, int32_t queryToken,
                                         const char* const* defaults)
{
    // The set row must stay first, because DefaultDeInitHandler unregisters each parameter by the
    // token of rows[0].
    return {ParameterDescription::KIND_BASIC,
            ParameterDescription::CATEGORY_HOME,
            1,
            0,
            2,
            {{ParameterDescription::ROLE_SET, set, CONTROL, setToken},
             {ParameterDescription::ROLE_QUERY, query, QUERY, queryToken},
             {},
             {}},
            2,
            defaults};
}

const ParameterDescription PARAMETERS[] = {
    parameter("SPLIT:MODE <inout:Int_1_100>", ActiveSplitterValve::TOKEN_MODE, "SPLIT:MODE? <out:Int_1_100>",
              ActiveSplitterValve::TOKEN_MODE_QUERY, MODE_DEFAULTS),
    parameter("SPLIT:MFLOW <inout:Fixed_0_10000_3>", ActiveSplitterValve::TOKEN_MAIN_FLOW,
              "SPLIT:MFLOW? <out:Fixed_0_10000_3>", ActiveSplitterValve::TOKEN_MAIN_FLOW_QUERY, MAIN_FLOW_DEFAULTS),
    parameter("SPLIT:PFLOW <inout:Fixed_0_10000_2>", ActiveSplitterValve::TOKEN_PART_FLOW,
              "SPLIT:PFLOW? <out:Fixed_0_10000_2>", ActiveSplitterValve::TOKEN_PART_FLOW_QUERY, PART_FLOW_DEFAULTS),
    parameter("SPLIT:USETT <inout:Int_0_1>", ActiveSplitterValve::TOKEN_USE_IN_RUN, "SPLIT:USETT? <out:Int_0_1>",
              ActiveSplitterValve::TOKEN_USE_IN_RUN_QUERY, USE_IN_RUN_DEFAULTS),
};

std::string text(double value)
{
    // A stream prints at most six significant digits and no trailing zeros, so 0.2 * 3 appears as
    // 0.6, where std::to_string would give 0.600000.
    std::ostringstream out;
    out << value;
    return out.str();
}
}  // namespace

ActiveSplitterValve::ActiveSplitterValve() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1) {}

ActiveSplitterValve::~ActiveSplitterValve() = default;

// Every branch has to settle what becomes of its signal: it is freed, held by a handle for the
// block, returned to its sender, finalised, or passed on to list or the system handler. A new
// branch must do one of these too.
void ActiveSplitterValve::sigHandler(SigBase* signal)
{
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
        signal->free();
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
    {
        SignalHandle<CanSlaveAppDataSig> held(message);
        handleDriveMessage(*message);
    }
    else if (auto* command = signalCast<TotabSignal>(signal))
    {
        const int32_t reply = handleCommand(*command);
        command->setReplyCode(reply);
        command->setAck(reply == 0 ? 1 : 0);
        command->ReturnToSender();
    }
    else if (auto* tag = signalCast<ValveTagSignal>(signal))
    {
        SignalHandle<ValveTagSignal> held(tag);
        // The first tag decides; a later one is not read.
        if (!initialised)
            handleTag(*tag);
    }
    else if (auto* runStart = signalCast<RunTimerRunStartSignal>(signal))
    {
        TRACE_STREAM(scope, 1, PREFIX << "start of run");
        // A run begins with the valve at rest, even if it was switching before; it takes a new
        // "SPLIT 1" to start again. The flag is cleared only at the end of the post run, so the
        // post run still counts as part of the run.
        inRun = true;
        stop();
        runStart->Finalize();
    }
    else if (auto* postRunStop = signalCast<RunTimerPostRunStopSignal>(signal))
    {
        TRACE_STREAM(scope, 1, PREFIX << "end of post run");
        inRun = false;
        stop();
        postRunStop->Finalize();
    }
    else if (auto* job = signalCast<ListSignal>(signal))
        list(job);
    else
    {
        // An abort stops the valve, and the signal still goes on to the system handler.
        if (signalCast<AbortDone>(signal) != nullptr)
            stop();
        handleSystemSignal(signal);
    }
}

int32_t ActiveSplitterValve::handleCommand(TotabSignal& command)
{
    switch (command.getToken())
    {
    case TOKEN_SPLIT:
        if (command.getInt(0, 0) == 0)
        {
            stop();
            return 0;
        }
        // applyMode must come first, since start sends whatever half cycle and encoder positions
        // were set last.
        if (!applyMode())
            return REPLY_BAD_ARGUMENT;
        start();
        return 0;
    case TOKEN_MODE:
        return setMode(command.getInt(0, 0));
    case TOKEN_PARAMETERS_QUERY:
    {
        // This is the row of the selected mode. In a run it can differ from what the drive is
        // doing, because setMode does not restart the valve there.
        const ActiveSplitterModeTable::Row& current = row(mode);
        (void)command.setFixedPoint(FixedPoint(current.frequency), 0, 0);
        (void)command.setInt(current.firstPosition, 1, 0);
        (void)command.setInt(current.secondPosition, 2, 0);
        return 0;
    }
    case TOKEN_USE_IN_RUN:
        // The flag is looked at only in start, so changing it during a run does not stop a valve
        // that is already switching.
        useInRun = command.getInt(0, 0) != 0;
        EventController::sendTrigger(useInRun ? TRIGGER_USED_IN_RUNS : TRIGGER_NOT_USED_IN_RUNS);
        return 0;
    case TOKEN_MAIN_FLOW:
    case TOKEN_PART_FLOW:
        // Kept by the parameter handler; the valve does not use them.
        return 0;
    default:
        return REPLY_UNKNOWN;
    }
}

// Selects a mode and, outside a run, restarts a switching valve with it. A table of 35 rows
// accepts modes 1 to 34; a refused mode leaves the current one in place. Selecting the current
// mode again does not interrupt the switching.
int32_t ActiveSplitterValve::setMode(int32_t requested)
{
    // Valid modes are the rows after the rest row; a valve without a table has none.
    if (requested <= 0 || static_cast<size_t>(requested) >= modeTable.size())
        return REPLY_BAD_ARGUMENT;
    const auto selected = static_cast<uint16_t>(requested);
    // A row whose positions the valve lacks could never be switched: refused.
    if (!rowFits(selected))
        return REPLY_BAD_ARGUMENT;
    const uint16_t previous = mode;
    mode = selected;
    // In a run the new mode waits for the next "SPLIT 1".
    if (!inRun && mode != previous && startTime != 0)
    {
        // stop must run before applyMode: it divides the time switched by halfCycle, which still
        // has to be that of the old mode.
        stop();
        (void)applyMode();
        start();
    }
    return 0;
}

const ActiveSplitterModeTable::Row& ActiveSplitterValve::row(uint16_t index) const
{
    // An index beyond the table gives the rest row, so callers get a valid reference even before a
    // tag has been read.
    return index < modeTable.size() ? modeTable[index] : REST;
}

bool ActiveSplitterValve::rowFits(uint16_t index) const
{
    const ActiveSplitterModeTable::Row& selected = row(index);
    for (const uint16_t position : {selected.firstPosition, selected.secondPosition})
    {
        uint16_t counts = 0;
        // The range is checked before the cast, because 257 would otherwise become position 1 and
        // pass.
        if (position > UINT8_MAX || !encoder.position(static_cast<uint8_t>(position), counts))
        {
            TRACE_FORCE_STREAM("position not found: " << position);
            return false;
        }
    }
    return true;
}

// Call this only for positions that rowFits has accepted, as the result of the lookup is ignored
// here.
uint16_t ActiveSplitterValve::encoderPosition(uint16_t position) const
{
    uint16_t counts = 0;
    (void)encoder.position(static_cast<uint8_t>(position), counts);
    return counts;
}

// Prepares the values that start sends, without sending anything itself. When the row does not fit
// the valve it returns false and leaves the earlier values untouched.
bool ActiveSplitterValve::applyMode()
{
    if (mode == 0)
    {
        note("MODE, frequency = 0, first pos = 0, second pos = 0");
        // Zeros make start return without sending, so "SPLIT 1" in mode 0 is acknowledged but
        // nothing switches.
        halfCycle = 0;
        firstEncoder = 0;
        secondEncoder = 0;
        return true;
    }
    if (!rowFits(mode))
        return false;
    const ActiveSplitterModeTable::Row& current = row(mode);
    note("MODE, frequency = " + text(current.frequency) + ", first pos = " + std::to_string(current.firstPosition) +
         ", second pos = " + std::to_string(current.secondPosition));
    // A row of 0.6 Hz gives 833 ms, the time between two switches and not the whole period.
    halfCycle = ActiveSplitterModeTable::halfCycleMs(current.frequency);
    firstEncoder = encoderPosition(current.firstPosition);
    secondEncoder = encoderPosition(current.secondPosition);
    return true;
}

void ActiveSplitterValve::start()
{
    // In a run the valve switches only if it was enabled for runs; otherwise the host is told by
    // an event and the command still counts as done.
    if (inRun && !useInRun)
    {
        EventController::sendEvent(HOST_EVENT, EVENT_NOT_USED_IN_RUN, 0);
        return;
    }
    // This also protects stop: startTime is set only below this line, so a switching valve has a
    // half cycle other than 0 to divide by.
    if (halfCycle == 0 || firstEncoder == 0 || secondEncoder == 0)
        return;
    note("START, period = " + std::to_string(halfCycle) + "ms, first encoder pos = " + std::to_string(firstEncoder) +
         ", second encoder pos = " + std::to_string(secondEncoder));
    EventController::sendTrigger(TRIGGER_SWITCHING);
    sendDrive(COMMAND_SWITCH, halfCycle, firstEncoder, secondEncoder);
    startTime = OSUtil::GetTime();
}

// Stops the drive and books the switches made. The command and the trigger go out even when the
// valve is already still, so callers need not check first; only the counting depends on startTime.
void ActiveSplitterValve::stop()
{
    sendDrive(COMMAND_STOP, 0, 0, 0);
    EventController::sendTrigger(TRIGGER_STILL);
    if (startTime == 0)
        return;
    const int64_t onTime = OSUtil::GetTime() - startTime;
    // The time is in seconds and the half cycle in milliseconds: 60 s at 2500 ms are 24 switches.
    // The fraction is dropped, and the 64-bit product leaves room for long times.
    const int64_t switches = onTime * 1000 / halfCycle;
    if (switchCounter != nullptr)
        switchCounter->add(static_cast<int32_t>(switches));
    note("STOP, on time = " + std::to_string(onTime) + "s, switch count = " + std::to_string(switches));
    // Clearing the start time keeps a second stop from counting the same switches again.
    startTime = 0;
}

// Sends the valve to the first position of the current mode's row, which is position 1 for the
// rest row. The answer to this move is what sets initialised, so without a known position nothing
// is sent and the valve stays uninitialised.
void ActiveSplitterValve::moveToFirst()
{
    const uint16_t first = row(mode).firstPosition;
    uint16_t counts = 0;
    if (first > UINT8_MAX || !encoder.position(static_cast<uint8_t>(first), counts))
    {
        TRACE_FORCE_STREAM("position not found: " << first);
        return;
    }
    sendDrive(COMMAND_MOVE, 0, counts, 0);
}

// Packs up to three words, most significant byte first, so 2500 travels as 0x09 0xC4. A stop has
// no data. For a move the first word is 0 and the encoder position is the second.
void ActiveSplitterValve::sendDrive(uint8_t command, uint16_t first, uint16_t second, uint16_t third)
{
    uint8_t* data = nullptr;
    uint8_t length = 0;
    if (command != COMMAND_STOP)
    {
        length = 6;
        data = new uint8_t[length]{static_cast<uint8_t>(first >> 8),  static_cast<uint8_t>(first),
                                   static_cast<uint8_t>(second >> 8), static_cast<uint8_t>(second),
                                   static_cast<uint8_t>(third >> 8),  static_cast<uint8_t>(third)};
    }
    OSUtil::Send(new CanSlaveAppDataSig(GROUP, command, data, length), canSlaveProxyPid);
}

void ActiveSplitterValve::note(const std::string& line)
{
    TRACE_STREAM(scope, 1, PREFIX << line);
    // The log exists only between init phase 2 and de-init phase 5; outside that time a line is
    // just traced.
    if (log != nullptr)
        log->enterString(line);
}

void ActiveSplitterValve::handleTag(const ValveTagSignal& tag)
{
    if (!tag.isValid())
    {
        TRACE_STREAM(scope, 1, PREFIX << "valve is not present");
        EventController::sendTrigger(TRIGGER_NOT_PRESENT);
        return;
    }
    uint8_t ports = 0;
    uint8_t positions = 0;
    int16_t offset = 0;
    int16_t step = 0;
    int16_t maxPressure = 0;
    tag.getValveData(partNumber, ports, positions, offset, step, maxPressure);
    // The encoder mapping must be in place before moveToFirst, which uses it to translate the
    // position into counts.
    encoder = ActiveSplitterEncoder(offset, step, tag.positionMap(), positions);
    TRACE_STREAM(scope, 1, PREFIX << "valve is present, part number = " << partNumber);
    modeTable = ActiveSplitterModeTable::forPartNumber(partNumber);
    if (modeTable.empty())
    {
        TRACE_STREAM(scope, 1, PREFIX << "valve is not supported");
        EventController::sendTrigger(TRIGGER_UNSUPPORTED);
        return;
    }
    moveToFirst();
}

void ActiveSplitterValve::handleDriveMessage(const CanSlaveAppDataSig& message)
{
    if (message.getCommand() == COMMAND_MOVE)
    {
        TRACE_STREAM(scope, 1, PREFIX << "received init reply");
        EventController::sendTrigger(TRIGGER_INIT_REPLY);
        // From here on tags are ignored and errors count as drive failures. Until this answer
        // arrives, a further tag is handled like the first.
        initialised = true;
        return;
    }
    if (message.getCommand() != COMMAND_ERROR)
        return;
    // The buffer is one byte longer than a valid report, which leaves room for a report that is
    // too long to be told from one of exactly two bytes.
    uint8_t bytes[ERROR_LENGTH + 1] = {};
    // The report comes over the bus: one of the wrong length is traced and dropped.
    if (message.copyData(bytes, sizeof bytes) != ERROR_LENGTH)
    {
        TRACE_FORCE_STREAM(PREFIX << "invalid error data received !");
        return;
    }
    // The low byte comes first here: 0xFE 0xFF is 0xFFFE, which is -2 as a signed number.
    const auto code = static_cast<int16_t>(bytes[0] | bytes[1] << 8);
    note("ERROR, valve error = " + std::to_string(code));
    if (initialised)
    {
        EventController::sendError(ERROR_DRIVE_FAILED, code);
        EventController::sendTrigger(TRIGGER_DRIVE_FAILED);
    }
    else
    {
        // A failed first move sends the same trigger as an answered one, and the error follows it.
        // initialised stays false.
        EventController::sendTrigger(TRIGGER_INIT_REPLY);
        EventController::sendError(ERROR_INIT_FAILED, code);
    }
}

void ActiveSplitterValve::list(ListSignal* job) const
{
    job->addLine(LISTING);
    job->addLine("Mode, Frequency, FirstPos, SecondPos, GrooveSize");
    // The index printed is the mode number, with the rest row as 0. Without a table the listing
    // has only its two heading lines.
    for (size_t index = 0; index < modeTable.size(); ++index)
    {
        const ActiveSplitterModeTable::Row& each = modeTable[index];
        job->addLine(std::to_string(index) + ", " + text(each.frequency) + ", " + std::to_string(each.firstPosition) +
                     ", " + std::to_string(each.secondPosition) + ", " + std::to_string(each.grooveSize));
    }
    job->returnToRequester();
}

void ActiveSplitterValve::DefaultInitHandler(InitSignal* signal)
{
    // The proxy's process id is fetched a phase ahead, as the registration in phase 2 and every
    // drive message need it.
    if (signal->getPhase() == 1)
        canSlaveProxyPid = signal->getPid("CanSlaveProxy");
    else if (signal->getPhase() == 2)
    {
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        for (const ParameterDescription& each : PARAMETERS)
            ParameterHandler::registerParameter(&each, NAME, NAME, false, -1);
        const int32_t runTimer = signal->getPid("RunTimer");
        // One registration is for the start of a run and the other for the end of the post run,
        // the two signals between which sigHandler keeps inRun set.
        auto* run = new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_RUN, true, false);
        run->setNoAcknowledge();
        OSUtil::Send(run, runTimer);
        OSUtil::Send(new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_POST_RUN, false, true), runTimer);
        RegisterListing(GetPid(), LISTING, false);
        log = std::make_unique<DiagBuffer>("SPLIT", "%s", DIAG_RAM, LOG_LINES, DIAG_TS_SECONDS, 4);
        log->setHeader("Splitter Valve Events");
        switchCounter = std::make_unique<DiagCounter>("SC", DIAG_TAG, 0, EVENT_SWITCH_LIMIT, 0, "", "",
                                                      COUNTER_TAG_INTERVAL);
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), canSlaveProxyPid);
    }
    AppProcess::DefaultInitHandler(signal);
}

void ActiveSplitterValve::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
    {
        for (const ParameterDescription& each : PARAMETERS)
            ParameterHandler::unregisterParameter(&each, each.rows[0].token, NAME);
        // note and stop test these pointers, so both can still be called after this phase.
        log.reset();
        switchCounter.reset();
    }
    AppProcess::DefaultDeInitHandler(signal);
}
