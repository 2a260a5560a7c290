#include "Parser.h"

#include "Assertion.h"
#include "CompressTotabSignal.h"
#include "TotabCompression.h"
#include "TotabSignal.h"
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
    return signal != nullptr && TotabCompression(*cmdTable, *rangeTable).compress(*signal, bytes);
}

size_t Parser::uncompressTotabSignal(const uint8_t* data, size_t length, int32_t sender, TotabSignal*& signal)
{
    signal = nullptr;
    std::string line;
    size_t position = 0;
    if (!TotabCompression(*cmdTable, *rangeTable).rebuild(data, length, position, line))
        return 0;
    errorText.clear();
    nestingDepth = 0;
    nestingTooDeep = false;
    int32_t error = 0;
    if (instrParse(line, signal, error))
        return position;
    if (signal != nullptr)
        signal->free();
    signal = nullptr;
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
    if (!compressTotabSignal(signal->getTotab(), bytes))
    {
        PANIC("Parser: compressTotabSignal failed!");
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
