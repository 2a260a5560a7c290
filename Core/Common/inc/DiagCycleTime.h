#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// A handle for cycle-time marks: each entry is a name and a value, kept as "name, value". All handles
// of one block feed the block's one cycle-time buffer; until the diagnosis collects the entries with
// their time stamps, that buffer keeps its latest entries itself. Any thread may enter and read.
class DiagCycleTime
{
public:
    // Entries kept per block; the oldest go first.
    static constexpr size_t MAX_ENTRIES = 60;

    // A handle for the cycle-time buffer of the calling process's block.
    DiagCycleTime();
    ~DiagCycleTime();
    DiagCycleTime(const DiagCycleTime&) = delete;
    DiagCycleTime& operator=(const DiagCycleTime&) = delete;

    void enter(const char* name, int32_t value);
    // Discards every entry of the block's cycle-time buffer.
    void clear();

    // The entries of the block's cycle-time buffer, oldest first.
    static std::vector<std::string> entriesOfBlock(int32_t block);

private:
    const int32_t block;
};
