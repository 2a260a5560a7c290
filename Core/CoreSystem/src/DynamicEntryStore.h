#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

// The lasting values that the static core keeps for the cores it hosts, keyed by prefix (the core's
// name) and key, mirrored into "VersInfoDyn.txt" on the FLASH drive. Until VerifyInfo the values
// entered by the cores wait in a pending table beside the loaded one, and nothing is written; VerifyInfo
// drops the loaded entries that no core claimed, moves the pending ones into their places and writes the
// file, and from then on each change rewrites it.
//
// File format: the count of entries in decimal, then per entry a prefix, a key and a value line. An
// entry whose prefix or key line is empty or too long is skipped with a forced trace line; a longer
// value is cut. A missing or unwritable file only loses persistence. Any thread may call it.
class DynamicEntryStore
{
public:
    static constexpr int ENTRY_COUNT = 14;
    static constexpr size_t MAX_PREFIX_LENGTH = 20;
    static constexpr size_t MAX_KEY_LENGTH = 15;
    static constexpr size_t MAX_VALUE_LENGTH = 30;
    static constexpr uint32_t VALID = 0x4321dcba;
    // Read from the file and not yet claimed by a core.
    static constexpr uint32_t UNCLAIMED = 0xdcba4321;
    static const char* const FILE_NAME;

    struct Entry
    {
        uint32_t state;  // VALID, UNCLAIMED, anything else: free
        char prefix[MAX_PREFIX_LENGTH + 1];
        char key[MAX_KEY_LENGTH + 1];
        char value[MAX_VALUE_LENGTH + 1];
    };

    DynamicEntryStore();
    DynamicEntryStore(const DynamicEntryStore&) = delete;
    DynamicEntryStore& operator=(const DynamicEntryStore&) = delete;

    // Reads the file into the stored table, every entry unclaimed; no file: nothing.
    void Load();
    // The unclaimed entries of the prefix become valid.
    void Claim(const std::string& prefix);
    // The value of the valid entry (stored table first, then pending).
    bool Lookup(const std::string& prefix, const std::string& key, std::string& value) const;
    // The value of the entry; without one the default is stored and answered. Only before VerifyInfo.
    std::string InitDynamicValue(const std::string& prefix, const std::string& key, const std::string& defaultValue);
    // Stores the value (line ends removed); panics for a field that is too long or when no entry is free.
    void StoreDynamicValue(const std::string& prefix, const std::string& key, const std::string& value);
    void VerifyInfo();
    bool IsVerified() const;
    // The valid stored entries as forced trace lines.
    void Dump() const;

private:
    bool lookup(const std::string& prefix, const std::string& key, std::string& value) const;
    void store(const std::string& prefix, const std::string& key, const std::string& value);
    void write() const;

    mutable std::mutex mutex;
    Entry stored[ENTRY_COUNT];
    Entry pending[ENTRY_COUNT];
    bool verified;
};
