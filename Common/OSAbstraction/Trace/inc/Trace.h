#pragma once

#include "SigTraceStream.h"
#include "TraceFlowGuard.h"
#include "TraceForced.h"
#include "TraceScope.h"

#include <cstdarg>
#include <cstdint>
#include <string>

class SigTraceText;

// The trace calls of every module, and the trace site macros built on them.
//
// A site first tests its scope's union mask, then the calling block's mask in a copy of the scope's
// per-block masks, opens a line with its source file and line (TraceBegin writes the prefix), writes
// the text and ends the line with its mask bits; the trace server routes the line to the outputs of
// the blocks that want it and deletes it.

// Whether a stream or async line of the level bit (0x1, 0x2 or 0x4) is wanted for the calling block.
bool TraceIsEnabled(uint32_t levelBit, const TraceBlockMasks& masks);
// Whether all the bits are set for the calling block.
bool TraceIsMaskEnabled(uint32_t bits, const TraceBlockMasks& masks);

// A new line whose stream already holds the prefix.
SigTraceStream* TraceBegin(const char* file, int line);
// A new text line that holds the prefix.
SigTraceText* TraceBeginText(const char* file, int line);
// Routes the line to the blocks that want it (bits: the line's mask bits), then deletes it.
void TraceEnd(SigTrace* line, uint32_t bits, const TraceBlockMasks& masks);
// Routes the line regardless of masks, then deletes it.
void TraceEndForced(SigTrace* line);

// Appends the formatted text to the line; a result longer than the format's length plus 999
// characters is cut there.
void TracePrintf(SigTraceText* line, const char* format, ...) __attribute__((format(printf, 2, 3)));
void TraceVPrintf(SigTraceText* line, const char* format, va_list arguments);
// The formatted text, cut at 999 characters.
std::string TraceFormat(const char* format, ...) __attribute__((format(printf, 1, 2)));

// A hexadecimal dump line of the bytes, ended with the data bit; nothing for length 0.
void TraceData(const char* file, int line, const void* data, uint32_t length, const TraceBlockMasks& masks);

// Variable lines ("  name = value  (0xhex)"), ended with the var bit.
void TraceVar(int8_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks);
void TraceVar(uint8_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks);
void TraceVar(char value, const char* name, const char* file, int line, const TraceBlockMasks& masks);
void TraceVar(int16_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks);
void TraceVar(uint16_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks);
void TraceVar(int32_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks);
void TraceVar(uint32_t value, const char* name, const char* file, int line, const TraceBlockMasks& masks);
void TraceVar(double value, const char* name, const char* file, int line, const TraceBlockMasks& masks);
void TraceVar(const char* value, const char* name, const char* file, int line, const TraceBlockMasks& masks);
void TraceVar(const std::string& value, const char* name, const char* file, int line,
              const TraceBlockMasks& masks);

// Pushes the text (at most 99 characters of it) into the interrupt trace ring; takes no lock.
void TraceRawMessage(const char* text);

// The mask bit of a detail level 1, 2 or 3.
#define TRACE_LEVEL_BIT(level) (1u << ((level) - 1))

// TRACE_STREAM(scope, 1, "value " << value): an ordinary line of level 1, 2 or 3.
#define TRACE_STREAM(scope, level, streamText)                                                 \
    do                                                                                         \
    {                                                                                          \
        const uint32_t traceLevelBit = TRACE_LEVEL_BIT(level);                                 \
        if (TraceScopeWantsLevel((scope), traceLevelBit))                                      \
        {                                                                                      \
            const TraceBlockMasks traceMasks = (scope).copyOfBlockMasks();                     \
            if (TraceIsEnabled(traceLevelBit, traceMasks))                                     \
            {                                                                                  \
                SigTraceStream* traceLine = TraceBegin(__FILE__, __LINE__);                    \
                traceLine->stream() << streamText;                                             \
                TraceEnd(traceLine, TraceScope::STREAM | traceLevelBit, traceMasks);           \
            }                                                                                  \
        }                                                                                      \
    } while (0)

// TRACE_PRINTF(scope, 1, "value %d", value): the same with a printf format.
#define TRACE_PRINTF(scope, level, ...) TRACE_STREAM(scope, level, TraceFormat(__VA_ARGS__))

// A hexadecimal dump of length bytes at data, under the scope's data bit.
#define TRACE_DATA(scope, data, length)                                                        \
    do                                                                                         \
    {                                                                                          \
        if (((scope).getMask() & TraceScope::DATA) != 0)                                       \
        {                                                                                      \
            const TraceBlockMasks traceMasks = (scope).copyOfBlockMasks();                     \
            if (TraceIsMaskEnabled(TraceScope::DATA, traceMasks))                              \
                TraceData(__FILE__, __LINE__, (data), (length), traceMasks);                   \
        }                                                                                      \
    } while (0)

// A variable line for variable, under the scope's var bit.
#define TRACE_VAR(scope, variable)                                                             \
    do                                                                                         \
    {                                                                                          \
        if (((scope).getMask() & TraceScope::VAR) != 0)                                        \
        {                                                                                      \
            const TraceBlockMasks traceMasks = (scope).copyOfBlockMasks();                     \
            if (TraceIsMaskEnabled(TraceScope::VAR, traceMasks))                               \
                TraceVar((variable), #variable, __FILE__, __LINE__, traceMasks);               \
        }                                                                                      \
    } while (0)

// A text for the interrupt trace ring, under the scope's int bit.
#define TRACE_INT(scope, text)                                                                 \
    do                                                                                         \
    {                                                                                          \
        if (((scope).getMask() & TraceScope::INT) != 0)                                        \
        {                                                                                      \
            const TraceBlockMasks traceMasks = (scope).copyOfBlockMasks();                     \
            if (TraceIsMaskEnabled(TraceScope::INT, traceMasks))                               \
                TraceRawMessage(text);                                                         \
        }                                                                                      \
    } while (0)

// Whether the scope's block bit is set for the calling block: the test before bulk listings and dumps.
#define TRACE_BLOCK_ENABLED(scope) TraceIsScopeMaskEnabled((scope), TraceScope::BLOCK)

// "Enter <scope>" now and "Exit  <scope>" at the end of the enclosing block, under the flow bit.
#define TRACE_FLOW(scope) TraceFlowGuard TRACE_FLOW_NAME(traceFlowGuard, __LINE__)(scope)
#define TRACE_FLOW_NAME(prefix, line) TRACE_FLOW_JOIN(prefix, line)
#define TRACE_FLOW_JOIN(prefix, line) prefix##line

// Whether all the bits are set in the scope's mask for the calling block (union test first).
bool TraceIsScopeMaskEnabled(const TraceScope& scope, uint32_t bits);
