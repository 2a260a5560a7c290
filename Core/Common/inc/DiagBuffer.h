#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "Mutex.h"

class DiagStorage;

// A diagnostic buffer: a named log whose entries are formatted with the buffer's line format. Until the
// diagnosis collects the entries with their time stamps, the buffer keeps its latest entries itself.
// A buffer of storage kind FLASH or NVRAM also keeps a copy of them, with their time stamps, in the
// core's FLASH drive or non-volatile memory, and starts with the entries kept there, so that they
// survive a restart. The process that owns it makes it and enters, in its core; any thread may read
// the entries.
class DiagBuffer
{
public:
    // Longest entry; a longer one is cut.
    static constexpr size_t MAX_ENTRY_LENGTH = 2048;
    // Entries kept at most; the oldest go first.
    static constexpr size_t MAX_ENTRIES = 1000;
    // Storage kinds of the diagnosis: RAM, non-volatile memory, FLASH.
    static constexpr int STORAGE_RAM = 0;
    static constexpr int STORAGE_NVRAM = 1;
    static constexpr int STORAGE_FLASH = 2;

    // A RAM buffer that keeps capacity entries (1 to MAX_ENTRIES; others are brought into that range).
    DiagBuffer(const std::string& name, const std::string& lineFormat, size_t capacity = MAX_ENTRIES);
    // A buffer of the storage kind that keeps capacity entries, as above. The two further size numbers
    // are the time-stamp mode (0 seconds, 1 none, 2 milliseconds) and the entry size of the kept copy.
    DiagBuffer(const std::string& name, const std::string& lineFormat, int storageKind, size_t capacity,
               int further1, int further2);
    virtual ~DiagBuffer();
    DiagBuffer(const DiagBuffer&) = delete;
    DiagBuffer& operator=(const DiagBuffer&) = delete;

    // Adds one entry formatted printf-style with format, or with the line format when format is null.
    void enter(const char* format, ...);

    const std::string& getName() const { return name; }
    const std::string& getLineFormat() const { return lineFormat; }
    int getStorageKind() const { return storageKind; }
    size_t getEntryCount() const { return capacity; }
    int getFurther1() const { return further1; }
    int getFurther2() const { return further2; }
    // The entries kept, oldest first.
    std::vector<std::string> getEntries() const;

private:
    std::string name;
    std::string lineFormat;
    int storageKind = STORAGE_RAM;
    size_t capacity;
    int further1 = 0;
    int further2 = 0;
    // An entry made before the kept copy could be read, for the copy once it can.
    struct EarlyEntry
    {
        std::string text;
        uint32_t seconds;
        uint32_t milliseconds;
    };

    // Once the storage can be used: the kept entries first, then the early ones, which go to the
    // storage as well.
    void catchUp() const REQUIRES(mutex);

    mutable Mutex mutex;
    mutable std::deque<std::string> entries GUARDED_BY(mutex);
    std::unique_ptr<DiagStorage> storage GUARDED_BY(mutex);
    mutable bool loaded GUARDED_BY(mutex) = false;
    mutable std::vector<EarlyEntry> early GUARDED_BY(mutex);
};
