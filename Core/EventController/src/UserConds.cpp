/*
 * Keeps, for each block, a table of named condition sets and works out which entries of a set are
 * true. Sets are filled through createSet, append or mergeOrCreate; update then recomputes them
 * from the current conditions, and the getters return what the last update stored. The table's
 * mutex guards its sets, while a separate process-wide lock guards the map from block to table.
 */
#include "UserConds.h"

#include "Assertion.h"
#include "BlockMap/BlockMap.h"
#include "DiagBuffer.h"
#include "EventController.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"

#include <mutex>

// An entry's index in entries is also its bit number in activeWords, so entries must keep their
// positions once they are in use.
struct UserConds::Set
{
    std::string name;
    std::vector<UserCondEntry> entries;
    std::unique_ptr<DiagBuffer> callback;
    // An id of 0 means that the word of the same index is not reported.
    std::array<int32_t, 4> eventIds{};
    std::array<uint32_t, 4> activeWords{};
    uint32_t summaryMask = 0;
    std::string activeNames;
    Conditions previous;
    bool firstUpdate = true;

    void update(const Conditions& conditions);
};

namespace
{
// The event type of the active words' reports, and their store mode: only the latest copy is kept.
constexpr int32_t WORD_EVENT_TYPE = 'V';
// A word's event replaces the kept copy of the one before, so that a controller that connects later
// learns the current words.
constexpr int32_t WORD_EVENT_STORE_MODE = 2;

struct Tables
{
    std::mutex lock;
    BlockMap<UserConds*> byBlock;
};

// The static is built on first use, which C++ makes safe when several threads call this at once.
Tables& tables()
{
    static Tables all;
    return all;
}

// A set holds at most MAX_ENTRIES entries, one bit each in its active map: more are refused and left
// out.
void keepWithinBound(std::vector<UserCondEntry>& entries)
{
    if (entries.size() <= UserConds::MAX_ENTRIES)
        return;
    entries.resize(UserConds::MAX_ENTRIES);
    PANIC("UserConditions: position out of range. Not allowed.");
}

bool isSet(const UserCondEntry& entry, const Conditions& conditions)
{
    // Condition 0 marks an unused position. The range check comes before test, so that no number
    // outside the condition range reaches it.
    return entry.condition != 0 && entry.condition < CONDITION_COUNT && conditions.test(entry.condition);
}
}  // namespace

// Rebuilds the mask, words and names from scratch, then records the edges in the callback buffer,
// and last sends the words that changed. The words must be complete before the other two steps,
// because both report them.
void UserConds::Set::update(const Conditions& conditions)
{
    const std::array<uint32_t, 4> oldWords = activeWords;
    activeWords = {};
    summaryMask = 0;
    activeNames.clear();
    // With 1 and 2 set before and 2 and 3 set now, changed holds 1 and 3, rising holds 3 and
    // falling holds 1.
    const Conditions changed = previous ^ conditions;
    const Conditions rising = changed & conditions;
    const Conditions falling = changed & previous;
    previous = conditions;

    for (size_t index = 0; index < entries.size(); ++index)
    {
        const UserCondEntry& entry = entries[index];
        if (!isSet(entry, conditions))
            continue;
        // Several entries may share a summary bit, which is set when at least one of them is true.
        // The modulo keeps the shift below 32: a summaryBit of 40 sets bit 8.
        summaryMask |= 1u << (static_cast<uint32_t>(entry.summaryBit) % 32);
        // Entry 37 is bit 5 of word 1. The four words cover indexes 0 to 127.
        activeWords[index / 32] |= 1u << (index % 32);
        if (!activeNames.empty())
            activeNames += ',';
        activeNames += entry.name;
    }
    if (callback)
    {
        // Read once, so that all edges found in this update carry the same time.
        const auto now = static_cast<unsigned>(OSUtil::GetMsTicks());
        for (size_t index = 0; index < entries.size(); ++index)
        {
            const UserCondEntry& entry = entries[index];
            // Same range rule as isSet, needed here because an entry that has just become false
            // must still be recorded.
            if (entry.condition == 0 || entry.condition >= CONDITION_COUNT)
                continue;
            const bool rose = rising.test(entry.condition);
            if (rose || falling.test(entry.condition))
                callback->enter(nullptr, rose ? 1 : 0, static_cast<int>(index), entry.name.c_str(), activeWords[3],
                                activeWords[2], activeWords[1], activeWords[0], now);
        }
    }
    // On the first update a word is sent even if it is 0 and so equals its old value; otherwise
    // its starting value would not be reported.
    for (size_t word = 0; word < 4; ++word)
        if (eventIds[word] != 0 && (activeWords[word] != oldWords[word] || firstUpdate))
            EventController::sendEvent(WORD_EVENT_TYPE, eventIds[word], static_cast<int32_t>(activeWords[word]), 0,
                                       WORD_EVENT_STORE_MODE, false);
    firstUpdate = false;
}

UserConds::UserConds() = default;

UserConds::~UserConds() = default;

UserConds& UserConds::instance()
{
    // Held over both lookup and insertion, so that two threads of one block cannot each create a
    // table.
    std::lock_guard<std::mutex> guard(tables().lock);
    const int32_t block = OSUtil::GetCurrentBlock();
    if (!tables().byBlock.Contains(block))
        tables().byBlock.Insert(block, new UserConds());
    return *tables().byBlock.Get(block);
}

// Unlinks the block's table under the lock and deletes it after the lock is released. Does nothing
// when the block has no table; a later call of instance creates a new, empty one.
void UserConds::destroy()
{
    UserConds* table = nullptr;
    {
        std::lock_guard<std::mutex> guard(tables().lock);
        const int32_t block = OSUtil::GetCurrentBlock();
        if (!tables().byBlock.Contains(block))
            return;
        table = tables().byBlock.Get(block);
        tables().byBlock.Remove(block);
    }
    delete table;
}

int32_t UserConds::getHandle(const std::string& name) const
{
    MutexLock guard(mutex);
    // Handles are slot numbers plus one, which leaves 0 free for an unknown name: the set in slot
    // 0 has handle 1.
    for (int32_t slot = 0; slot < MAX_SETS; ++slot)
        if (sets[slot] && sets[slot]->name == name)
            return slot + 1;
    return 0;
}

void UserConds::createSet(const std::string& name, const std::vector<UserCondEntry>& entries, DiagBuffer* callback,
                          const std::array<int32_t, 4>& eventIds)
{
    // Takes ownership at once, so the buffer is also freed when no slot is free. It is declared
    // before the guard and is therefore destroyed after the mutex is released.
    std::unique_ptr<DiagBuffer> buffer(callback);
    MutexLock guard(mutex);
    for (auto& slot : sets)
    {
        if (slot)
            continue;
        slot = std::make_unique<Set>();
        slot->name = name;
        slot->entries = entries;
        keepWithinBound(slot->entries);
        slot->callback = std::move(buffer);
        slot->eventIds = eventIds;
        return;
    }
    PANIC("UnserConditions: No more free handles");
}

void UserConds::append(const std::string& name, const std::vector<UserCondEntry>& entries)
{
    MutexLock guard(mutex);
    Set* set = find(name);
    if (set == nullptr)
    {
        PANIC("UserConds: name does not exist");
        return;
    }
    // Adding at the end leaves the bit numbers of the existing entries unchanged.
    set->entries.insert(set->entries.end(), entries.begin(), entries.end());
    keepWithinBound(set->entries);
}

// Merges by position: an entry goes to the same index it has in the argument, and a condition of 0
// leaves the set's entry there alone. Merging (unused, B) into (A, unused, C) gives (A, B, C). An
// unknown name becomes a new set without callback or word events.
void UserConds::mergeOrCreate(const std::string& name, const std::vector<UserCondEntry>& entries)
{
    {
        MutexLock guard(mutex);
        if (Set* set = find(name))
        {
            if (set->entries.size() < entries.size())
                set->entries.resize(entries.size());
            for (size_t index = 0; index < entries.size(); ++index)
            {
                if (entries[index].condition == 0)
                    continue;
                if (set->entries[index].condition != 0)
                    PANIC("UserConditions: not allowed to overwrite existing condition.");
                set->entries[index] = entries[index];
            }
            keepWithinBound(set->entries);
            return;
        }
    }
    // Called outside the scope above, because createSet locks the mutex itself.
    createSet(name, entries, nullptr, {});
}

void UserConds::update(const Conditions& conditions)
{
    MutexLock guard(mutex);
    for (auto& set : sets)
        if (set)
            set->update(conditions);
}

uint32_t UserConds::getSummaryMask(int32_t handle) const
{
    MutexLock guard(mutex);
    const Set* set = find(handle);
    return set != nullptr ? set->summaryMask : 0;
}

uint32_t UserConds::getActiveWord(int32_t handle, uint32_t word) const
{
    // Word 0 covers entries 0 to 31 and word 3 entries 96 to 127.
    if (word > 3)
    {
        PANIC("illegal index");
        return 0;
    }
    MutexLock guard(mutex);
    const Set* set = find(handle);
    return set != nullptr ? set->activeWords[word] : 0;
}

std::string UserConds::getActiveNames(int32_t handle) const
{
    MutexLock guard(mutex);
    const Set* set = find(handle);
    return set != nullptr ? set->activeNames : std::string();
}

// Takes no lock, so the caller must hold the mutex for as long as it uses the returned pointer. A
// handle out of range or of an empty slot gives null.
UserConds::Set* UserConds::find(int32_t handle) const
{
    return handle >= 1 && handle <= MAX_SETS ? sets[handle - 1].get() : nullptr;
}

UserConds::Set* UserConds::find(const std::string& name) const
{
    // If a name was created twice, the set in the lowest slot is found, as in getHandle.
    for (const auto& set : sets)
        if (set && set->name == name)
            return set.get();
    return nullptr;
}
