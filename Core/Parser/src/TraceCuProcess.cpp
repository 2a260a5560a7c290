#include "TraceCuProcess.h"

#include "GPInfoSignal.h"
#include "OSUtil.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "SigTrace.h"
#include "SigTraceStream.h"
#include "SignalHandle.h"
#include "TraceCu.h"
#include "Trace.h"
#include "TraceServer.h"

#include <vector>

namespace
{
TraceScope sendInstructionScope("TraceCuSendInstr");

const char* const LIMIT_TEXT =
    "Trace-CU: trace-signal limit exceeded! \ncommand 'clear * all' executed\nTRACE SWITCHED OFF!\n";

// The text of a trace line as it goes out: the line with its line feed, without the zero that ends it.
std::string textOf(const SigTrace& line)
{
    std::string text = line.getLine();
    if (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}
}  // namespace

TraceCuProcess::TraceCuProcess() : CuProcess({"TraceCuProcess", "TR", 255, 1408, 2, 512, 5, 1}) {}

TraceCuProcess::~TraceCuProcess()
{
    // The units belong to the thread: it ends first.
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
}

void TraceCuProcess::sigHandler(SigBase* signal)
{
    if (auto* line = signalCast<SigTrace>(signal))
        onTrace(line);
    else if (auto* notice = signalCast<GPInfoSignal>(signal))
        onLimitNotice(notice);
    else
        handleSystemSignal(signal);
}

bool TraceCuProcess::acceptBufferSizes(uint16_t outSize, uint16_t inSize)
{
    return outSize >= 40 && inSize >= 20;
}

CuBase* TraceCuProcess::createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize)
{
    return new TraceCu(controllerId, socketId, getTavokPid(), outSize, inSize, CREDIT, this);
}

void TraceCuProcess::handleCommand(const std::string& text)
{
    TRACE_FLOW(sendInstructionScope);
    if (text == "ton")
    {
        takeTraceOutput();
        TRACE_FORCE_STREAM("Trace out started");
    }
    else if (text == "toff")
    {
        TRACE_FORCE_STREAM("Trace out stopped");
        TraceServer::SetOutPID(0);
    }
    else
        TraceServer::ExecuteCommand(text);
}

void TraceCuProcess::takeTraceOutput()
{
    // After "toff" the block has no output: the one kept from before stays.
    if (const int32_t current = TraceServer::GetOutPID(); current != 0 && current != GetPid())
        outputBefore = current;
    TraceServer::SetOutPID(GetPid());
}

void TraceCuProcess::giveBackTraceOutput()
{
    // The closing unit is still counted.
    std::vector<CuBase*> units;
    collectCus(units);
    if (units.size() > 1)
        return;
    TraceServer::SetOutPID(outputBefore);
    outputBefore = 0;
}

void TraceCuProcess::sendToAll(const std::string& text)
{
    std::vector<CuBase*> units;
    collectCus(units);
    for (CuBase* unit : units)
        static_cast<TraceCu*>(unit)->sendText(text);
}

void TraceCuProcess::onTrace(SigTrace* line)
{
    if (SigTrace::getLiveCount() > TRACE_LINE_LIMIT && !tripped)
    {
        tripped = true;
        TraceServer::ExecuteCommand("clear * all");
        TraceServer::SetOutPID(0);
        OSUtil::Send(new GPInfoSignal(0, 0, ""), GetPid());
    }
    std::string text = textOf(*line);
    line->free();
    static const int traceLines[] = {2, static_cast<int>(SigTrace::CLASS_ID), static_cast<int>(SigTraceStream::CLASS_ID)};
    for (int n = 0; n < BATCH_LINES; ++n)
    {
        SignalHandle<> next(OSUtil::Receive(traceLines, OSUtil::RECEIVE_NO_WAIT));
        if (next == nullptr)
            break;
        if (auto* queued = signalCast<SigTrace>(next.get()))
            text += textOf(*queued);
    }
    sendToAll(text);
}

void TraceCuProcess::onLimitNotice(GPInfoSignal* notice)
{
    SignalHandle<GPInfoSignal> held(notice);
    sendToAll(LIMIT_TEXT);
    tripped = false;
}
