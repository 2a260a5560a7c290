#pragma once

#include <cstdint>
#include <string>

class DiagBuffer;
class TraceScope;

// One line of a brushless-DC axis's action or event log: a job's start or end, or an event. A value
// copied with the action that carries it.
struct BLDCLogRecord
{
    enum Kind : int32_t
    {
        KIND_START = 0,
        KIND_END = 1,
        KIND_FAIL = 2,
        KIND_OK = 3,
        KIND_EVENT_FAIL = 4,
    };

    // "start", "end", "ok"; "FAIL" for every other kind.
    static const char* kindName(int32_t kind);

    // UMID "," kind "," text1 ",'" text2 "'," text4 (text3 is not part of it).
    std::string csv() const;
    // "UMID=" UMID ": " kind ": " text1 ": '" text2 "'," text4, then a line with "'" text3 "'" when text3
    // is not empty.
    std::string traceText() const;

    // Kinds 2-4 are traced prefix "Event: " and entered into eventLog, kinds 0-2 traced prefix
    // "ActionLog: " and entered into actionLog (a failed end goes to both); a null log is skipped.
    void log(TraceScope& scope, const std::string& prefix, DiagBuffer* actionLog, DiagBuffer* eventLog) const;

    int32_t kind = KIND_START;
    int32_t umid = 0;
    std::string text1;
    std::string text2;
    std::string text3;
    std::string text4;
};
