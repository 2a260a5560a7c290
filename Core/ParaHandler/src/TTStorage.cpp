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
    if (instruction == nullptr || lineFor(instruction->getMnemonic(), entryTime) == nullptr)
        return false;
    OSUtil::Send(new StoreTTLineNVSignal(instruction, entryTime, atCommand.getParentSignal() != nullptr), parserPid);
    return true;
}

bool TTStorage::writeLine(const StoreTTLineNVSignal& signal)
{
    const TotabSignal* instruction = signal.getTotab();
    const std::string& bytes = signal.getBytes();
    if (instruction == nullptr || bytes.empty() || HEADER_SIZE + bytes.size() > lineLength)
        return false;
    Line* line = lineFor(instruction->getMnemonic(), signal.getEntryTime());
    if (line == nullptr)
        return false;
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
        if (line.used && line.mnemonic == mnemonic && line.entryTime == entryTime)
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
