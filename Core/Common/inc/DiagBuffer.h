#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "Mutex.h"

// A diagnostic buffer: a named log whose entries are formatted with the buffer's line format. Until the
// diagnosis collects the entries with their time stamps, the buffer keeps its latest entries itself.
// The process that owns it enters; any thread may read the entries.
class DiagBuffer
{
public:
    // Longest entry; a longer one is cut.
    static constexpr size_t MAX_ENTRY_LENGTH = 2048;
    // Entries kept at most; the oldest go first.
    static constexpr size_t MAX_ENTRIES = 1000;

    // capacity: the entries the buffer keeps (at most MAX_ENTRIES).
    DiagBuffer(const std::string& name, const std::string& lineFormat, size_t capacity = MAX_ENTRIES);
    virtual ~DiagBuffer();
    DiagBuffer(const DiagBuffer&) = delete;
    DiagBuffer& operator=(const DiagBuffer&) = delete;

    // Adds one entry formatted printf-style with format, or with the line format when format is null.
    void enter(const char* format, ...);

    const std::string& getName() const { return name; }
    const std::string& getLineFormat() const { return lineFormat; }
    // The entries kept, oldest first.
    std::vector<std::string> getEntries() const;

private:
    std::string name;
    std::string lineFormat;
    size_t capacity;
    mutable Mutex mutex;
    std::deque<std::string> entries GUARDED_BY(mutex);
};
