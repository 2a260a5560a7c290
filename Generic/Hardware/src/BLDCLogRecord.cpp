/*
 * Formats one action record as a CSV line for the diagnostic buffers and as longer text for the
 * trace, and chooses the logs by the record's kind.
 */
#include "BLDCLogRecord.h"

#include "DiagBuffer.h"
#include "Trace.h"

const char* BLDCLogRecord::kindName(int32_t kind)
{
    switch (kind)
    {
    case KIND_START:
        return "start";
    case KIND_END:
        return "end";
    case KIND_OK:
        return "ok";
    default:
        return "FAIL";
    }
}

std::string BLDCLogRecord::csv() const
{
    return std::to_string(umid) + "," + kindName(kind) + "," + text1 + ",'" + text2 + "'," + text4;
}

std::string BLDCLogRecord::traceText() const
{
    std::string text = "UMID=" + std::to_string(umid) + ": " + kindName(kind) + ": " + text1 + ": '" + text2 + "'," + text4;
    if (!text3.empty())
        text += "\n'" + text3 + "'";
    return text;
}

void BLDCLogRecord::log(TraceScope& scope, const std::string& prefix, DiagBuffer* actionLog, DiagBuffer* eventLog) const
{
    // The two conditions overlap at KIND_FAIL, so a failure enters both logs. Smaller kinds go to
    // the action log only, larger ones to the event log only; a null buffer skips just the entry,
    // not the trace.
    if (kind >= KIND_FAIL)
    {
        TRACE_STREAM(scope, 1, prefix << "Event: " << traceText());
        if (eventLog != nullptr)
            eventLog->enter(nullptr, csv().c_str());
    }
    if (kind <= KIND_FAIL)
    {
        TRACE_STREAM(scope, 1, prefix << "ActionLog: " << traceText());
        if (actionLog != nullptr)
            actionLog->enter(nullptr, csv().c_str());
    }
}
