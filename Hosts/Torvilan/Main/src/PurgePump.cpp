/*
 * Drives the purge pump through CAN-slave messages on behalf of two parties, the host and a remote
 * partner. A host move is parked in pendingCommand while a trigger asks the event controller; its
 * decision returns as internal event 129 or 130, which computes strokes, switches the selection
 * valve if asked and sends the move. A remote request is parked in pendingRemoteRequest in the
 * same way and started by event 133. The pump's reply ends the move: lockedByRemote decides
 * whether it becomes triggers and errors for the controller or an answer to the partner. The
 * moving, stopPending and purgeAfterInit flags carry the state between sending and reply.
 */
#include "PurgePump.h"

#include "AbortSignal.h"
#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "DeInitSignal.h"
#include "EETagHandler.h"
#include "EventController.h"
#include "EventSignal.h"
#include "FixedPoint.h"
#include "InitSignal.h"
#include "OSUtilSignal.h"
#include "ParameterDescription.h"
#include "ParameterHandler.h"
#include "Parser.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteTorvilanEventSig.h"
#include "SyncSignal.h"
#include "SyntaxTableEntry.h"
#include "TorvilanMain.h"
#include "TorvilanSSVSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceScope.h"
#include "VolumeUpdateSignal.h"

#include <cstdlib>

namespace
{
TraceScope scope("PurgePump");

constexpr const char* NAME = "PurgePump";
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t HOME_VALUES = 0x4;
constexpr uint32_t SYSTEM_VARIABLES = 0x8;
constexpr uint32_t TIME_TABLES = 0x10;
constexpr uint32_t NON_OFFICIALS = 0x400;
constexpr uint32_t ON_OFF = 0x4000;
// Five 16-bit words: steps per stroke, strokes, flow, draw error and eject error. A command leaves
// the two error words at 0; a reply fills them.
constexpr uint8_t PAYLOAD_LENGTH = 10;
// Ties the two units together: 500 µl times 16 is 8000 steps, the value of FULL_STROKE_STEPS, so
// the two constants must change together.
constexpr int32_t STEPS_PER_MICROLITRE = 16;
constexpr int32_t FULL_STROKE_STEPS = 8000;
constexpr int32_t EVENT_TYPE_V = 'V';

constexpr int32_t TOKEN_VOL = 22800;
constexpr int32_t TOKEN_AINI = 22801;
constexpr int32_t TOKEN_LOCKER = 22803;
constexpr int32_t TOKEN_VOLB = 22807;
constexpr int32_t TOKEN_TIMB = 22809;
constexpr int32_t TOKEN_FLOW_QUERY = 22811;
constexpr int32_t TOKEN_TIME = 22812;
constexpr int32_t TOKEN_DIVO = 22813;
constexpr int32_t TOKEN_LOVO = 22815;
constexpr int32_t TOKEN_TILDE_VOL = 22817;
constexpr int32_t TOKEN_TILDE_HOME = 22818;
constexpr int32_t TOKEN_TILDE_DRAW = 22819;
constexpr int32_t TOKEN_TILDE_EJCT = 22820;
constexpr int32_t TOKEN_FLOW = 22821;

constexpr int32_t TRIG_PURGE_PUMP_PRESENT = 535;
constexpr int32_t TRIG_PURGE_PUMP_STARTUP_DONE = 538;
constexpr int32_t TRIG_PURGE_PUMP_INIT_DONE = 539;
constexpr int32_t TRIG_PURGE_PUMP_MOVE_DONE = 540;
constexpr int32_t TRIG_PURGE_PUMP_INIT_PURGE = 541;
constexpr int32_t TRIG_PURGE_PUMP_OFF_DONE = 542;
constexpr int32_t TRIG_PURGE_PUMP_FAILED = 543;
constexpr int32_t TRIG_PURGE_PUMP_CHECK_CMD = 544;
constexpr int32_t TRIG_PURGE_PUMP_CHECK_TILDE_CMD = 545;
constexpr int32_t TRIG_REMOTE_LOCK = 556;
constexpr int32_t TRIG_REMOTE_UNLOCK = 557;
constexpr int32_t TRIG_REMOTELY_LOCKED = 565;
constexpr int32_t TRIG_REMOTELY_UNLOCKED = 566;
constexpr int32_t TRIG_REMOTE_REQUEST = 577;
constexpr int32_t TRIG_REMOTE_REQUEST_DONE = 578;

constexpr int32_t ERROR_INIT = 23026;
constexpr int32_t ERROR_MOVE = 23027;
constexpr int32_t REPLY_BUSY = 23028;
constexpr int32_t EVENT_REFUSED = 23029;
constexpr int32_t REPLY_VALVE_FAILED = 23030;

// Rows that name NAME carry tokens with a case in onHostCommand; the tokens of the EventController
// and TimeTable rows would be refused there. The argument counts matter as well: flowOf and
// selectChannels tell the forms apart by 1, 2 or 4 arguments, so a purge row with another count
// needs changes in both.
const SyntaxTableEntry COMMAND_ROWS[] = {
    {"PPMP:VOL <inout:TorvilanPumpRefVolume>[<inout:TorvilanPumpFlow>]", TOKEN_VOL, NAME, nullptr, ON_OFF},
    {"AT:PPMP:VOL <inout:Fixed_0_99999_2><inout:TorvilanPumpRefVolume>[<inout:TorvilanPumpFlow>]", 9000, "TimeTable",
     nullptr, TIME_TABLES},
    {"AT:PPMP:VOL? <inout:Fixed_0_99999_2>", 9001, "TimeTable", nullptr, QUERY},
    {"AT:PPMP:VOL:DEL [<inout:Fixed_0_99999_2>]", 9002, "TimeTable", nullptr, TIME_TABLES},
    {"ACT:PPMP:LCKR? <out:String_32>", TOKEN_LOCKER, NAME, nullptr, QUERY},
    {"PPMP <inout:Int_0_1>", 22804, "EventController", nullptr, ON_OFF},
    {"PPMP:RLOC <inout:Int_0_1>", 22805, "EventController", nullptr, ON_OFF},
    {"PPMP:RLOC? <out:Int_0_1>", 22806, "EventController", nullptr, QUERY},
    {"PPMP:VOLB <inout:TorvilanPumpVolume><inout:TorvilanPumpFlowB><inout:Int_-1_1><inout:Int_-1_1>", TOKEN_VOLB, NAME,
     nullptr, ON_OFF},
    {"AT:PPMP:VOLB <inout:Fixed_0_99999_2><inout:TorvilanPumpVolume><inout:TorvilanPumpFlowB><inout:Int_-1_1><inout:Int_-1_1>",
     9000, "TimeTable", nullptr, TIME_TABLES},
    {"AT:PPMP:VOLB? <inout:Fixed_0_99999_2>", 9001, "TimeTable", nullptr, QUERY},
    {"AT:PPMP:VOLB:DEL [<inout:Fixed_0_99999_2>]", 9002, "TimeTable", nullptr, TIME_TABLES},
    {"ACT:PPMP? <out:Int_0_4>", 22808, "EventController", nullptr, QUERY},
    {"PPMP:TIMB <inout:TorvilanPumpTime><inout:TorvilanPumpFlowB><inout:Int_-1_1><inout:Int_-1_1>", TOKEN_TIMB, NAME,
     nullptr, ON_OFF},
    {"AT:PPMP:TIMB <inout:Fixed_0_99999_2><inout:TorvilanPumpTime><inout:TorvilanPumpFlowB><inout:Int_-1_1><inout:Int_-1_1>",
     9000, "TimeTable", nullptr, TIME_TABLES},
    {"AT:PPMP:TIMB? <inout:Fixed_0_99999_2>", 9001, "TimeTable", nullptr, QUERY},
    {"AT:PPMP:TIMB:DEL [<inout:Fixed_0_99999_2>]", 9002, "TimeTable", nullptr, TIME_TABLES},
    {"WPMP", 22810, "EventController", nullptr, ON_OFF},
    {"ACT:PPMP:FLOW? <out:TorvilanPumpFlowB>", TOKEN_FLOW_QUERY, NAME, nullptr, QUERY},
    {"PPMP:TIME <inout:TorvilanPumpTime>[<inout:TorvilanPumpFlow>]", TOKEN_TIME, NAME, nullptr, ON_OFF},
    {"AT:PPMP:TIME <inout:Fixed_0_99999_2><inout:TorvilanPumpTime>[<inout:TorvilanPumpFlow>]", 9000, "TimeTable",
     nullptr, TIME_TABLES},
    {"AT:PPMP:TIME? <inout:Fixed_0_99999_2>", 9001, "TimeTable", nullptr, QUERY},
    {"AT:PPMP:TIME:DEL [<inout:Fixed_0_99999_2>]", 9002, "TimeTable", nullptr, TIME_TABLES},
    {"PPMP:~VOL <inout:Int_1_100><inout:Int_1_500>", TOKEN_TILDE_VOL, NAME, nullptr, NON_OFFICIALS},
    {"PPMP:~HOME", TOKEN_TILDE_HOME, NAME, nullptr, NON_OFFICIALS},
    {"PPMP:~DRAW <inout:Int_1_500>", TOKEN_TILDE_DRAW, NAME, nullptr, NON_OFFICIALS},
    {"PPMP:~EJCT <inout:Int_1_500>", TOKEN_TILDE_EJCT, NAME, nullptr, NON_OFFICIALS},
};

const char* const DEFAULT_AINI[] = {"PPMP:AINI 1"};
const char* const DEFAULT_DIVO[] = {"PPMP:DIVO 0.0"};
const char* const DEFAULT_LOVO[] = {"PPMP:LOVO 0.0"};
// In ml/min; the TOKEN_FLOW case of onHostCommand stores it as 3000, in µl/min.
const char* const DEFAULT_FLOW[] = {"PPMP:FLOW 3"};

using Description = ParameterDescription;

constexpr Description parameter(uint32_t category, uint32_t setClass, const char* set, int32_t setToken,
                                const char* query, int32_t queryToken, const char* const* defaults)
{
    // The set row has to stay first, because DefaultDeInitHandler unregisters a parameter by the
    // token in rows[0].
    return {Description::KIND_BASIC, category, 1, 0, 2,
            {{Description::ROLE_SET, set, setClass, setToken}, {Description::ROLE_QUERY, query, QUERY, queryToken}, {}, {}},
            2, defaults};
}

// Kept apart from OWN_PARAMETERS because it is registered for the event controller and not for
// this process; onHostCommand has no case for its token.
const Description AINI = parameter(Description::CATEGORY_SYSTEM, SYSTEM_VARIABLES, "PPMP:AINI <inout:Int_0_1>",
                                   TOKEN_AINI, "PPMP:AINI? <out:Int_0_1>", 22802, DEFAULT_AINI);
const Description OWN_PARAMETERS[] = {
    parameter(Description::CATEGORY_HOME, HOME_VALUES, "PPMP:FLOW <inout:TorvilanPumpFlow>", TOKEN_FLOW,
              "PPMP:FLOW? <out:TorvilanPumpFlow>", 22822, DEFAULT_FLOW),
    parameter(Description::CATEGORY_HOME, HOME_VALUES, "PPMP:DIVO <inout:TorvilanPumpZeroVolume>", TOKEN_DIVO,
              "PPMP:DIVO? <out:TorvilanPumpZeroVolume>", 22814, DEFAULT_DIVO),
    parameter(Description::CATEGORY_HOME, HOME_VALUES, "PPMP:LOVO <inout:TorvilanPumpZeroVolume>", TOKEN_LOVO,
              "PPMP:LOVO? <out:TorvilanPumpZeroVolume>", 22816, DEFAULT_LOVO),
};

// A volume, time or flow argument in thousandths (millilitres to microlitres, ml/min to µl/min), whether
// the parser gave it as a fixed-point or a whole number.
int32_t thousandths(TotabSignal& command, uint32_t index)
{
    // Type 2 is the fixed-point case: 1.25 becomes 1250, while a whole 3 becomes 3000. The
    // arguments -1 and -2 therefore turn into -1000 and -2000, the values that onHostCommand and
    // strokesOf compare with.
    if (command.argType(index) == 2)
        return command.getFixedPoint(index, 0).getRawAt(3);
    return command.getInt(index, 0) * 1000;
}

// Separates the purges, which need a flow, strokes and perhaps a valve switch, from the "~"
// service moves, which hand their numbers to the pump directly. The answer picks the check
// trigger, and decideCommandWithInit accepts purge tokens alone.
bool isPurgeToken(int32_t token)
{
    return token == TOKEN_VOL || token == TOKEN_VOLB || token == TOKEN_TIMB || token == TOKEN_TIME;
}

// A host argument for a selector of the selection valve: 0 and 1 ask for that channel, -1 keeps it.
int32_t channelRequest(int32_t argument)
{
    // The shift by one is needed because 0 already means "leave" in the valve's request: -1 gives
    // 0, 0 gives 1 and 1 gives 2.
    return argument < 0 ? TorvilanSSVSignal::KEEP : argument + 1;
}

// Reads a big-endian word as unsigned, so the result lies in 0 to 65535: the bytes 0x1F 0x40 give
// 8000.
uint16_t word(const uint8_t* bytes)
{
    return static_cast<uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Writes the low 16 bits, high byte first, and drops the rest. A step count therefore fits up to
// 4095 µl per stroke (65520 steps); 4096 µl would arrive as 0.
void putWord(uint8_t* bytes, int32_t value)
{
    bytes[0] = static_cast<uint8_t>((value >> 8) & 0xFF);
    bytes[1] = static_cast<uint8_t>(value & 0xFF);
}
}  // namespace

PurgePump::PurgePump() : AppProcess(NAME, PRIORITY, STACK_SIZE, 1), rates(ejectRates()) {}

// A parked signal belongs to this object until it is returned or sent, and the pointer is cleared
// at that moment, so whatever is still set here has no other owner. The remote request has no
// release in DefaultDeInitHandler and relies on this one.
PurgePump::~PurgePump()
{
    if (pendingCommand != nullptr)
        pendingCommand->free();
    if (pendingSync != nullptr)
        pendingSync->free();
    if (pendingRemoteRequest != nullptr)
        pendingRemoteRequest->free();
}

// Rounds the number of strokes up so that no stroke exceeds the maximum, then divides the volume
// evenly. With a maximum of 500 µl, 1200 gives 3 strokes of 400, and 501 gives 2 of 250, losing 1
// µl to the integer division. A volume of 0 gives one stroke of 0. The volume must not be
// negative, since the count could then become 0 and the division fail.
PurgePump::Strokes PurgePump::strokesFromVolume(int32_t microlitres)
{
    const int32_t strokes = (microlitres - 1) / MAX_STROKE_MICROLITRES + 1;
    return {strokes, microlitres / strokes};
}

// Entry n - 1 is the eject rate in µl/s for a flow of n times 500 µl/min: the time 500 µl takes at
// that flow, less 3.2 s, divided into 500 µl. For n = 1 that is 500 / (60 - 3.2), about 8.80. The
// formula holds while 60 / n stays above 3.2, so up to n = 18.
std::array<double, PurgePump::RATE_COUNT> PurgePump::ejectRates()
{
    std::array<double, RATE_COUNT> result{};
    for (int n = 1; n <= RATE_COUNT; ++n)
        result[static_cast<size_t>(n - 1)] = 500.0 / (500.0 / (n * 500.0 / 60.0) - 3.2);
    return result;
}

// The flow must have passed isRemoteFlow, because it becomes a table index: 500 selects entry 0
// and 4000 entry 7, while a flow below 500 would index before the table. The result is cut to
// whole microlitres: 10 s at 1000 µl/min is 10 times 18.66, so 186.
int32_t PurgePump::ejectTimeVolume(int32_t seconds, int32_t flow)
{
    return static_cast<int32_t>(seconds * ejectRates()[static_cast<size_t>(flow / 500 - 1)]);
}

// An error counts when it exceeds both a share of the stroke's steps and a floor of 20 steps, so
// short strokes are not failed for a few steps. At 8000 steps the limits are 40 for draw and 800
// for eject; at 1600 steps the draw share is just 8, so the floor of 20 applies. The draw error is
// tested first and hides an eject error.
PurgePump::MoveError PurgePump::purgeError(int32_t steps, int32_t drawError, int32_t ejectError)
{
    if (drawError > steps * 0.005 && drawError > 20)
        return MoveError::DRAW;
    if (ejectError > steps * 0.1 && ejectError > 20)
        return MoveError::EJECT;
    return MoveError::NONE;
}

// Judges home and eject moves by fixed limits, which equal those purgeError reaches at a full
// stroke of 8000 steps.
PurgePump::MoveError PurgePump::moveError(int32_t drawError, int32_t ejectError)
{
    if (drawError > 40)
        return MoveError::DRAW;
    if (ejectError > 800)
        return MoveError::EJECT;
    return MoveError::NONE;
}

// Accepts 500, 1000 and so on up to 4000. The lower bound is there for 0, which is a multiple of
// 500 too and would give ejectTimeVolume an index before the table.
bool PurgePump::isRemoteFlow(int32_t flow)
{
    return flow >= 1 && flow <= 4000 && flow % 500 == 0;
}

PurgePump::Strokes PurgePump::traceStrokesFromVolume(int32_t microlitres)
{
    const Strokes result = strokesFromVolume(microlitres);
    TRACE_STREAM(scope, 1, NAME << " getStrokesFromVolume(" << microlitres << ", " << result.strokes << ", "
                                << result.microlitresPerStroke << ")");
    return result;
}

// Each handler that receives a pointer takes over the signal, since it may park it for later.
// onInternalEvent gets a reference and keeps nothing, so the event is freed here.
void PurgePump::sigHandler(SigBase* signal)
{
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        onHardwareConnected();
    }
    else if (auto* reply = signalCast<CanSlaveAppDataSig>(signal))
        onHardwareReply(reply);
    else if (auto* command = signalCast<TotabSignal>(signal))
        onHostCommand(command);
    else if (auto* event = signalCast<EventSignal>(signal))
    {
        onInternalEvent(*event);
        signal->free();
    }
    else if (auto* request = signalCast<RemoteTorvilanCommandSig>(signal))
        onRemoteRequest(request);
    else
        handleSystemSignal(signal);
}

void PurgePump::DefaultHandler(SigBase* signal)
{
    TRACE_STREAM(scope, 1, NAME << " frees an unknown signal");
    signal->free();
}

void PurgePump::DefaultInitHandler(InitSignal* signal)
{
    switch (signal->getPhase())
    {
    case 1:
        // The process numbers are fetched before anything is sent to them: phase 6 needs the
        // proxy's, and the others are tested against -1 before most sends.
        canSlaveProxyPid = signal->getPid("CanSlaveProxy");
        mainPid = signal->getPid("TorvilanMain");
        remoteServicePid = signal->getPid("TorvilanRemoteService");
        ssvPid = signal->getPid("TorvilanSSV");
        for (const Description& own : OWN_PARAMETERS)
            ParameterHandler::registerParameter(&own, NAME, nullptr, false, -1);
        ParameterHandler::registerParameter(&AINI, "EventController", nullptr, false, -1);
        break;
    case 2:
        Parser::registerSyntaxList(sizeof COMMAND_ROWS / sizeof COMMAND_ROWS[0], COMMAND_ROWS);
        break;
    case 5:
        // The tag has to be registered a phase before isPurgePumpPresent may ask the tag handler
        // for it.
        if (hasPumpTagRevision())
            EETagHandler::Instance()->RegisterTag("PUMP", 0, 2, false);
        break;
    case 6:
        // This may hold up the thread for several status queries. Without the revision the query
        // is skipped and the present flag keeps the value it had.
        if (hasPumpTagRevision())
            present = isPurgePumpPresent(signal->getPid("TagHandler"), *this);
        if (present)
            EventController::sendTrigger(TRIG_PURGE_PUMP_PRESENT);
        // Registered last, once the present flag is settled, because onHardwareConnected passes
        // that flag to the remote service.
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), canSlaveProxyPid);
        break;
    default:
        break;
    }
    AppProcess::DefaultInitHandler(signal);
}

void PurgePump::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 5)
    {
        for (const Description& own : OWN_PARAMETERS)
            ParameterHandler::unregisterParameter(&own, own.rows[0].token, NAME);
        ParameterHandler::unregisterParameter(&AINI, TOKEN_AINI, "EventController");
    }
    else if (signal->getPhase() == 6)
    {
        // Host commands and sync signals still parked are freed, not answered. The pointers are
        // cleared so that the destructor does not free them again.
        if (pendingCommand != nullptr)
            pendingCommand->free();
        pendingCommand = nullptr;
        if (pendingSync != nullptr)
            pendingSync->free();
        pendingSync = nullptr;
        // An abort that still waits for the pump's reply is finalised now, so that its sender is
        // not left waiting.
        finishAbort();
    }
    AppProcess::DefaultDeInitHandler(signal);
}

// Acts on AbortEnd alone; another abort signal is finalised unused. If the pump moves, the signal
// is held until the reply to the stopped move arrives, so whoever waits for the abort learns of it
// when the pump has reported back. If nothing moves, no reply would come, and it is finalised at
// once.
void PurgePump::DefaultAbortHandler(AbortSignal* signal)
{
    auto* end = signalCast<AbortEnd>(signal);
    if (end == nullptr)
    {
        signal->Finalize();
        return;
    }
    if (!moving)
    {
        TRACE_STREAM(scope, 1, NAME << " abort, but nothing to do");
        end->Finalize();
        return;
    }
    TRACE_STREAM(scope, 1, NAME << " abort, send CMD_PUMP_ABORT");
    // An earlier abort that still waits is finalised before its pointer is overwritten; otherwise
    // it would never be finished.
    finishAbort();
    pendingAbort = end;
    sendMessage(CMD_PUMP_ABORT, 0, 0, 0);
}

void PurgePump::finishAbort()
{
    if (pendingAbort != nullptr)
        pendingAbort->Finalize();
    pendingAbort = nullptr;
}

// Releases whoever waits for the end of the move. It does nothing without a waiting signal, so
// every end path may call it.
void PurgePump::completeSync()
{
    if (pendingSync != nullptr)
        pendingSync->Send(0);
    pendingSync = nullptr;
}

void PurgePump::onHardwareConnected()
{
    TRACE_STREAM(scope, 1, NAME << " received CanSlaveAppConSig, send TRIG_PURGE_PUMP_STARTUP_DONE");
    auto* config = new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_CONFIG, RemoteTorvilanCommandSig::PMP, false,
                                              present, "Purge Pump rev A");
    // Without a remote service nobody takes the signal over, so it is freed here. The notices in
    // onInternalEvent follow the same rule.
    if (remoteServicePid != -1)
        OSUtil::Send(config, remoteServicePid);
    else
        config->free();
    EventController::sendTrigger(TRIG_PURGE_PUMP_STARTUP_DONE);
}

// Builds and sends one pump command. Stop and abort travel without payload and leave actualFlow
// alone, because the move they end is still running. For the rest, 3 strokes of 400 µl at 3000
// µl/min become 6400 steps and the words 0x1900, 0x0003 and 0x0BB8.
void PurgePump::sendMessage(uint8_t command, int32_t strokes, int32_t microlitresPerStroke, int32_t requestedFlow)
{
    if (command == CMD_PUMP_STOP || command == CMD_PUMP_ABORT)
    {
        TRACE_STREAM(scope, 1, NAME << " sendMessage, cmd " << int(command));
        OSUtil::Send(new CanSlaveAppDataSig(GROUP, command, nullptr, 0), canSlaveProxyPid);
        return;
    }
    const int32_t steps = STEPS_PER_MICROLITRE * microlitresPerStroke;
    // A requested flow of 0 stands for the flow set with "PPMP:FLOW".
    const int32_t usedFlow = requestedFlow == 0 ? flow : requestedFlow;
    // Answers "ACT:PPMP:FLOW?" while the move runs: the flow for a purge, -1 as the mark of
    // another move. onHardwareReply sets it back to 0.
    actualFlow = static_cast<int16_t>(command == CMD_PUMP_PURGE ? usedFlow : -1);
    TRACE_STREAM(scope, 1, NAME << " sendMessage, cmd " << int(command) << ", steps " << steps << ", flow " << usedFlow
                                << ", strokes " << strokes);
    auto* payload = new uint8_t[PAYLOAD_LENGTH]{};
    putWord(payload, steps);
    putWord(payload + 2, strokes);
    putWord(payload + 4, usedFlow);
    OSUtil::Send(new CanSlaveAppDataSig(GROUP, command, payload, PAYLOAD_LENGTH), canSlaveProxyPid);
}

void PurgePump::onHardwareReply(CanSlaveAppDataSig* reply)
{
    const uint8_t command = reply->getCommand();
    uint8_t bytes[PAYLOAD_LENGTH] = {};
    // The bytes are copied out and the signal freed before any check, so the early return below
    // has nothing left to release.
    const uint8_t length = reply->copyData(bytes, PAYLOAD_LENGTH);
    // The copy is limited to PAYLOAD_LENGTH, so the full length is read as well to recognise a
    // reply that is longer.
    const uint8_t fullLength = reply->getDataLength();
    reply->free();
    if (fullLength != PAYLOAD_LENGTH || length != PAYLOAD_LENGTH)
    {
        // A reply of another length comes from the bus: traced and dropped.
        TRACE_STREAM(scope, 1, NAME << " unexpected length " << int(fullLength));
        return;
    }
    const int32_t steps = word(bytes);
    const int32_t strokes = word(bytes + 2);
    const int32_t replyFlow = word(bytes + 4);
    const int32_t drawError = word(bytes + 6);
    const int32_t ejectError = word(bytes + 8);
    TRACE_STREAM(scope, 1, NAME << " receivedMessage, cmd " << int(command) << " , steps " << steps << " , flow "
                                << replyFlow << " , strokes " << strokes << " , draw error " << drawError
                                << " , eject error " << ejectError);
    // Cleared before the reply is handled, not after: replyLocally may start the stored purge at
    // once, and sendMessage then sets the new flow, which a later reset would wipe out.
    actualFlow = 0;
    if (lockedByRemote)
        receiveWhileLocked(command, steps, replyFlow, strokes, drawError, ejectError);
    else
        replyLocally(command, steps, drawError, ejectError);
    // Volume is booked for a purge in both lock modes and also when the reply reports an error.
    // For example, 3 strokes of 6400 steps are 19200 / 8000 = 2.4 full strokes, or 0.0012 litres.
    if (command == CMD_PUMP_PURGE && mainPid != -1)
    {
        // The purged volume in litres: a stroke of FULL_STROKE_STEPS steps moves 500 µl.
        const double litres = strokes * steps / static_cast<double>(FULL_STROKE_STEPS) * 500.0 * 1e-6;
        OSUtil::Send(new VolumeUpdateSignal(litres), mainPid);
    }
}

// Turns a reply into triggers and errors for the event controller while no partner holds the pump.
// The moving flag falls first, because the initialisation case may raise it again for the purge
// that follows.
void PurgePump::replyLocally(uint8_t command, int32_t steps, int32_t drawError, int32_t ejectError)
{
    moving = false;
    // Once a stop was sent, the next reply counts as its end, whatever command it answers and
    // whatever its error words say. A purge still waiting for initialisation is dropped too, so
    // that switching off does not start it.
    if (stopPending)
    {
        stopPending = false;
        purgeAfterInit = false;
        EventController::sendTrigger(TRIG_PURGE_PUMP_OFF_DONE);
        TRACE_STREAM(scope, 1, NAME << " receivedMessage, stop pending, send TRIG_PURGE_PUMP_OFF_DONE");
    }
    else
    {
        switch (command)
        {
        case CMD_PUMP_INIT:
            // Initialisation has no tolerance: a single step of error fails it, unlike the moves
            // judged by moveError and purgeError.
            if (drawError != 0 || ejectError != 0)
            {
                TRACE_STREAM(scope, 1, NAME << " receivedMessage CMD_PUMP_INIT with draw error " << drawError
                                            << " , eject error " << ejectError);
                // A purge waiting for this initialisation is dropped with it: the next "PPMP 1" must not
                // start it.
                purgeAfterInit = false;
                EventController::sendError(ERROR_INIT, 0);
                EventController::sendTrigger(TRIG_PURGE_PUMP_FAILED);
                break;
            }
            TRACE_STREAM(scope, 1, NAME << " receivedMessage CMD_PUMP_INIT with success");
            if (purgeAfterInit)
            {
                // Cleared before the abort is looked at, so an abort during initialisation also
                // discards the purge. The code then goes on to report a plain finished
                // initialisation and finalises the abort.
                purgeAfterInit = false;
                TRACE_STREAM(scope, 1, NAME << " send CMD_PUMP_PURGE with strokes " << storedStrokes << ", volume "
                                            << storedMicrolitresPerStroke);
                if (pendingAbort == nullptr)
                {
                    EventController::sendTrigger(TRIG_PURGE_PUMP_INIT_PURGE);
                    moving = true;
                    sendMessage(CMD_PUMP_PURGE, storedStrokes, storedMicrolitresPerStroke, storedFlow);
                    // Leaves without completing the sync signal, because the host's command is
                    // finished only when the purge itself replies.
                    return;
                }
            }
            EventController::sendTrigger(TRIG_PURGE_PUMP_INIT_DONE);
            break;
        case CMD_PUMP_DRAW:
            TRACE_STREAM(scope, 1, NAME << " receivedMessage CMD_PUMP_DRAW");
            EventController::sendTrigger(TRIG_PURGE_PUMP_MOVE_DONE);
            break;
        case CMD_PUMP_EJECT:
        case CMD_PUMP_HOME:
        {
            const char* what = command == CMD_PUMP_EJECT ? " receivedMessage CMD_PUMP_EJECT with "
                                                         : " receivedMessage CMD_PUMP_HOME with ";
            const MoveError error = moveError(drawError, ejectError);
            if (error == MoveError::NONE)
            {
                TRACE_STREAM(scope, 1, NAME << what << "success");
                EventController::sendTrigger(TRIG_PURGE_PUMP_MOVE_DONE);
                break;
            }
            const bool draw = error == MoveError::DRAW;
            TRACE_STREAM(scope, 1, NAME << what << (draw ? "draw error " : "eject error ") << (draw ? drawError : ejectError));
            // The parameter tells the two causes apart: 0 for draw, 1 for eject.
            EventController::sendError(ERROR_MOVE, draw ? 0 : 1);
            EventController::sendTrigger(TRIG_PURGE_PUMP_FAILED);
            break;
        }
        case CMD_PUMP_PURGE:
        {
            const MoveError error = purgeError(steps, drawError, ejectError);
            if (error == MoveError::NONE)
            {
                TRACE_STREAM(scope, 1, NAME << " receivedMessage CMD_PUMP_PURGE with success");
                EventController::sendTrigger(TRIG_PURGE_PUMP_MOVE_DONE);
            }
            else
            {
                EventController::sendError(ERROR_MOVE, error == MoveError::DRAW ? 0 : 1);
                EventController::sendTrigger(TRIG_PURGE_PUMP_FAILED);
            }
            // The form without arguments sends the selectors back to their set points. It goes out
            // after a failed purge as well, and also when the purge asked for no switch.
            if (ssvPid != -1)
                OSUtil::Send(new TorvilanSSVSignal, ssvPid);
            break;
        }
        default:
            // A reply to a command the pump never sends comes from the bus: traced and dropped.
            TRACE_STREAM(scope, 1, NAME << " unexpected reply " << int(command));
            return;
        }
    }
    // Reached after success, failure and stop alike, so the waiting sender and a pending abort are
    // released whatever the outcome.
    completeSync();
    finishAbort();
}

// Gives the parked request back with the code and empties the slot for the next one. After
// ReturnToSender the signal is no longer ours, so anything needed from it, such as the partner's
// name, has to be read first.
void PurgePump::answerRemote(uint16_t code)
{
    if (pendingRemoteRequest == nullptr)
        return;
    pendingRemoteRequest->setReply(code);
    pendingRemoteRequest->ReturnToSender();
    pendingRemoteRequest = nullptr;
}

// Puts the outcome into the partner's parked request and raises no error at the event controller.
// Success needs no reply code here, because onRemoteRequest has already set OK.
void PurgePump::receiveWhileLocked(uint8_t command, int32_t steps, int32_t replyFlow, int32_t strokes,
                                   int32_t drawError, int32_t ejectError)
{
    // The moving flag ends with the reply, so that a later abort finds nothing to stop; an abort that
    // stopped this move ends with it.
    moving = false;
    finishAbort();
    // With no request parked there is nobody to answer, so the reply is just traced.
    if (pendingRemoteRequest == nullptr)
    {
        TRACE_STREAM(scope, 1, NAME << " unexpected call of receiveWhileLocked()");
        return;
    }
    switch (command)
    {
    case CMD_PUMP_PURGE:
    {
        const MoveError error = purgeError(steps, drawError, ejectError);
        if (error == MoveError::DRAW)
        {
            TRACE_STREAM(scope, 1, NAME << " receiveWhileLocked CMD_PUMP_PURGE with draw error " << drawError);
            pendingRemoteRequest->setReply(RemoteTorvilanCommandSig::PMP_DRAW_ERROR);
        }
        else if (error == MoveError::EJECT)
        {
            TRACE_STREAM(scope, 1, NAME << " receiveWhileLocked CMD_PUMP_PURGE with eject error " << ejectError);
            pendingRemoteRequest->setReply(RemoteTorvilanCommandSig::PMP_EJECT_ERROR);
        }
        else
            pendingRemoteRequest->setPump(static_cast<uint16_t>(static_cast<uint32_t>(strokes * steps) / 500u), 0,
                                          static_cast<uint16_t>(replyFlow));
        break;
    }
    case CMD_PUMP_INIT:
        if (drawError != 0 || ejectError != 0)
        {
            TRACE_STREAM(scope, 1, NAME << " receivedMessage CMD_PUMP_INIT with draw error " << drawError
                                        << " , eject error " << ejectError);
            pendingRemoteRequest->setReply(RemoteTorvilanCommandSig::PMP_INIT_ERROR);
        }
        else
            TRACE_STREAM(scope, 1, NAME << " receivedMessage CMD_PUMP_INIT with success");
        break;
    default:
        TRACE_STREAM(scope, 1, NAME << " unexpected command " << int(command));
        return;
    }
    EventController::sendTrigger(TRIG_REMOTE_REQUEST_DONE);
    pendingRemoteRequest->ReturnToSender();
    pendingRemoteRequest = nullptr;
}

// Answers queries and settings at once, but parks a move until the event controller has decided on
// it. A parked command is neither acknowledged nor returned here; decideCommand or
// decideCommandWithInit does that. A token without a case is returned with acknowledge 0.
void PurgePump::onHostCommand(TotabSignal* command)
{
    const int32_t token = command->getToken();
    bool accepted = true;
    switch (token)
    {
    case TOKEN_VOL:
    {
        const int32_t volume = thousandths(*command, 0);
        // The arguments -1 and -2 ask for the stored "PPMP:LOVO" and "PPMP:DIVO" volumes. When
        // that volume is 0 there is nothing to purge, so the command is acknowledged without a
        // move.
        if ((volume == -1000 && lovoVolume == 0) || (volume == -2000 && divoVolume == 0))
            break;
        [[fallthrough]];
    }
    case TOKEN_VOLB:
    case TOKEN_TIMB:
    case TOKEN_TIME:
    case TOKEN_TILDE_VOL:
    case TOKEN_TILDE_HOME:
    case TOKEN_TILDE_DRAW:
    case TOKEN_TILDE_EJCT:
        if (pendingCommand != nullptr)
        {
            // One command waits for the controller's decision at a time; its sender keeps its answer.
            TRACE_STREAM(scope, 1, NAME << " refuses a command while one waits for its decision");
            command->setReplyCode(REPLY_BUSY);
            command->setAck(0);
            command->ReturnToSender();
            return;
        }
        // Parked before the trigger goes out, since the decision that comes back looks for it in
        // this slot.
        pendingCommand = command;
        EventController::sendTrigger(isPurgeToken(token) ? TRIG_PURGE_PUMP_CHECK_CMD : TRIG_PURGE_PUMP_CHECK_TILDE_CMD);
        return;
    case TOKEN_LOCKER:
        (void)command->setStr(lockerName.c_str(), 0, 0);
        break;
    // Splits thousandths into whole and fraction with three decimals: 1500 µl/min is reported as
    // 1.500.
    case TOKEN_FLOW_QUERY:
        (void)command->setFixedPoint(FixedPoint(actualFlow / 1000, actualFlow % 1000, 3), 0, 0);
        break;
    case TOKEN_DIVO:
        divoVolume = thousandths(*command, 0);
        break;
    case TOKEN_LOVO:
        lovoVolume = thousandths(*command, 0);
        break;
    case TOKEN_FLOW:
        flow = static_cast<uint16_t>(thousandths(*command, 0));
        break;
    default:
        accepted = false;
        break;
    }
    command->setAck(accepted ? 1 : 0);
    command->ReturnToSender();
}

// Empties the slot and passes ownership to the caller, who must return the command. From here on a
// new command can be parked while this one moves.
bool PurgePump::takeCommand(TotabSignal*& command)
{
    command = pendingCommand;
    pendingCommand = nullptr;
    if (command == nullptr)
    {
        TRACE_STREAM(scope, 1, NAME << " decision without a waiting command");
        return false;
    }
    return true;
}

void PurgePump::refuse(TotabSignal* command, int32_t replyCode)
{
    command->setReplyCode(replyCode);
    command->setAck(0);
    // Commands from elsewhere than the command unit raise an event as well as the reply code. The
    // origin is read before the command is returned, because it must not be touched afterwards.
    if (!command->isFromCommandUnit())
        EventController::sendEvent(EVENT_TYPE_V, EVENT_REFUSED, 0);
    command->ReturnToSender();
}

// The argument count tells where the flow is: one argument has none, two give it as the optional
// second, and four ("VOLB" and "TIMB") always carry it, with 0 there meaning the set flow.
int32_t PurgePump::flowOf(TotabSignal& command)
{
    switch (command.argCount())
    {
    case 1:
        return flow;
    case 2:
        return thousandths(command, 1);
    case 4:
    {
        const int32_t given = thousandths(command, 1);
        return given == 0 ? flow : given;
    }
    default:
        PANIC("unexpected number of parameters");
        return flow;
    }
}

// Has the selection valve switch before a purge and reports whether the purge may go on. The forms
// without channel arguments, and -1 for both selectors, need no switch and succeed at once.
bool PurgePump::selectChannels(TotabSignal& command)
{
    if (command.argCount() != 4)
        return true;
    const int32_t a = channelRequest(command.getInt(2, 0));
    const int32_t b = channelRequest(command.getInt(3, 0));
    if (a == TorvilanSSVSignal::KEEP && b == TorvilanSSVSignal::KEEP)
        return true;
    SigBase* request = new TorvilanSSVSignal(a, b);
    // The thread waits here until the valve hands the request back, so the purge cannot start on
    // the old channels. The reference then holds the returned signal, or null, which counts as a
    // failure.
    sendSynchronousSignal(request, ssvPid, false, -1);
    if (request == nullptr)
        return false;
    const bool failed = static_cast<TorvilanSSVSignal*>(request)->isFailed();
    request->free();
    return !failed;
}

PurgePump::Strokes PurgePump::strokesOf(TotabSignal& command, int32_t usedFlow)
{
    const int32_t token = command.getToken();
    if (token == TOKEN_VOL || token == TOKEN_VOLB)
    {
        int32_t volume = thousandths(command, 0);
        // Resolves the same two markers that onHostCommand checked. They apply to "PPMP:VOL"
        // alone; the volume of "VOLB" is taken as given.
        if (token == TOKEN_VOL && volume == -1000)
            volume = lovoVolume;
        else if (token == TOKEN_VOL && volume == -2000)
            volume = divoVolume;
        return traceStrokesFromVolume(volume);
    }
    const int32_t seconds = command.getInt(0, 0);
    // The product is formed in 64 bits so that a long time at a high flow cannot overflow before
    // the division: 90 s at 3000 µl/min is 270000 / 60 = 4500 µl.
    const int32_t volume = static_cast<int32_t>(static_cast<int64_t>(seconds) * usedFlow / 60);
    TRACE_STREAM(scope, 1, NAME << " getStrokesFromTotalTime(" << seconds << ", " << usedFlow
                                << ") calls getStrokesFromVolume(" << volume << ")");
    return traceStrokesFromVolume(volume);
}

// Carries out the controller's decision on the parked command. A parameter other than 0 is the
// refusal code and goes to the host unchanged; 0 starts the move.
void PurgePump::decideCommand(int32_t replyCode)
{
    TotabSignal* command = nullptr;
    if (!takeCommand(command))
        return;
    if (replyCode != 0)
    {
        TRACE_STREAM(scope, 1, NAME << " received IEV_PURGE_PUMP_COMMAND with reply code" << replyCode);
        refuse(command, replyCode);
        return;
    }
    command->setAck(1);
    // Taken out before the command is returned: the host gets its acknowledge when the move
    // starts, while the sync signal waits in pendingSync for the pump's reply.
    pendingSync = command->takeSyncSignalIfAny();
    const int32_t token = command->getToken();
    if (isPurgeToken(token))
    {
        const int32_t usedFlow = flowOf(*command);
        // The valve comes first, so that a failed switch leaves the pump untouched. The failure
        // trigger tells the controller that no move follows, and refuse overrides the acknowledge
        // set above.
        if (!selectChannels(*command))
        {
            EventController::sendTrigger(TRIG_PURGE_PUMP_FAILED);
            completeSync();
            refuse(command, REPLY_VALVE_FAILED);
            return;
        }
        const Strokes strokes = strokesOf(*command, usedFlow);
        TRACE_STREAM(scope, 1, NAME << " received IEV_PURGE_PUMP_COMMAND with RA, send CMD_PUMP_PURGE, strokes "
                                    << strokes.strokes << " , steps " << strokes.microlitresPerStroke);
        moving = true;
        sendMessage(CMD_PUMP_PURGE, strokes.strokes, strokes.microlitresPerStroke, usedFlow);
        command->ReturnToSender();
        return;
    }
    moving = true;
    switch (token)
    {
    case TOKEN_TILDE_VOL:
        // Both arguments go to the pump as strokes and microlitres per stroke, without
        // strokesFromVolume; the flow of 0 selects the set flow.
        sendMessage(CMD_PUMP_PURGE, command->getInt(0, 0), command->getInt(1, 0), 0);
        break;
    case TOKEN_TILDE_HOME:
        TRACE_STREAM(scope, 1, NAME << " received IEV_PURGE_PUMP_COMMAND with RA, send TOK_PPMP_TILDE_HOME");
        sendMessage(CMD_PUMP_HOME, 0, MAX_STROKE_MICROLITRES, 0);
        break;
    case TOKEN_TILDE_DRAW:
    case TOKEN_TILDE_EJCT:
    {
        const bool draw = token == TOKEN_TILDE_DRAW;
        const int32_t microlitres = command->getInt(0, 0);
        TRACE_STREAM(scope, 1, NAME << " received IEV_PURGE_PUMP_COMMAND with RA, send "
                                    << (draw ? "CMD_PUMP_DRAW" : "CMD_PUMP_EJECT") << ", steps " << microlitres);
        sendMessage(draw ? CMD_PUMP_DRAW : CMD_PUMP_EJECT, 0, microlitres, 0);
        break;
    }
    default:
        PANIC("unexpected token");
        break;
    }
    command->ReturnToSender();
}

// Handles a purge for which the pump must be initialised first. The valve is switched and the
// strokes are computed now, because the command is returned before the initialisation replies;
// replyLocally later starts the purge from the stored numbers.
void PurgePump::decideCommandWithInit()
{
    TotabSignal* command = nullptr;
    if (!takeCommand(command))
        return;
    if (!isPurgeToken(command->getToken()))
    {
        PANIC("unexpected token");
        command->ReturnToSender();
        return;
    }
    command->setAck(1);
    pendingSync = command->takeSyncSignalIfAny();
    const int32_t usedFlow = flowOf(*command);
    if (!selectChannels(*command))
    {
        EventController::sendTrigger(TRIG_PURGE_PUMP_FAILED);
        completeSync();
        refuse(command, REPLY_VALVE_FAILED);
        return;
    }
    const Strokes strokes = strokesOf(*command, usedFlow);
    // The three values are narrowed to signed 16 bits, so none of them may exceed 32767.
    storedStrokes = static_cast<int16_t>(strokes.strokes);
    storedMicrolitresPerStroke = static_cast<int16_t>(strokes.microlitresPerStroke);
    storedFlow = static_cast<int16_t>(usedFlow);
    TRACE_STREAM(scope, 1, NAME << " received IEV_PURGE_PUMP_COMMAND_INIT with RA, send CMD_PUMP_INIT");
    moving = true;
    purgeAfterInit = true;
    sendMessage(CMD_PUMP_INIT, 0, MAX_STROKE_MICROLITRES, 0);
    command->ReturnToSender();
}

// Sends the abort on the change from off to on and while a remote request is parked; a repeated
// event sends nothing more. The flag is stored in any case, so that startRemote refuses later
// requests while it is on.
void PurgePump::setBlock(bool& block, bool on)
{
    if (on && !block && pendingRemoteRequest != nullptr)
        sendMessage(CMD_PUMP_ABORT, 0, 0, 0);
    block = on;
}

void PurgePump::onInternalEvent(const EventSignal& event)
{
    const int32_t parameter = event.getParameter();
    switch (event.getEventId())
    {
    case 80:
    case 81:
    {
        const bool locked = event.getEventId() == 81;
        TRACE_STREAM(scope, 1, NAME << (locked ? " received IEV_DONT_ALLOW_REMOTE_SERVICES"
                                               : " received IEV_ALLOW_REMOTE_SERVICES"));
        auto* notice = new RemoteTorvilanEventSig(RemoteTorvilanEventSig::EV_LOCK, RemoteTorvilanCommandSig::PMP, locked);
        if (remoteServicePid != -1)
            OSUtil::Send(notice, remoteServicePid);
        else
            notice->free();
        lockerName = locked ? "controller" : "";
        break;
    }
    // Initialisation without a purge: purgeAfterInit is not set here, so a good reply ends in the
    // trigger for a finished initialisation.
    case 127:
        TRACE_STREAM(scope, 1, NAME << " received IEV_PURGE_PUMP_INIT");
        moving = true;
        sendMessage(CMD_PUMP_INIT, 0, MAX_STROKE_MICROLITRES, 0);
        break;
    case 128:
        TRACE_STREAM(scope, 1, NAME << " received IEV_PURGE_PUMP_OFF");
        // While the pump moves, the off trigger is left to replyLocally, which sends it when the
        // reply arrives. At rest no reply would come, so it is sent directly.
        if (moving)
        {
            stopPending = true;
            sendMessage(CMD_PUMP_STOP, 0, 0, 0);
        }
        else
            EventController::sendTrigger(TRIG_PURGE_PUMP_OFF_DONE);
        break;
    case 129:
        decideCommand(parameter);
        break;
    case 130:
        decideCommandWithInit();
        break;
    case 131:
        TRACE_STREAM(scope, 1, NAME << " received IEV_PURGE_PUMP_REMOTE_LOCK");
        // A parameter other than 0 means the controller denies the lock: the partner gets
        // ERR_LOCKED and the lock state stays as it was.
        if (parameter != 0)
        {
            answerRemote(RemoteTorvilanCommandSig::ERR_LOCKED);
            break;
        }
        lockedByRemote = true;
        // The holder's name is copied before answerRemote gives the request away.
        if (pendingRemoteRequest != nullptr)
            lockerName = pendingRemoteRequest->getModule();
        EventController::sendTrigger(TRIG_REMOTELY_LOCKED);
        answerRemote(RemoteTorvilanCommandSig::OK);
        break;
    case 132:
        TRACE_STREAM(scope, 1, NAME << " received IEV_PURGE_PUMP_REMOTE_UNLOCK");
        lockedByRemote = false;
        // A parked request means that the partner asked for the unlock, and it gets its answer.
        // Without one the module itself took the pump back, so "controller" becomes the holder and
        // the remote service is told with an UNLOCK of its own.
        if (pendingRemoteRequest != nullptr)
        {
            lockerName.clear();
            answerRemote(RemoteTorvilanCommandSig::OK);
        }
        else
        {
            lockerName = "controller";
            auto* notice = new RemoteTorvilanCommandSig(RemoteTorvilanCommandSig::PMP, RemoteTorvilanCommandSig::UNLOCK);
            if (remoteServicePid != -1)
                OSUtil::Send(notice, remoteServicePid);
            else
                notice->free();
        }
        EventController::sendTrigger(TRIG_REMOTELY_UNLOCKED);
        break;
    case 133:
        startRemote(parameter);
        break;
    // In this and the next two pairs the even event sets the block and the odd one after it clears
    // it.
    case 134:
    case 135:
        setBlock(leakBlock, event.getEventId() == 134);
        break;
    case 136:
    case 137:
        setBlock(fanBlock, event.getEventId() == 136);
        break;
    case 138:
    case 139:
        setBlock(shutdownBlock, event.getEventId() == 138);
        break;
    default:
        TRACE_STREAM(scope, 1, NAME << " ignores internal event " << event.getEventId());
        break;
    }
}

// Sorts a partner's request to a trigger and parks it until internal event 131, 132 or 133 brings
// the decision. The reply is preset to OK, so later code needs to set just the failures.
void PurgePump::onRemoteRequest(RemoteTorvilanCommandSig* request)
{
    request->setReply(RemoteTorvilanCommandSig::OK);
    const uint16_t command = request->getCommand();
    int32_t trigger = 0;
    switch (command)
    {
    case RemoteTorvilanCommandSig::LOCK:
        trigger = TRIG_REMOTE_LOCK;
        break;
    case RemoteTorvilanCommandSig::UNLOCK:
        trigger = TRIG_REMOTE_UNLOCK;
        break;
    case RemoteTorvilanCommandSig::INIT:
    case RemoteTorvilanCommandSig::PURGE_VOL:
    case RemoteTorvilanCommandSig::PURGE_TIME:
        trigger = TRIG_REMOTE_REQUEST;
        break;
    case RemoteTorvilanCommandSig::ABORT:
    case RemoteTorvilanCommandSig::OFF:
        // Abort and off go straight to the pump, past the controller and the single slot, because
        // they must reach a move that is already running. They get no answer of their own; the
        // reply to the stopped move answers the parked request.
        if (pendingRemoteRequest != nullptr)
            sendMessage(command == RemoteTorvilanCommandSig::ABORT ? CMD_PUMP_ABORT : CMD_PUMP_STOP, 0, 0, 0);
        request->free();
        return;
    default:
        TRACE_STREAM(scope, 1, NAME << " received unknown command");
        request->setReply(RemoteTorvilanCommandSig::ERR_INVALID_DATA);
        request->ReturnToSender();
        return;
    }
    if (pendingRemoteRequest != nullptr)
    {
        // One remote request at a time: a second one is refused, the first keeps its place.
        TRACE_STREAM(scope, 1, NAME << " refuses a remote request while one is pending");
        request->setReply(RemoteTorvilanCommandSig::ERR_BUSY);
        request->ReturnToSender();
        return;
    }
    pendingRemoteRequest = request;
    EventController::sendTrigger(trigger);
}

// Starts the parked request after checking it, or answers it with the first obstacle found, in the
// order lock, leak, fan, shutdown, then invalid data. On a start the request stays parked until
// receiveWhileLocked answers it.
void PurgePump::startRemote(int32_t parameter)
{
    if (pendingRemoteRequest == nullptr)
    {
        TRACE_STREAM(scope, 1, NAME << " remote start without a pending request");
        // The trigger is sent even with nothing to start, so that the controller does not go on
        // treating a request as running.
        EventController::sendTrigger(TRIG_REMOTE_REQUEST_DONE);
        return;
    }
    const uint16_t command = pendingRemoteRequest->getCommand();
    uint16_t code = RemoteTorvilanCommandSig::OK;
    if (parameter != 0)
        code = RemoteTorvilanCommandSig::ERR_LOCKED;
    else if (leakBlock)
        code = RemoteTorvilanCommandSig::ERR_LEAK;
    else if (fanBlock)
        code = RemoteTorvilanCommandSig::ERR_FAN;
    else if (shutdownBlock)
        code = RemoteTorvilanCommandSig::ERR_SHUTDOWN;
    Strokes strokes{0, 0};
    uint16_t volume = 0;
    uint16_t seconds = 0;
    uint16_t requestFlow = 0;
    pendingRemoteRequest->getPump(volume, seconds, requestFlow);
    if (code == RemoteTorvilanCommandSig::OK && command != RemoteTorvilanCommandSig::INIT)
    {
        const bool byVolume = command == RemoteTorvilanCommandSig::PURGE_VOL;
        // Checks the quantity the command uses, volume or time, and the flow in both cases. This
        // has to precede ejectTimeVolume, which uses the flow as an index.
        if ((byVolume ? volume : seconds) == 0 || !isRemoteFlow(requestFlow))
            code = RemoteTorvilanCommandSig::ERR_INVALID_DATA;
        else if (byVolume)
            strokes = traceStrokesFromVolume(volume);
        else
        {
            // A partner's time is turned into volume with the eject rate, not the plain flow that
            // strokesOf uses. For 60 s at 3000 µl/min the rate is 500 / (10 - 3.2), about 73.5
            // µl/s, which gives 4411 µl, where a host command would give 3000.
            const int32_t ejected = ejectTimeVolume(seconds, requestFlow);
            TRACE_STREAM(scope, 1, NAME << " getStrokesFromEjectTime(" << seconds << ", " << requestFlow
                                        << ") calls getStrokesFromVolume(" << ejected << ")");
            strokes = traceStrokesFromVolume(ejected);
        }
    }
    if (code != RemoteTorvilanCommandSig::OK)
    {
        // Answered without the hardware: the request is no longer being processed.
        EventController::sendTrigger(TRIG_REMOTE_REQUEST_DONE);
        answerRemote(code);
        return;
    }
    // Set before sending, so that an abort arriving during the move is passed to the pump.
    moving = true;
    if (command == RemoteTorvilanCommandSig::INIT)
        sendMessage(CMD_PUMP_INIT, 0, MAX_STROKE_MICROLITRES, 0);
    else
        sendMessage(CMD_PUMP_PURGE, strokes.strokes, strokes.microlitresPerStroke, requestFlow);
}
