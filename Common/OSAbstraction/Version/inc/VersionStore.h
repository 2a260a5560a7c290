#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// The lasting version values of the module: keyed entries mirrored into "VersInfo.txt" at the top of
// the FLASH drive. Every core's local implementation uses the one store of that file, so that each
// stored change rewrites the file with the entries of all of them; a lock orders the changes.
//
// File format: the count of entries in decimal, then per entry a key line and a value line. Lines may
// end in "\n" or "\r\n" (carriage returns are dropped), the last one may lack its line end. A file
// whose first line is no number has lost its count line: its key and value lines start at the first
// line. Key lines that are empty or longer than 15 characters are skipped with their value; longer
// values are cut to 30 characters. Any thread may call it.
class VersionStore
{
public:
    static constexpr int ENTRY_COUNT = 19;
    static constexpr size_t MAX_KEY_LENGTH = 15;
    static constexpr size_t MAX_VALUE_LENGTH = 30;
    static constexpr uint32_t VALID_MARK = 0x4321dcba;
    static const char* const FILE_NAME;

    struct Entry
    {
        uint32_t valid;  // VALID_MARK while the entry is in use
        char key[MAX_KEY_LENGTH + 1];
        char value[MAX_VALUE_LENGTH + 2];
    };

    struct IndexedEntry
    {
        int index;
        std::string key;
        std::string value;
    };

    // The store of the file under the current root folder. The first user loads it from the file;
    // it stays shared until its last user lets it go, so the next user reads the file again.
    static std::shared_ptr<VersionStore> Open();

    VersionStore();
    VersionStore(const VersionStore&) = delete;
    VersionStore& operator=(const VersionStore&) = delete;

    // The value of the first valid entry with the key (compared on at most 15 characters).
    bool Lookup(const std::string& key, std::string& value) const;
    enum class Result
    {
        STORED,
        NO_ENTRY,     // no entry could be had; nothing changed
        NOT_WRITTEN,  // the file could not be rewritten (a full drive): the entry keeps its old value
    };
    // Writes key and value (line ends removed; cut to the field sizes) into the key's entry, else the
    // highest free entry, else the highest entry that the clean-up of unknown keys freed, and rewrites
    // the file.
    Result Store(const std::string& key, const std::string& value);
    // Whether the load named the file as damaged (empty, cut, without its count, with a bad key line):
    // the values it lacks may have been lost.
    bool LoadedDamaged() const { return damaged; }
    // Frees every entry whose key is none of the known keys; the highest such index, or -1.
    int FreeUnknownEntries();
    // The valid entries in index order.
    std::vector<IndexedEntry> ValidEntries() const;

private:
    void load();
    bool write() const;
    int freeUnknownEntries();

    mutable std::mutex mutex;
    Entry entries[ENTRY_COUNT];
    bool damaged = false;
};
