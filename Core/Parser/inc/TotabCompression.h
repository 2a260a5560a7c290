#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class CmdTable;
class RangeTable;
class TotabSignal;

// The compressed form of parsed commands over the command and range tables of one Parser: the
// command's index in the table (2 bytes, little endian), then per parameter of its argument chain a
// presence byte when the parameter is optional and, for a value, its ordinal in its range in the range's
// width, a string as a length byte and its characters, or a nested instruction in its own compressed
// form. The form stays meaningful only while the tables hold the same commands in the same order.
//
// Used by the Parser's thread only.
class TotabCompression
{
public:
    // The longest compressed form, and the longest string a length byte can carry.
    static constexpr size_t MAX_SIZE = 500;
    static constexpr size_t MAX_STRING = 255;

    TotabCompression(const CmdTable& commands, const RangeTable& ranges) : commands(commands), ranges(ranges) {}

    // Appends the command's compressed form. False (with bytes unspecified) for a command the table
    // does not hold, a repeatable parameter, a string longer than MAX_STRING, a missing nested
    // instruction or a form longer than MAX_SIZE; panics for a numeric range without fixed width.
    bool compress(TotabSignal& signal, std::string& bytes) const;
    // Rebuilds the instruction line of the compressed command that starts at position, with the
    // mnemonic as the table holds it (queries with their query mark) and every value an instruction
    // gives (output values are read and left out). Advances position past the command. False for a form
    // that does not fit the tables or the length: a read beyond the end, an unknown index, a command with a repeatable parameter, an ordinal
    // outside its range, a string with a zero character, nesting deeper than the Parser accepts.
    bool rebuild(const uint8_t* data, size_t length, size_t& position, std::string& line) const;

private:
    bool compressArguments(TotabSignal& signal, std::string& bytes) const;
    bool rebuildAt(const uint8_t* data, size_t length, size_t& position, std::string& line, int32_t depth) const;
    // The index of the signal's entry: the first of its mnemonic with its token; 0 when none.
    int32_t indexOf(const TotabSignal& signal) const;

    const CmdTable& commands;
    const RangeTable& ranges;
};
