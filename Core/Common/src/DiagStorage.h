#pragma once

#include <deque>
#include <memory>
#include <string>

// Where a diagnostic buffer of storage kind FLASH or NVRAM keeps a copy of its entries, so that they
// are there again after a restart. Used under the buffer's lock.
class DiagStorage
{
public:
    virtual ~DiagStorage() = default;
    // Whether the kept copy can be read and written now (a non-volatile memory only from its start).
    virtual bool ready() { return true; }
    // The kept entry texts, oldest first, at most the buffer's number of entries.
    virtual std::deque<std::string> load() = 0;
    // Keeps one new entry text, entered at seconds (calendar time) and milliseconds.
    virtual void store(const std::string& text, uint32_t seconds, uint32_t milliseconds) = 0;
};

// The FLASH file of the buffer of that name and number of entries.
std::unique_ptr<DiagStorage> makeDiagFlashStorage(const std::string& name, size_t entries);
// The NVRAM blocks of the buffer of that name, number of entries, time-stamp mode and entry size; none
// when the core keeps no non-volatile blocks for it.
std::unique_ptr<DiagStorage> makeDiagNvramStorage(const std::string& name, size_t entries, int timeStampMode,
                                                  int entrySize);
