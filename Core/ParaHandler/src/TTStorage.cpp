#include "TTStorage.h"

#include "OSUtil.h"
#include "ParElem.h"
#include "StoreTTLineNVSignal.h"
#include "TotabSignal.h"

TTStorage::TTStorage(size_t lineCount, size_t lineLength, bool enabled)
    : lines(lineCount), lineLength(lineLength), enabled(enabled)
{
}

TTStorage::Line* TTStorage::lineFor(const std::string& mnemonic, int32_t entryTime)
{
    Line* freeLine = nullptr;
    for (Line& line : lines)
    {
        if (line.used && line.mnemonic == mnemonic && line.entryTime == entryTime)
            return &line;
        if (!line.used && freeLine == nullptr)
            freeLine = &line;
    }
    return freeLine;
}

bool TTStorage::store(int32_t entryTime, TotabSignal& atCommand, int32_t parserPid)
{
    if (!enabled)
        return true;
    TotabSignal* instruction =
        atCommand.hasArg(1) && atCommand.argType(1) == ParElem::TYPE_INSTR ? atCommand.getInstr(1, 0) : nullptr;
    Line* line = instruction == nullptr ? nullptr : lineFor(instruction->getMnemonic(), entryTime);
    if (line == nullptr)
        return false;
    // The line is the key's from now on, so that a store for another key meanwhile finds it taken
    // instead of the later write finding no line after the entry was accepted.
    line->used = true;
    line->mnemonic = instruction->getMnemonic();
    line->entryTime = entryTime;
    OSUtil::Send(new StoreTTLineNVSignal(instruction, entryTime, atCommand.getParentSignal() != nullptr), parserPid);
    return true;
}

bool TTStorage::writeLine(const StoreTTLineNVSignal& signal)
{
    const TotabSignal* instruction = signal.getTotab();
    const std::string& bytes = signal.getBytes();
    Line* line = instruction == nullptr ? nullptr : lineFor(instruction->getMnemonic(), signal.getEntryTime());
    if (line == nullptr)
        return false;
    if (bytes.empty() || HEADER_SIZE + bytes.size() > lineLength)
    {
        // A line reserved for this write and never written goes back to the free lines.
        if (line->data.empty())
            *line = Line{};
        return false;
    }
    const auto time = static_cast<uint32_t>(signal.getEntryTime());
    std::string data;
    data += signal.getHasParentSignal() ? 'd' : 'N';
    data += '@';
    for (int shift = 0; shift < 32; shift += 8)
        data += static_cast<char>((time >> shift) & 0xFF);
    data += bytes;
    data.resize(lineLength, '\0');
    line->used = true;
    line->mnemonic = instruction->getMnemonic();
    line->entryTime = signal.getEntryTime();
    line->data = data;
    return true;
}

const std::string* TTStorage::findLine(const std::string& mnemonic, int32_t entryTime) const
{
    for (const Line& line : lines)
        if (line.used && !line.data.empty() && line.mnemonic == mnemonic && line.entryTime == entryTime)
            return &line.data;
    return nullptr;
}

size_t TTStorage::usedLines() const
{
    size_t count = 0;
    for (const Line& line : lines)
        count += line.used ? 1 : 0;
    return count;
}
