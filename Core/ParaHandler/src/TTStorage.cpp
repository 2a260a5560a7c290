/*
 * Keeps time-table entries in non-volatile memory, one block per line, with an index from
 * upper-case mnemonic and time to the block. allocate gets the blocks, and loadLines then fills
 * the index, with free lines at once and used ones when lineLoaded gets the parser's answer. A
 * store takes two steps as well: storeEntry reserves a line and sends the instruction to the
 * parser, and writeLine writes the bytes that come back. Free lines share emptyKey in the
 * multimap, and a line that is given up joins them through release.
 */
#include "TTStorage.h"

#include "Assertion.h"
#include "CoreConfiguration.h"
#include "NvBlockStore.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "ParElem.h"
#include "StoreTTLineNVSignal.h"
#include "StoredFileNotice.h"
#include "TextHelper.h"
#include "TimeTableATSyntaxBuilder.h"
#include "TimeTableSignals.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <sstream>

namespace
{
TraceScope storageScope("TimeTableStorage");

constexpr const char* FREE_NAME = "NOP";
constexpr char USED_AT_FORM = 'N';
constexpr char USED_COLON_FORM = 'd';

// A block's name as the non-volatile memory keeps it: after the calling core's name.
std::string inCore(const std::string& name)
{
    return CoreConfiguration::Exists() ? CoreConfiguration::Current()->GetName() + "_" + name : name;
}

TotabSignal* instructionOf(TotabSignal& entry)
{
    return entry.hasArg(1) && entry.argType(1) == ParElem::TYPE_INSTR ? entry.getInstr(1, 0) : nullptr;
}
}  // namespace

TTStorage::TTStorage() = default;

std::string TTStorage::blockName(int32_t blockHandle) { return "TT_" + std::to_string(blockHandle); }

// Fills a whole block: width 10 gives 7 + 8 + 1 = 16 characters, the same as a used line's six
// header bytes and ten data bytes. The leading 'E' is what loadLines takes for a free line.
std::string TTStorage::freeLine() const
{
    // "W - 2" of a width below 2 is no count; such a width allocates no lines.
    return "EMPTY!(" + std::string(lineWidth - 2u, '=') + ")";
}

void TTStorage::writeBlock(int32_t blockHandle, const std::string& bytes) const
{
    if (NvBlockStore* store = NvBlockStore::installed())
        (void)store->write(blockName(blockHandle), bytes.data(), static_cast<uint32_t>(bytes.size()));
}

// A block that cannot be read counts as a free line, so callers can look at the first character
// without a check.
std::string TTStorage::readLine(int32_t blockHandle) const
{
    std::string bytes(lineWidth + HEADER_SIZE, '\0');
    NvBlockStore* store = NvBlockStore::installed();
    if (!nvEnabled || store == nullptr ||
        !store->read(blockName(blockHandle), bytes.data(), static_cast<uint32_t>(bytes.size())))
        return freeLine();
    return bytes;
}

void TTStorage::allocate(uint16_t width, int32_t count)
{
    lineWidth = width;
    lineCount = count;
    // The product is taken in 64 bits, so a large count cannot wrap below the limit.
    if (static_cast<uint64_t>(count) * (width + HEADER_SIZE) > TOTAL_LIMIT)
    {
        PANIC("NV-RAM limit for TT exceeded!");
        lineCount = 0;
        return;
    }
    NvBlockStore* store = NvBlockStore::installed();
    if (!nvEnabled || store == nullptr || width < 2)
    {
        TRACE_PRINTF(storageScope, 1, "TSTR : no TT alloced in NV-RAM!");
        lineCount = 0;
        return;
    }
    TRACE_PRINTF(storageScope, 1, "TSTR : alloc total %d bytes for %d tt lines", static_cast<int>(count * width),
                 static_cast<int>(count));
    blockHandles.clear();
    for (int32_t handle = 1; handle <= count; ++handle)
    {
        // A block that cannot be had is left out, so the handles may have gaps: 1 and 3 if 2
        // fails. lineCount becomes the number obtained.
        if (store->allocate(blockName(handle), lineWidth + HEADER_SIZE, NvBlockStore::POWER_FAIL))
            blockHandles.push_back(handle);
    }
    lineCount = static_cast<int32_t>(blockHandles.size());
}

std::multimap<TTStorage::Key, TTStorage::LineRecord>::iterator TTStorage::find(const Key& key)
{
    return lineIndex.find(key);
}

// PENDING means that the parser was asked and writeLine has to finish the store; DONE here means
// that storage is switched off. REFUSED comes from an entry without an instruction or a table with
// no free line. A key already in the index keeps its line, which writeLine then overwrites.
TTStorage::Store TTStorage::storeEntry(uint32_t time, TotabSignal& entry, bool fromAtForm, int32_t parserPid,
                                       SigBase* parent)
{
    if (!nvEnabled)
        return Store::DONE;
    TotabSignal* instruction = instructionOf(entry);
    if (instruction == nullptr)
        return Store::REFUSED;
    const Key key{ToUpper(instruction->getMnemonic()), time};
    if (find(key) == lineIndex.end())
    {
        // The line is the key's from now on, so that a store for another key meanwhile finds it taken
        // instead of the write finding no line after the entry was accepted.
        auto freeRecord = find(emptyKey);
        if (freeRecord == lineIndex.end())
            return Store::REFUSED;
        // Copied because the erase destroys the record. The block itself is not touched yet, so
        // only the index knows of the reservation.
        LineRecord record = freeRecord->second;
        lineIndex.erase(freeRecord);
        record.name = key.first;
        record.written = false;
        lineIndex.emplace(key, record);
    }
    auto* request = new StoreTTLineNVSignal(instruction, static_cast<int32_t>(time), fromAtForm);
    (void)request->setParentSignal(parent, OSUtil::GetCurrentPid());
    OSUtil::Send(request, parserPid);
    return Store::PENDING;
}

// Finds the line by the same key that storeEntry used; if the line was deleted in the meantime,
// nothing is written and the result is false.
bool TTStorage::writeLine(const StoreTTLineNVSignal& signal)
{
    const TotabSignal* instruction = signal.getTotab();
    if (instruction == nullptr)
        return false;
    const Key key{ToUpper(instruction->getMnemonic()), static_cast<uint32_t>(signal.getEntryTime())};
    auto found = find(key);
    if (found == lineIndex.end())
        return false;
    const std::string& bytes = signal.getBytes();
    if (bytes.empty() || bytes.size() > lineWidth)
    {
        // A cut line would come back wrong: the entry is refused, a line reserved for it is free again.
        TRACE_PRINTF(storageScope, 1, "TSTR : '%s' needs %u bytes, the line holds %u", key.first.c_str(),
                     static_cast<unsigned>(bytes.size()), static_cast<unsigned>(lineWidth));
        // A line written before keeps its old entry; only a mere reservation is given back.
        if (!found->second.written)
        {
            LineRecord record = found->second;
            lineIndex.erase(found);
            release(record);
        }
        return false;
    }
    LineRecord& record = found->second;
    record.name = key.first;
    record.fromAtForm = signal.getHasParentSignal() ? 1 : 0;
    record.written = true;
    // Layout: a form letter, '@', the time in four bytes with the lowest first, then the parser's
    // bytes. Time 300 is 0x012C and is stored as 2C 01 00 00.
    std::string line;
    line += record.fromAtForm != 0 ? USED_COLON_FORM : USED_AT_FORM;
    line += '@';
    for (int shift = 0; shift < 32; shift += 8)
        line += static_cast<char>((key.second >> shift) & 0xFF);
    line += bytes;
    // Zeros fill the rest, so nothing of a longer earlier entry stays in the block.
    line.resize(lineWidth + HEADER_SIZE, '\0');
    writeBlock(record.blockHandle, line);
    return true;
}

// Writes the free text to the block and puts the line back under emptyKey. The caller must take
// the old index entry out itself, or the block would stand under two keys.
void TTStorage::release(LineRecord record)
{
    record.name = FREE_NAME;
    record.fromAtForm = 0;
    record.written = false;
    writeBlock(record.blockHandle, freeLine());
    lineIndex.emplace(emptyKey, record);
}

bool TTStorage::deleteLine(const std::string& mnemonic, uint32_t time)
{
    if (!nvEnabled)
        return true;
    const Key key{ToUpper(mnemonic), time};
    auto found = find(key);
    if (found == lineIndex.end())
        return false;
    TRACE_PRINTF(storageScope, 1, "TSTR : delete [%s,%u] -> (%d,%u) : %s", key.first.c_str(), key.second,
                 static_cast<int>(found->second.blockHandle), static_cast<unsigned>(found->second.blockSize),
                 found->second.name.c_str());
    LineRecord record = found->second;
    lineIndex.erase(found);
    release(record);
    return true;
}

bool TTStorage::deleteAllLines()
{
    TRACE_PRINTF(storageScope, 1, "TSTR : delete full TT");
    // The lines are rebuilt from blockHandles, not from the index, so those still waiting for the
    // parser's answer become free too.
    lineIndex.clear();
    const auto blockSize = static_cast<uint16_t>(lineWidth + HEADER_SIZE);
    for (int32_t handle : blockHandles)
        release(LineRecord{handle, blockSize, FREE_NAME, 0, false});
    return true;
}

// Returns how many used lines went to the parser, not how many proved good; lineLoaded frees those
// that do not rebuild. Until their answer comes, these lines are not in the index at all.
int TTStorage::loadLines(int32_t parserPid)
{
    if (!nvEnabled)
        return 0;
    lineIndex.clear();
    const auto blockSize = static_cast<uint16_t>(lineWidth + HEADER_SIZE);
    int used = 0;
    for (size_t i = 0; i < blockHandles.size(); ++i)
    {
        const int32_t handle = blockHandles[i];
        const std::string line = readLine(handle);
        // A new block is zero-filled: it starts as a free line. So does a block that holds neither a
        // free nor a used line, which is named. The blocks can be read from the start of the memory on.
        if (line[0] != 'E' && line[0] != USED_AT_FORM && line[0] != USED_COLON_FORM)
        {
            if (line.find_first_not_of('\0') != std::string::npos)
                StoredFileNotice::Report("TTStorage", "NV-RAM block " + inCore(blockName(handle)),
                                         "it holds no time-table line", "the line starts free");
            writeBlock(handle, freeLine());
        }
        if (line[0] != USED_AT_FORM && line[0] != USED_COLON_FORM)
        {
            TRACE_PRINTF(storageScope, 1, "load TT : [%d], EMPTY", static_cast<int>(i));
            lineIndex.emplace(emptyKey, LineRecord{handle, blockSize, FREE_NAME, 0, false});
            continue;
        }
        // Inverse of the time bytes in writeLine. The cast to uint8_t keeps a byte such as 0x80
        // from being sign-extended into the higher bits.
        uint32_t time = 0;
        for (int byte = 0; byte < 4; ++byte)
            time |= static_cast<uint32_t>(static_cast<uint8_t>(line[2 + byte])) << (8 * byte);
        const bool fromAtForm = line[0] == USED_COLON_FORM;
        TRACE_PRINTF(storageScope, 1, "load TT : [%d], @%u, dep=%d", static_cast<int>(i), time, fromAtForm ? 1 : 0);
        // The compressed form begins with its own length and may hold zero bytes: the Parser gets the
        // whole line and reads what belongs to it.
        OSUtil::Send(new LoadTTLineNVSignal(line.substr(HEADER_SIZE), fromAtForm, time, handle), parserPid);
        ++used;
    }
    TRACE_PRINTF(storageScope, 1, "load TT : loaded lines = %d", used);
    return used;
}

// Returns the entry as text, or an empty string if the parser gave no instruction or no line could
// be built; the block is then freed.
std::string TTStorage::lineLoaded(const LoadTTLineNVSignal& signal)
{
    const auto blockSize = static_cast<uint16_t>(lineWidth + HEADER_SIZE);
    TotabSignal* instruction = signal.getTotab();
    std::string line;
    if (instruction != nullptr)
    {
        line = TimeTableATSyntaxBuilder::entryLine(signal.getTime(),
                                                   TimeTableATSyntaxBuilder::instructionText(*instruction));
    }
    if (line.empty())
    {
        TRACE_PRINTF(storageScope, 1, "TSTR : line (%d) does not rebuild into an entry; freed",
                     static_cast<int>(signal.getBlockHandle()));
        release(LineRecord{signal.getBlockHandle(), blockSize, FREE_NAME, 0, false});
        return line;
    }
    // A non-empty line implies an instruction, so the pointer is not null here.
    const Key key{ToUpper(instruction->getMnemonic()), signal.getTime()};
    lineIndex.emplace(key, LineRecord{signal.getBlockHandle(), blockSize, key.first, signal.isFromAtForm() ? 1 : 0, true});
    if (signal.isFromAtForm())
        line = TimeTableATSyntaxBuilder::classicToAt(line);
    TRACE_PRINTF(storageScope, 1, ".... : '%s'", line.c_str());
    return line;
}

// A key without a line also counts as deprecated; otherwise the form letter in the block decides,
// and 'd' means deprecated.
bool TTStorage::isDeprecated(const std::string& mnemonic, uint32_t time)
{
    const Key key{ToUpper(mnemonic), time};
    auto found = find(key);
    const bool deprecated = found == lineIndex.end() || readLine(found->second.blockHandle)[0] == USED_COLON_FORM;
    TRACE_PRINTF(storageScope, 1, "TSTR : '%s' %u%s", mnemonic.c_str(), time, deprecated ? " DEPRECATED syntax" : "");
    return deprecated;
}

std::string TTStorage::dumpLines() const
{
    std::ostringstream text;
    text << "TSTR : " << lineCount << " lines needs " << lineCount * (lineWidth + static_cast<int32_t>(HEADER_SIZE))
         << " bytes of NV-RAM\n";
    // The first two bytes tell the state of a block: "EM" for a free line, "N@" or "d@" for a used
    // one.
    for (const auto& [key, record] : lineIndex)
        text << "[" << key.first << "," << key.second << "]" << " -> " << "(" << record.blockHandle << ","
             << record.blockSize << ") : " << record.name << " " << "'" << readLine(record.blockHandle).substr(0, 2)
             << "...'\n";
    return text.str();
}
