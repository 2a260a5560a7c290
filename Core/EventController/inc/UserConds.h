#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Conditions.h"
#include "Mutex.h"
#include "UserCondEntry.h"

class DiagBuffer;

// The named condition sets of a block (handles 1 to 10; 0 stands for none). After every trigger the
// controller refreshes each set from the block's conditions: which entries are active (a 128-bit map in
// four words), the summary word and the active names; a set with a buffer gets a line per change of an
// entry, and each word with an event id is reported as a 'V' event when it changes.
//
// The controller creates, fills and refreshes the sets on its thread; other processes of the block read
// them through the queries: one lock per table.
class UserConds
{
public:
    static constexpr int32_t MAX_SETS = 10;
    static constexpr size_t MAX_ENTRIES = 128;

    // The calling block's table, made on first use.
    static UserConds& instance();
    // Destroys the calling block's table with its sets.
    static void destroy();

    // 1 to 10 for the first set of that name, 0 when none.
    int32_t getHandle(const std::string& name) const;
    void createSet(const std::string& name, const std::vector<UserCondEntry>& entries, DiagBuffer* callback,
                   const std::array<int32_t, 4>& eventIds);
    void append(const std::string& name, const std::vector<UserCondEntry>& entries);
    void mergeOrCreate(const std::string& name, const std::vector<UserCondEntry>& entries);
    void update(const Conditions& conditions);

    // 0 (or empty) for a handle that holds no set.
    uint32_t getSummaryMask(int32_t handle) const;
    // word 0 to 3; a higher one is fatal.
    uint32_t getActiveWord(int32_t handle, uint32_t word) const;
    std::string getActiveNames(int32_t handle) const;

    ~UserConds();

private:
    struct Set;

    UserConds();
    Set* find(int32_t handle) const REQUIRES(mutex);
    Set* find(const std::string& name) const REQUIRES(mutex);

    mutable Mutex mutex;
    std::array<std::unique_ptr<Set>, MAX_SETS> sets GUARDED_BY(mutex);
};
