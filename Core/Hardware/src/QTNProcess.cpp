#include "QTNProcess.h"

#include "DynamicCoreParts.h"
#include "EventSignal.h"
#include "SignalHandle.h"
#include "Trace.h"

namespace
{
TraceScope qtnScope("QTNProcess");

struct EventLine
{
    int32_t number;
    const char* line;
};

constexpr EventLine EVENT_LINES[] = {
    {29, "QTNReady"},    {30, "QTNReady"},        {31, "QTNReady"},   {32, "QTNReady"},  {33, "QTNShutdown"},
    {35, "QTNShutdown"}, {36, "QTNStartRequest"}, {37, "QTNPrepare"}, {38, "QTNStart"},  {39, "QTNStop"},
};

class QTNProcessMaker final : public DynamicProcessMaker
{
public:
    AppProcess* create(const DynamicCoreSetup&) override { return new QTNProcess(); }
};

QTNProcessMaker maker;
const DynamicCoreParts::ProcessRegistrar registrar("QTNProcess", maker);
}  // namespace

QTNProcess::QTNProcess() : AppProcess("QTNProcess", PRIORITY, STACK_SIZE, 1) {}

QTNProcess::~QTNProcess() = default;

const char* QTNProcess::lineForEvent(int32_t number)
{
    for (const EventLine& entry : EVENT_LINES)
    {
        if (entry.number == number)
            return entry.line;
    }
    return nullptr;
}

void QTNProcess::sigHandler(SigBase* signal)
{
    auto* event = signalCast<EventSignal>(signal);
    if (event == nullptr)
    {
        handleSystemSignal(signal);
        return;
    }
    SignalHandle<EventSignal> held(event);
    if (const char* line = lineForEvent(held->getEventId()))
        TRACE_STREAM(qtnScope, 1, "QTNProcess: event " << held->getEventId() << " for " << line);
}
