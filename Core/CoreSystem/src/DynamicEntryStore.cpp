/*
 * Holds named values in two fixed tables and saves the valid entries of the stored one as text.
 * Load fills the stored table with unclaimed entries, Claim makes those of one prefix visible, and
 * InitDynamicValue then finds them or enters defaults. VerifyInfo ends this start phase by merging
 * the pending table into the stored one. One mutex guards both tables and the verified flag; the
 * public methods take it, while lookup, store and write expect it to be held.
 */
#include "DynamicEntryStore.h"

#include "Assertion.h"
#include "FileReplacement.h"
#include "FileSystem.h"
#include "TraceForced.h"
#include "VersionFileText.h"

#include <cstdio>
#include <cstring>

const char* const DynamicEntryStore::FILE_NAME = "VersInfoDyn.txt";

namespace
{
bool isValid(const DynamicEntryStore::Entry& entry)
{
    return entry.state == DynamicEntryStore::VALID;
}

// Zeroed memory counts as free. An unclaimed entry does not, so a loaded value keeps its place
// until VerifyInfo decides about it.
bool isFree(const DynamicEntryStore::Entry& entry)
{
    return entry.state != DynamicEntryStore::VALID && entry.state != DynamicEntryStore::UNCLAIMED;
}

bool matches(const DynamicEntryStore::Entry& entry, const std::string& prefix, const std::string& key)
{
    return std::strncmp(entry.prefix, prefix.c_str(), DynamicEntryStore::MAX_PREFIX_LENGTH) == 0 &&
           std::strncmp(entry.key, key.c_str(), DynamicEntryStore::MAX_KEY_LENGTH) == 0;
}

// The valid entry of prefix and key, else null.
DynamicEntryStore::Entry* findValid(DynamicEntryStore::Entry (&table)[DynamicEntryStore::ENTRY_COUNT],
                                    const std::string& prefix, const std::string& key)
{
    for (DynamicEntryStore::Entry& entry : table)
        if (isValid(entry) && matches(entry, prefix, key))
            return &entry;
    return nullptr;
}

DynamicEntryStore::Entry* findFree(DynamicEntryStore::Entry (&table)[DynamicEntryStore::ENTRY_COUNT])
{
    for (DynamicEntryStore::Entry& entry : table)
        if (isFree(entry))
            return &entry;
    return nullptr;
}

void fill(DynamicEntryStore::Entry& entry, uint32_t state, const std::string& prefix, const std::string& key,
          const std::string& value)
{
    entry.state = state;
    CopyVersionField(entry.prefix, sizeof(entry.prefix), prefix);
    CopyVersionField(entry.key, sizeof(entry.key), key);
    CopyVersionField(entry.value, sizeof(entry.value), value);
}

// Whether a field line of a loaded entry can be taken: not empty and not too long.
bool usableLine(size_t length, size_t maxLength)
{
    return length > 0 && length <= maxLength;
}

void couldNotFindFreeEntry()
{
    PANIC("StoreDynamicValue: couldn't find free entry");
}
}  // namespace

DynamicEntryStore::DynamicEntryStore() : verified(false)
{
    // A state of 0 is neither VALID nor UNCLAIMED, so both tables start with every entry free.
    std::memset(stored, 0, sizeof(stored));
    std::memset(pending, 0, sizeof(pending));
}

void DynamicEntryStore::Load()
{
    FILE* file = FileSystem::fopenShared(FileSystem::FLASH, FILE_NAME, "r");
    if (file == nullptr)
        return;
    std::string line;
    size_t length = 0;
    unsigned count = 0;
    // An unreadable count becomes 0, which skips the loop but still closes the file.
    if (!ReadVersionFileLine(file, line, length) || !ReadVersionFileCount(line, count))
        count = 0;
    std::lock_guard<std::mutex> guard(mutex);
    int next = 0;
    // index counts entries in the file and next counts used places. If the second of three entries
    // is skipped, the first and third land in places 0 and 1.
    for (unsigned index = 0; index < count && next < ENTRY_COUNT; ++index)
    {
        std::string prefix, key, value;
        size_t prefixLength = 0, keyLength = 0, valueLength = 0;
        // All three lines are read before any check, so that skipping an entry leaves the file at
        // the start of the next one. A file that ends early keeps the entries read so far.
        if (!ReadVersionFileLine(file, prefix, prefixLength) || !ReadVersionFileLine(file, key, keyLength) ||
            !ReadVersionFileLine(file, value, valueLength))
            break;
        if (!usableLine(prefixLength, MAX_PREFIX_LENGTH) || !usableLine(keyLength, MAX_KEY_LENGTH))
        {
            TRACE_FORCE_STREAM(FILE_NAME << ": empty or too long prefix or key line, entry " << index << " skipped");
            continue;
        }
        fill(stored[next++], UNCLAIMED, prefix, key, value);
    }
    (void)FileSystem::fclose(file);  // read only: a failed close loses nothing
}

// Only the stored table is searched, since pending never holds unclaimed entries. A repeated claim
// changes nothing.
void DynamicEntryStore::Claim(const std::string& prefix)
{
    std::lock_guard<std::mutex> guard(mutex);
    for (Entry& entry : stored)
        if (entry.state == UNCLAIMED && std::strncmp(entry.prefix, prefix.c_str(), MAX_PREFIX_LENGTH) == 0)
            entry.state = VALID;
}

bool DynamicEntryStore::Lookup(const std::string& prefix, const std::string& key, std::string& value) const
{
    std::lock_guard<std::mutex> guard(mutex);
    return lookup(prefix, key, value);
}

// The caller holds the mutex. The stored table is searched first, so its entry wins if both tables
// hold the same prefix and key.
bool DynamicEntryStore::lookup(const std::string& prefix, const std::string& key, std::string& value) const
{
    for (const Entry* table : {stored, pending})
        for (int index = 0; index < ENTRY_COUNT; ++index)
            if (isValid(table[index]) && matches(table[index], prefix, key))
            {
                value = table[index].value;
                return true;
            }
    return false;
}

// A loaded value is found only if Claim ran for the prefix beforehand; otherwise the default is
// entered as a pending value. The mutex must not be held by the caller, because the three methods
// used here each lock it and it is not recursive.
std::string DynamicEntryStore::InitDynamicValue(const std::string& prefix, const std::string& key,
                                                const std::string& defaultValue)
{
    if (IsVerified())
        PANIC("InitDynamicValue: init no longer allowed");
    std::string value;
    if (Lookup(prefix, key, value))
        return value;
    StoreDynamicValue(prefix, key, defaultValue);
    return defaultValue;
}

void DynamicEntryStore::StoreDynamicValue(const std::string& prefix, const std::string& key, const std::string& value)
{
    // A field that does not fit is never cut: the entry of another name or key could be hit.
    char text[160];
    if (prefix.size() > MAX_PREFIX_LENGTH)
    {
        std::snprintf(text, sizeof(text), "StoreDynamicValue: key: %40s, invalid prefix length", prefix.c_str());
        PANIC(text);
        return;
    }
    if (key.size() > MAX_KEY_LENGTH)
    {
        std::snprintf(text, sizeof(text), "StoreDynamicValue: key: %40s, invalid length", key.c_str());
        PANIC(text);
        return;
    }
    // Each field takes one line in the file, so a line end inside a value would shift all lines
    // after it.
    const std::string clean = WithoutLineEnds(value);
    if (value.size() > MAX_VALUE_LENGTH)
    {
        std::snprintf(text, sizeof(text), "StoreDynamicValue: key: %40s, invalid value length: %d", key.c_str(),
                      static_cast<int>(value.size()));
        PANIC(text);
        return;
    }
    // Locked only after the length checks, so their panics are raised without holding the mutex.
    std::lock_guard<std::mutex> guard(mutex);
    store(prefix, key, clean);
}

void DynamicEntryStore::store(const std::string& prefix, const std::string& key, const std::string& value)
{
    if (!verified)
    {
        // Before VerifyInfo an existing entry is updated where it stands, and a new one goes to
        // pending. Free places in the stored table are left for VerifyInfo to fill.
        Entry* entry = findValid(stored, prefix, key);
        if (entry == nullptr)
            entry = findValid(pending, prefix, key);
        if (entry == nullptr)
            entry = findFree(pending);
        if (entry == nullptr)
        {
            couldNotFindFreeEntry();
            return;
        }
        fill(*entry, VALID, prefix, key, value);
        return;
    }
    // From now on new entries go straight to the stored table, because write saves only that one.
    Entry* entry = findValid(stored, prefix, key);
    if (entry == nullptr)
        entry = findFree(stored);
    if (entry == nullptr)
    {
        couldNotFindFreeEntry();
        return;
    }
    fill(*entry, VALID, prefix, key, value);
    write();
}

// Example: with place 0 valid, place 1 unclaimed and two pending values, place 1 is cleared and
// takes the first value, and place 2 takes the second.
void DynamicEntryStore::VerifyInfo()
{
    std::lock_guard<std::mutex> guard(mutex);
    int nextPending = 0;
    for (Entry& entry : stored)
    {
        if (isValid(entry))
            continue;
        std::memset(&entry, 0, sizeof(entry));
        // nextPending only moves forward over the whole loop, so the pending values keep their
        // order.
        while (nextPending < ENTRY_COUNT && !isValid(pending[nextPending]))
            ++nextPending;
        if (nextPending < ENTRY_COUNT)
        {
            entry = pending[nextPending];
            // Cleared after the move, so that the check below finds only values that got no place.
            std::memset(&pending[nextPending], 0, sizeof(Entry));
        }
    }
    // Ten valid stored entries leave four of the 14 places, so a fifth pending value would end
    // here. One panic covers all leftovers.
    for (const Entry& entry : pending)
        if (isValid(entry))
        {
            PANIC("VerifyInfo: couldn't store default values");
            break;
        }
    write();
    // Set under the same lock as the merge, so no other thread can store between the merge and the
    // switch to direct writing.
    verified = true;
}

bool DynamicEntryStore::IsVerified() const
{
    std::lock_guard<std::mutex> guard(mutex);
    return verified;
}

// The caller holds the mutex. The lines are gathered first because the count of valid entries has
// to stand before them in the file.
void DynamicEntryStore::write() const
{
    int count = 0;
    std::string lines;
    for (const Entry& entry : stored)
    {
        if (!isValid(entry))
            continue;
        ++count;
        lines += std::string(entry.prefix) + "\n" + entry.key + "\n" + entry.value + "\n";
    }
    // Written whole, so that a crash never leaves the entries half written.
    (void)FileReplacement::Write(FileSystem::FLASH, FILE_NAME, FileReplacement::SHARED,
                                 std::to_string(count) + "\n" + lines);
}

void DynamicEntryStore::Dump() const
{
    TRACE_FORCE_STREAM("Version Info Dynamic Entries:");
    TRACE_FORCE_STREAM("Idx Prefix               Key             Value");
    TRACE_FORCE_STREAM(std::string(55, '-'));
    std::lock_guard<std::mutex> guard(mutex);
    for (int index = 0; index < ENTRY_COUNT; ++index)
    {
        const Entry& entry = stored[index];
        if (!isValid(entry))
            continue;
        char line[80];
        // Each text column is one wider than its longest field, so columns never touch. The line
        // has 4 + 21 + 16 + 31 = 72 characters and fits the buffer.
        std::snprintf(line, sizeof(line), "%-4d%-21s%-16s%-31s", index, entry.prefix, entry.key, entry.value);
        TRACE_FORCE_STREAM(line);
    }
}
