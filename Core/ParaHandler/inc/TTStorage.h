#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class StoreTTLineNVSignal;
class TotabSignal;

// The line storage of the time table: a fixed number of lines of fixed length, one per timed
// instruction, keyed by the instruction's mnemonic and its entry time (hundredths of a minute). A line
// is its kind ('d' for an entry whose AT command had a parent request, 'N' otherwise), '@', the 4 bytes
// of the entry time (low byte first), then the compressed instruction, padded with zero bytes.
//
// The lines live in memory for now; the time-table process owns the storage and uses it from its
// thread only.
class TTStorage
{
public:
    static constexpr size_t HEADER_SIZE = 6;

    TTStorage(size_t lineCount, size_t lineLength, bool enabled);

    // Reserves the key's line (a free one for a new key) and sends the AT command's nested instruction
    // (argument 1) to the Parser for compression. True without action when storage is off; false,
    // sending nothing, when the AT command carries no instruction or the key is new and no line is free.
    bool store(int32_t entryTime, TotabSignal& atCommand, int32_t parserPid);
    // Writes the returned signal's line under its key, taking a free line for a new key. False, and
    // nothing written, when the instruction was not compressed, the line would be longer than the
    // fixed length or no line is free; a line reserved for it and never written is then free again.
    bool writeLine(const StoreTTLineNVSignal& signal);

    // The written line of the key; none when there is none.
    const std::string* findLine(const std::string& mnemonic, int32_t entryTime) const;
    size_t usedLines() const;

private:
    struct Line
    {
        bool used = false;
        std::string mnemonic;
        int32_t entryTime = 0;
        std::string data;
    };

    // The line of the key, else a free line, else none.
    Line* lineFor(const std::string& mnemonic, int32_t entryTime);

    std::vector<Line> lines;
    size_t lineLength;
    bool enabled;
};
