/*
 * Runs peak detection as a process driven by signals: samples go through one PeakAlgorithm per
 * signal id, and the resulting events go out through the RemotePeakDetector of each connected
 * client. Connect and disconnect signals add and remove clients by rsid, and a parameter message
 * reaches its detector through the client it names. Synthetic events entered by command take the
 * place of detection while any is stored; the timer tick then sends them at their run times. The
 * init phases have to run first, since they supply the remote pid, the buffer and the detectors.
 */
#include "RemotePeakDetectorProcess.h"

#include "Assertion.h"
#include "DeInitSignal.h"
#include "DiagBuffer.h"
#include "DisconnectSig.h"
#include "InitSignal.h"
#include "LibraryForm.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "Parser.h"
#include "PeakAlgorithm.h"
#include "PeakDetDataSig.h"
#include "PeakDet_2DataSig.h"
#include "RegServiceSig.h"
#include "RemotePeakDetector.h"
#include "RemotePeakDetectorSignal.h"
#include "RequestConnectSig.h"
#include "RunTimer.h"
#include "RunTimerNotificationSignal.h"
#include "RunTimerRegisterSignal.h"
#include "SyntaxTableEntry.h"
#include "TimeOverSignal.h"
#include "TotabSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceScope.h"

#include <cstdio>
#include <string>

namespace
{
TraceScope processScope("RemotePeakDetectorProcess");

constexpr const char* OWNER = "RemotePeakDetectorProcess";
// The commands' first token; the library build numbers them apart from the program's.
constexpr int32_t TOKEN_BASE = LIBRARY_FORM ? 59900 : 23600;
constexpr int32_t TOKEN_SET = TOKEN_BASE;
constexpr int32_t TOKEN_CLEAR = TOKEN_BASE + 1;
constexpr int32_t TOKEN_FIRST_PARAM = TOKEN_BASE + 2;
// Has to match the number of PARAM_QUERY rows in COMMANDS, because handleCommand takes it as the
// upper bound of the query tokens.
constexpr int32_t PARAM_QUERIES = 8;
constexpr uint32_t QUERY = 0x1;
constexpr uint32_t NON_OFFICIALS = 0x400;

// Query n gets the token TOKEN_FIRST_PARAM + n - 1, so that subtracting TOKEN_FIRST_PARAM gives a
// zero-based detector position. With the base 23600, PEAKDET3:PARAM? has token 23604 and position
// 2.
#define PARAM_QUERY(n)                                                                                         \
    {"PEAKDET" #n ":PARAM? <out:Int_0_100><out:Int_1_3><out:Fixed_Min_Max_3><out:Fixed_0_10000_2>"             \
     "<out:Fixed_0_10000_2><out:Fixed_Min_Max_3><out:Fixed_0_Max_3>",                                          \
     TOKEN_FIRST_PARAM + (n) - 1, OWNER, nullptr, QUERY}

const SyntaxTableEntry COMMANDS[] = {
    {"PEAKDET:SYNTHETIC:EVENT:SET <inout:Fixed_0_Max_3><inout:Int_0_1><inout:Int_0_100>", TOKEN_SET, OWNER, nullptr,
     NON_OFFICIALS},
    {"PEAKDET:SYNTHETIC:EVENT:CLEAR", TOKEN_CLEAR, OWNER, nullptr, NON_OFFICIALS},
    PARAM_QUERY(1), PARAM_QUERY(2), PARAM_QUERY(3), PARAM_QUERY(4),
    PARAM_QUERY(5), PARAM_QUERY(6), PARAM_QUERY(7), PARAM_QUERY(8),
};
#undef PARAM_QUERY

const char* lineEventName(int32_t event)
{
    switch (event)
    {
    case PE_NO:
        return "PE_NO";
    case PE_BOP:
        return "PE_BOP";
    case PE_EOP:
        return "PE_EOP";
    case PE_CANCEL:
        return "PE_CANCEL";
    default:
        return "?????";
    }
}

// The format must take exactly one int; a result longer than 23 characters is cut.
std::string numbered(const char* format, int32_t signalId)
{
    char text[24];
    std::snprintf(text, sizeof text, format, signalId);
    return text;
}
}  // namespace

RemotePeakDetectorProcess::RemotePeakDetectorProcess(const std::vector<int32_t>& ids, int32_t primaryId,
                                                     const Rational& timeBase, RunTimeMs runTime)
    : AppProcess("RemotePeakDetectorProcess", PRIORITY, STACK_SIZE, 1),
      signalIds(ids),
      primaryId(primaryId),
      timeBase(timeBase),
      runTime(runTime != nullptr ? runTime : &RunTimer::getRunTimeMs)
{
    // Surplus ids are dropped, so that the init handler creates no more than MAX_DETECTORS
    // detectors.
    if (signalIds.size() > MAX_DETECTORS)
    {
        PANIC("RemotePeakDetectorProcess(): too many ...");
        signalIds.resize(MAX_DETECTORS);
    }
}

RemotePeakDetectorProcess::~RemotePeakDetectorProcess()
{
    // The handlers touch the members: the thread ends before they go.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
    // Still set only when de-init phase 1 has not already killed the timer and cleared the
    // pointer.
    if (timer != nullptr)
        OSUtil::KillTimer(timer);
}

// Each branch settles the fate of its own signal, by free, Finalize, Reply or ReturnToSender, so
// nothing may touch the signal after the chain. The PeakDetDataSig branch also serves
// PeakDet_2DataSig, which handleParameters tells apart.
void RemotePeakDetectorProcess::sigHandler(SigBase* signal)
{
    if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        handleTick();
        signal->free();
    }
    else if (auto* start = signalCast<RunTimerRunStartSignal>(signal))
    {
        runActive = true;
        // Synthetic events stay stored after they are sent; clearing the marks lets them fire
        // again at the same times of the new run.
        for (auto& [time, event] : synthetic)
            event.fired = false;
        if (buffer)
            buffer->enter(nullptr, "__START_RUN__", ("AnaId #" + std::to_string(start->getAnalysisId())).c_str(), 0,
                          0, 0.0, 0.0, 0.0);
        start->Finalize();
    }
    else if (auto* stop = signalCast<RunTimerRunStopSignal>(signal))
    {
        runActive = false;
        stop->Finalize();
    }
    else if (auto* parameters = signalCast<PeakDetDataSig>(signal))
        handleParameters(parameters);
    else if (auto* samples = signalCast<RemotePeakDetectorSignal>(signal))
        handleSamples(samples);
    else if (signalCast<RequestConnectSig>(signal) != nullptr)
        handleConnect(signal);
    else if (signalCast<DisconnectSig>(signal) != nullptr)
        handleDisconnect(signal);
    else if (auto* command = signalCast<TotabSignal>(signal))
        handleCommand(command);
    else
        handleSystemSignal(signal);
}

// The phases build on each other. Phase 1 looks up the remote process, with which phase 2
// registers the two services. Phase 2 also creates the buffer before the detectors, which are
// handed a plain pointer to it. Phase 6 starts the periodic tick. The base class handler is called
// last, once the phase's own work is done.
void RemotePeakDetectorProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        remoteHandler = signal->getPid("Remote", true);
    else if (signal->getPhase() == 2)
    {
        Parser::registerSyntaxList(sizeof COMMANDS / sizeof COMMANDS[0], COMMANDS);
        // The run start and stop signals switch runActive, without which handleTick sends nothing;
        // registration is skipped when there is no valid pid.
        if (const int32_t runTimer = signal->getPid("RunTimer", true); runTimer > 0)
        {
            auto* registration = new RunTimerRegisterSignal(RunTimerRegisterSignal::KIND_RUN, true, true);
            registration->setNoAcknowledge();
            OSUtil::Send(registration, runTimer);
        }
        OSUtil::Send(new RegServiceSig("PeakDetection"), remoteHandler);
        OSUtil::Send(new RegServiceSig("PeakDetection_2"), remoteHandler);
        buffer = std::make_unique<DiagBuffer>("PD", "%s,%s,%d,%d,%g,%g,%g", DIAG_RAM, 200, 0, 75);
        buffer->enter("%s", "PD/PE/RunTicks/PDMode/THRS/d0_old/d0_new");
        // A repeated id replaces its earlier detector, so there can be fewer detectors than ids.
        for (const int32_t id : signalIds)
            detectors[id] = std::make_unique<PeakAlgorithm>(numbered("PD_%02d", id), buffer.get());
    }
    else if (signal->getPhase() == 6)
        timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
    AppProcess::DefaultInitHandler(signal);
}

void RemotePeakDetectorProcess::DefaultDeInitHandler(DeInitSignal* signal)
{
    if (signal->getPhase() == 1 && timer != nullptr)
    {
        OSUtil::StopTimer(timer);
        OSUtil::KillTimer(timer);
        // Keeps the destructor from killing the same timer again.
        timer = nullptr;
    }
    AppProcess::DefaultDeInitHandler(signal);
}

// Sends the stored events whose run time has been reached, once per run. An event goes out at the
// first tick at or after its time, but carries its own time and not that of the tick.
void RemotePeakDetectorProcess::handleTick()
{
    if (!runActive || synthetic.empty())
        return;
    const uint32_t now = runTime();
    for (auto& [time, event] : synthetic)
    {
        if (event.fired)
            continue;
        // Ending the loop here relies on the entries being ordered by time: with events at 1000
        // and 3000 ms and a run time of 1200 ms, the first is sent and the second ends the loop.
        if (static_cast<uint32_t>(time) > now)
            break;
        event.fired = true;
        // Milliseconds to ticks, rounded down: ms * denominator / (1000 * numerator).
        const int64_t ticks = timeBase.Numerator() <= 0 ? 0
                                                        : static_cast<int64_t>(time) * timeBase.Denominator() /
                                                              (1000 * static_cast<int64_t>(timeBase.Numerator()));
        enterLine("SYN%02d", event.signalId, event.event, ticks);
        TRACE_STREAM(processScope, 1,
                     "RemotePeakDetectorProcess::sigHandler(): runTime " << now << "ms, pd-ev " << event.event
                                                                          << ", sig-id " << event.signalId);
        // sendEvent converts the ticks back to milliseconds, so precision is limited to a tick:
        // with a time base of 1/100, 1234 ms becomes tick 123 and is sent as 1230 ms.
        sendToClients(event.signalId, event.event, ticks);
    }
}

// Needs a connected client for the rsid and a detector for the signal; without either one the
// message is traced, freed and has no effect.
void RemotePeakDetectorProcess::handleParameters(PeakDetDataSig* message)
{
    const auto client = clients.find(message->rsid);
    if (client == clients.end())
    {
        // A message of another module for a connection this process does not know: dropped.
        TRACE_FORCE_STREAM("RemotePeakDetectorProcess::sigHandler( PeakDetDataSig * ): unknown RSId");
        message->free();
        return;
    }
    const auto* second = signalCast<PeakDet_2DataSig>(message);
    // A plain PeakDetDataSig names no signal and goes to the first configured id, which need not
    // be primaryId. With no ids configured, -1 finds no detector and the message is dropped below.
    const int32_t signalId = second != nullptr ? static_cast<int32_t>(second->signalId)
                             : signalIds.empty() ? -1
                                                 : signalIds.front();
    const auto detector = detectors.find(signalId);
    if (detector == detectors.end())
    {
        TRACE_FORCE_STREAM("RemotePeakDetectorProcess::sigHandler( PeakDetDataSig * ): unknown SignalId " << signalId);
        message->free();
        return;
    }
    client->second->ReceiveParameter(*detector->second, *message);
    message->free();
}

void RemotePeakDetectorProcess::handleSamples(RemotePeakDetectorSignal* samples)
{
    // While any synthetic event is stored, fired or not, samples are dropped unprocessed. The
    // detectors keep their state until the clear command empties the list, and then continue from
    // their last sample.
    if (synthetic.empty())
    {
        for (const auto& [id, detector] : detectors)
        {
            const RemotePeakDetectorSignal::Point point = samples->getPoint(id);
            // A signal without a value at this instant is skipped instead of being fed 0.0, which
            // would look like a real drop.
            if (!point.found)
                continue;
            const PeakOutcome outcome = detector->process(point.value, point.time);
            if (outcome.event == PE_NO)
                continue;
            enterLine("rPD_%02d", id, outcome.event, outcome.time);
            sendToClients(id, outcome.event, outcome.time);
        }
    }
    samples->free();
}

void RemotePeakDetectorProcess::handleConnect(SigBase* signal)
{
    auto* request = signalCast<RequestConnectSig>(signal);
    int32_t serviceIndex = 0;
    if (request->serviceName == "PeakDetection")
        serviceIndex = 1;
    else if (request->serviceName == "PeakDetection_2")
        serviceIndex = 2;
    else
        TRACE_FORCE_STREAM("wrong service: " << request->serviceName);
    // A second request for a known rsid keeps the existing client, with its service index and
    // active flag, and is still answered.
    if (clients.find(request->rsid) == clients.end())
        clients[request->rsid] = std::make_unique<RemotePeakDetector>(remoteHandler, request->rsid, serviceIndex, timeBase);
    // The request itself travels back as the reply, so it is not freed here.
    OSUtil::Reply(signal);
}

void RemotePeakDetectorProcess::handleDisconnect(SigBase* signal)
{
    const uint16_t rsid = signalCast<DisconnectSig>(signal)->rsid;
    // Only the client goes; the parameters it loaded stay in the detectors and keep applying to
    // the other clients.
    if (clients.erase(rsid) == 0)
        TRACE_FORCE_STREAM("RemotePeakDetector: Disconnect for unknown service");
    signal->free();
}

void RemotePeakDetectorProcess::handleCommand(TotabSignal* command)
{
    const int32_t token = command->getToken();
    // Any code other than 0 means refusal: it is returned as the reply code and clears the
    // acknowledge.
    int32_t code = 0;
    if (token == TOKEN_SET)
        code = addSyntheticEvent(*command);
    else if (token == TOKEN_CLEAR)
        synthetic.clear();
    else if (token >= TOKEN_FIRST_PARAM && token < TOKEN_FIRST_PARAM + PARAM_QUERIES)
        code = answerParameters(*command, static_cast<size_t>(token - TOKEN_FIRST_PARAM));
    command->setReplyCode(code);
    command->setAck(code == 0 ? 1 : 0);
    command->ReturnToSender();
}

// The arguments 12.5, 1 and 1 store PE_BOP for signal 1 at 12500 ms. A second argument other than
// 1 gives PE_EOP, and a missing third one means signal 1.
int32_t RemotePeakDetectorProcess::addSyntheticEvent(TotabSignal& command)
{
    // Seconds with three decimals: their raw value is the time in whole milliseconds.
    const int64_t ms = command.getFixedPoint(0, 0).getRaw64At(3);
    const int32_t kind = command.getInt(1, 0);
    const int32_t signalId = command.hasArg(2) ? command.getInt(2, 0) : 1;
    if (signalId > static_cast<int32_t>(detectors.size()))
        return REPLY_NO_SIGNAL;
    // An event whose time has already passed in the active run fires at the next tick.
    synthetic.emplace(static_cast<int32_t>(ms), SyntheticEvent{kind == 1 ? PE_BOP : PE_EOP, signalId, false});
    return 0;
}

int32_t RemotePeakDetectorProcess::answerParameters(TotabSignal& command, size_t index) const
{
    // The query commands are registered whatever the number of detectors, so a position may have
    // none behind it.
    if (index >= detectors.size())
        return REPLY_NO_DETECTOR;
    auto detector = detectors.begin();
    // The index is a position in the container, not a signal id; the id found there is the first
    // value of the answer.
    std::advance(detector, static_cast<std::ptrdiff_t>(index));
    const PeakAlgorithm::Parameters& parameters = detector->second->getParameters();
    command.setInt(detector->first, 0, 0);
    command.setInt(parameters.mode, 1, 0);
    // Absorbance units to mAU: a threshold of 0.002 is answered as 2.
    command.setFloat(static_cast<float>(parameters.threshold * 1000), 2, 0);
    command.setFloat(static_cast<float>(parameters.upSlope * 1000), 3, 0);
    command.setFloat(static_cast<float>(parameters.downSlope * 1000), 4, 0);
    command.setFloat(static_cast<float>(parameters.upperThreshold * 1000), 5, 0);
    command.setFloat(static_cast<float>(static_cast<double>(parameters.timeout) / 1000), 6, 0);
    return 0;
}

// Offers the event to every client; sendEvent decides by service, active flag and primary signal
// whether a message goes out.
void RemotePeakDetectorProcess::sendToClients(int32_t signalId, int32_t event, int64_t eventTime) const
{
    for (const auto& [rsid, client] : clients)
        client->sendEvent(signalId, signalId == primaryId, event, eventTime);
}

void RemotePeakDetectorProcess::enterLine(const char* name, int32_t signalId, int32_t event, int64_t eventTime) const
{
    // The buffer exists from init phase 2 on; before that the entry is skipped. The time is
    // entered in ticks, narrowed to 32 bits.
    if (buffer)
        buffer->enter(nullptr, numbered(name, signalId).c_str(), lineEventName(event), static_cast<int32_t>(eventTime),
                      0, 0.0, 0.0, 0.0);
}
