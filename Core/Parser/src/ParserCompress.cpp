#include "Parser.h"

#include "Assertion.h"
#include "CompressTotabSignal.h"
#include "TotabCompression.h"
#include "TotabSignal.h"
#include "TraceForced.h"
#include "UncompressTotabSignal.h"

#include <cstdio>

namespace
{
// The rebuilt line as a panic text shows it: at most 51 characters, else the first 50 and ">".
std::string shortened(const std::string& line)
{
    return line.size() > 51 ? line.substr(0, 50) + ">" : line;
}
}  // namespace

bool Parser::compressTotabSignal(TotabSignal* signal, std::string& bytes)
{
    const TotabCompression compression(*cmdTable, *rangeTable);
    std::string made;
    if (signal == nullptr || !compression.compress(*signal, made))
        return false;
    // Texts are rebuilt in quotes without escapes, so a text holding both quote characters may not read
    // back: only a form that rebuilds into the same command is handed out, never one that fails later.
    size_t used = 0;
    std::string line;
    TotabSignal* rebuilt = nullptr;
    int32_t error = 0;
    std::string again;
    const bool stable = parseCompressed(reinterpret_cast<const uint8_t*>(made.data()), made.size(), used, line,
                                        rebuilt, error) &&
                        compression.compress(*rebuilt, again) && again == made;
    if (rebuilt != nullptr)
        rebuilt->free();
    if (stable)
        bytes += made;
    return stable;
}

bool Parser::parseCompressed(const uint8_t* data, size_t length, size_t& used, std::string& line,
                             TotabSignal*& signal, int32_t& error)
{
    signal = nullptr;
    error = 0;
    used = 0;
    if (!TotabCompression(*cmdTable, *rangeTable).rebuild(data, length, used, line))
        return false;
    errorText.clear();
    nestingDepth = 0;
    nestingTooDeep = false;
    if (instrParse(line, signal, error))
        return true;
    if (signal != nullptr)
        signal->free();
    signal = nullptr;
    return false;
}

size_t Parser::uncompressTotabSignal(const uint8_t* data, size_t length, int32_t sender, TotabSignal*& signal)
{
    size_t used = 0;
    std::string line;
    int32_t error = 0;
    if (parseCompressed(data, length, used, line, signal, error))
        return used;
    // A form that does not fit the tables is refused as it is; a line that no longer parses means the
    // tables changed since the form was made.
    if (error == 0)
        return 0;
    char tail[24];
    std::snprintf(tail, sizeof tail, " from:%lX", static_cast<unsigned long>(static_cast<uint32_t>(sender)));
    const std::string text = "failed Parser::uncompressTotabSignal()|coldstart needed? RE" + std::to_string(error) +
                             " " + shortened(line) + tail;
    PANIC(text.c_str());
    return 0;
}

void Parser::handleCompress(CompressTotabSignal* signal)
{
    std::string bytes;
    // What cannot be compressed comes from the instruction a user gave (a timed entry, say): it is
    // refused with empty bytes and a forced line, never by ending the program.
    if (!compressTotabSignal(signal->getTotab(), bytes))
    {
        TRACE_FORCE_STREAM("Parser: compressTotabSignal failed!");
        bytes.clear();
    }
    signal->setBytes(bytes);
    signal->ReturnToSender();
}

void Parser::handleUncompress(UncompressTotabSignal* signal)
{
    if (TotabSignal* old = signal->takeTotab())
        old->free();
    const std::string& bytes = signal->getBytes();
    if (bytes.size() < 2)
        PANIC("Parser: uncompress of less than 2 bytes requested");
    else if (bytes.size() > TotabCompression::MAX_SIZE)
        PANIC("Parser: uncompress of more than 500 bytes requested");
    else
    {
        TotabSignal* rebuilt = nullptr;
        (void)uncompressTotabSignal(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), signal->getSender(),
                                    rebuilt);
        signal->setTotab(rebuilt);
    }
    signal->ReturnToSender();
}
