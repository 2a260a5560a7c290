#include "OSUtil.h"
#include "ResultCuProcess.h"

#include "InitSignal.h"
#include "SendResultDataSignal.h"
#include "SignalHandle.h"
#include "Trace.h"
#include "TraceScope.h"

namespace
{
TraceScope processScope("ResultCuProcessTrace");
}  // namespace

ResultCuProcess::ResultCuProcess(const char* processName, const std::string& cuName, uint8_t bufferCount,
                                 uint16_t bufferSize, uint8_t maxCus, uint8_t maxCusPerController)
    : CuProcess(Config{processName, cuName, bufferCount, bufferSize, 0, 0, maxCus, maxCusPerController}),
      sourceName(cuName)
{
}

void ResultCuProcess::sigHandler(SigBase* signal)
{
    if (auto* record = signalCast<SendResultDataSignal>(signal))
    {
        // No unit of this process takes records yet.
        SignalHandle<SendResultDataSignal> held(record);
        TRACE_STREAM(processScope, 1, "ResultCuProcessTrace: no CU " << record->GetCuId() << " for data from storage");
        return;
    }
    handleSystemSignal(signal);
}

void ResultCuProcess::DefaultInitHandler(InitSignal* signal)
{
    if (signal->getPhase() == 1)
        resultProcess = signal->getPid("ResultDataSignalProcess", true);
    CuProcess::DefaultInitHandler(signal);
}

CuBase* ResultCuProcess::createCu(int32_t, uint32_t, uint16_t, uint16_t)
{
    return nullptr;
}
