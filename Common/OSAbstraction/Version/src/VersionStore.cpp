#include "VersionStore.h"

#include "FileReplacement.h"
#include "FileSystem.h"
#include "StoredFileNotice.h"
#include "TraceForced.h"
#include "VersionFileText.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>

const char* const VersionStore::FILE_NAME = "VersInfo.txt";

namespace
{
// The keys of the values that the firmware keeps, in the order in which the clean-up tests them.
const char* const KNOWN_KEYS[] = {"Type",         "OrigType",    "TrueType",   "LastType",   "SerNo",
                                  "LastSerNo",    "Revision",    "BuildNo",    "PrevRevision", "PrevBuildNo",
                                  "ResRevision",  "ResBuildNo",  "NickName",   "ManufactDate", "ColdStart"};

bool isKnownKey(const char* key)
{
    for (const char* known : KNOWN_KEYS)
        if (std::strcmp(known, key) == 0)
            return true;
    return false;
}

std::mutex& storesLock()
{
    static std::mutex mutex;
    return mutex;
}

std::map<std::string, std::weak_ptr<VersionStore>>& openStores()
{
    static std::map<std::string, std::weak_ptr<VersionStore>> stores;
    return stores;
}
} // namespace

std::shared_ptr<VersionStore> VersionStore::Open()
{
    const std::string host = FileSystem::FullPath(FileSystem::FLASH, FILE_NAME);
    std::lock_guard<std::mutex> guard(storesLock());
    std::weak_ptr<VersionStore>& slot = openStores()[host];
    std::shared_ptr<VersionStore> store = slot.lock();
    if (store == nullptr)
    {
        store = std::make_shared<VersionStore>();
        store->load();
        slot = store;
    }
    return store;
}

VersionStore::VersionStore()
{
    std::memset(entries, 0, sizeof(entries));
}

void VersionStore::load()
{
    // The values are read before any is written: a replacement that the program's end cut short left
    // its temporary file, which goes now.
    FileReplacement::RemoveLeftover(FileSystem::FLASH, FILE_NAME, FileReplacement::SHARED);
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, FILE_NAME, "r");
    if (file == nullptr)
        return;
    std::string key;
    size_t keyLength = 0;
    bool haveKey = false;
    unsigned count = ENTRY_COUNT;
    if (!ReadVersionFileLine(file, key, keyLength))
    {
        damaged = true;
        StoredFileNotice::Report("VersionStore", FILE_NAME, "it is empty", "every entry is unset");
        (void)FileSystem::fclose(file);  // read only: a failed close loses nothing
        return;
    }
    // A file without its count line (of another system) ends where its entries end; one with it is
    // cut when it ends before.
    const bool counted = ReadVersionFileCount(key, count);
    if (!counted)
    {
        damaged = true;
        TRACE_FORCE_STREAM("VersInfo.txt: no entry count, reading up to " << ENTRY_COUNT << " entries");
        count = ENTRY_COUNT;
        haveKey = true;
    }
    std::string value;
    size_t valueLength = 0;
    const int wanted = static_cast<int>(std::min<unsigned>(count, ENTRY_COUNT));
    int index = 0;
    for (; index < wanted; ++index)
    {
        if (!haveKey && !ReadVersionFileLine(file, key, keyLength))
            break;
        haveKey = false;
        if (!ReadVersionFileLine(file, value, valueLength))
            break;
        if (keyLength == 0 || keyLength > MAX_KEY_LENGTH)
        {
            damaged = true;
            TRACE_FORCE_STREAM("VersInfo.txt: " << (keyLength == 0 ? "empty key line" : "key line too long")
                                                << ", entry " << index << " skipped");
            continue;
        }
        if (valueLength > MAX_VALUE_LENGTH)
            TRACE_FORCE_STREAM("VersInfo.txt: value of " << key << " too long, cut to " << MAX_VALUE_LENGTH
                                                         << " characters");
        Entry& entry = entries[index];
        CopyVersionField(entry.key, sizeof(entry.key), key);
        CopyVersionField(entry.value, MAX_VALUE_LENGTH + 1, value);
        entry.valid = VALID_MARK;
    }
    damaged = damaged || (counted && index < wanted);
    if (counted && index < wanted)
        StoredFileNotice::Report("VersionStore", FILE_NAME,
                                 "it ends after " + std::to_string(index) + " of its " + std::to_string(wanted) +
                                     " entries (cut)",
                                 "the entries before its end are kept, the others are unset");
    (void)FileSystem::fclose(file);  // read only: a failed close loses nothing
}

bool VersionStore::write() const
{
    int count = 0;
    std::string lines;
    for (const Entry& entry : entries)
    {
        if (entry.valid != VALID_MARK)
            continue;
        ++count;
        lines += std::string(entry.key) + "\n" + entry.value + "\n";
    }
    // Written whole, so that a crash never leaves the identity values half written.
    return FileReplacement::Write(FileSystem::FLASH, FILE_NAME, FileReplacement::SHARED,
                                  std::to_string(count) + "\n" + lines);
}

bool VersionStore::Lookup(const std::string& key, std::string& value) const
{
    std::lock_guard<std::mutex> guard(mutex);
    for (const Entry& entry : entries)
        if (entry.valid == VALID_MARK && std::strncmp(entry.key, key.c_str(), MAX_KEY_LENGTH) == 0)
        {
            value = entry.value;
            return true;
        }
    return false;
}

VersionStore::Result VersionStore::Store(const std::string& key, const std::string& value)
{
    std::lock_guard<std::mutex> guard(mutex);
    int chosen = -1;
    int highestFree = -1;
    for (int index = 0; index < ENTRY_COUNT && chosen < 0; ++index)
    {
        const Entry& entry = entries[index];
        if (entry.valid != VALID_MARK)
            highestFree = index;
        else if (std::strncmp(entry.key, key.c_str(), MAX_KEY_LENGTH) == 0)
            chosen = index;
    }
    if (chosen < 0)
        chosen = highestFree >= 0 ? highestFree : freeUnknownEntries();
    if (chosen < 0)
        return Result::NO_ENTRY;
    Entry& entry = entries[chosen];
    const Entry before = entry;
    CopyVersionField(entry.key, sizeof(entry.key), key);
    CopyVersionField(entry.value, MAX_VALUE_LENGTH + 1, WithoutLineEnds(value));
    entry.valid = VALID_MARK;
    if (write())
        return Result::STORED;
    // The file still holds the old value: so does the entry, and the next start finds what it shows now.
    entry = before;
    TRACE_FORCE_STREAM("VersionStore: " << FILE_NAME << " is not written, " << key << " keeps its value");
    return Result::NOT_WRITTEN;
}

int VersionStore::FreeUnknownEntries()
{
    std::lock_guard<std::mutex> guard(mutex);
    return freeUnknownEntries();
}

int VersionStore::freeUnknownEntries()
{
    int highest = -1;
    for (int index = 0; index < ENTRY_COUNT; ++index)
        if (!isKnownKey(entries[index].key))
        {
            entries[index].valid = 0;
            highest = index;
        }
    return highest;
}

std::vector<VersionStore::IndexedEntry> VersionStore::ValidEntries() const
{
    std::lock_guard<std::mutex> guard(mutex);
    std::vector<IndexedEntry> valid;
    for (int index = 0; index < ENTRY_COUNT; ++index)
        if (entries[index].valid == VALID_MARK)
            valid.push_back({index, entries[index].key, entries[index].value});
    return valid;
}
