#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class LoadTTLineNVSignal;
class SigBase;
class StoreTTLineNVSignal;
class TotabSignal;

// The time table's entries in NV-RAM, one line per block "TT_1" ... "TT_n" of W + 6 bytes: 'N' (an entry
// given in the "AT" form) or 'd' (given in the "AT:" form), '@', the time (hundredths of a second, 4 bytes,
// low byte first), then the instruction's compressed form from the Parser, padded with zero bytes. A free
// line reads "EMPTY!(", W - 2 "=" and ")". Lines are filed by (upper-case mnemonic, time); the Parser
// turns instructions into bytes and back. Owned by the time table and used from its thread only.
class TTStorage
{
public:
    static constexpr size_t HEADER_SIZE = 6;
    static constexpr size_t TOTAL_LIMIT = 15360;

    enum class Store
    {
        REFUSED,
        // Nothing to write (NV-RAM use off).
        DONE,
        // The line is reserved; the Parser's answer comes back with the parent for writeLine.
        PENDING,
    };

    TTStorage();

    void setNvEnabled(bool enabled) { nvEnabled = enabled; }
    // Panics when count lines of width need more than TOTAL_LIMIT bytes.
    void allocate(uint16_t width, int32_t count);

    // Reserves the line of the entry's key (argument 1 is the instruction) and asks the Parser for the
    // instruction's bytes, with parent attached to the request.
    Store storeEntry(uint32_t time, TotabSignal& entry, bool fromAtForm, int32_t parserPid, SigBase* parent);
    // Writes the compressed line; false, and a line reserved for it freed again, when the bytes are
    // missing or longer than the line width.
    bool writeLine(const StoreTTLineNVSignal& signal);
    bool deleteLine(const std::string& mnemonic, uint32_t time);
    bool deleteAllLines();
    // Hands every used line to the Parser; answers how many.
    int loadLines(int32_t parserPid);
    // The line's rebuilt instruction as entry text for the Parser ("AT" or "AT:" form); empty when the line
    // did not rebuild or cannot be quoted whole, and the line is then free again.
    std::string lineLoaded(const LoadTTLineNVSignal& signal);
    bool isDeprecated(const std::string& mnemonic, uint32_t time);
    std::string readLine(int32_t blockHandle) const;
    std::string dumpLines() const;

    int32_t getLineCount() const { return lineCount; }
    size_t freeLines() const { return lineIndex.count(emptyKey); }

private:
    using Key = std::pair<std::string, uint32_t>;
    struct LineRecord
    {
        int32_t blockHandle;
        uint16_t blockSize;
        std::string name;
        int fromAtForm;
        // Whether the line holds the entry of its key (a reserved line does not yet).
        bool written;
    };

    static std::string blockName(int32_t blockHandle);
    std::string freeLine() const;
    void writeBlock(int32_t blockHandle, const std::string& bytes) const;
    // Files the record under emptyKey and writes the free line into its block.
    void release(LineRecord record);
    std::multimap<Key, LineRecord>::iterator find(const Key& key);

    std::multimap<Key, LineRecord> lineIndex;
    const Key emptyKey{"~~EMPTY~~", 0xFFFFFFFFu};
    uint16_t lineWidth = 0;
    int32_t lineCount = 0;
    std::vector<int32_t> blockHandles;
    bool nvEnabled = false;
};
