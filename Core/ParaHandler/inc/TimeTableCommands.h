#pragma once

#include <cstddef>
#include <cstdint>
#include <set>

// The tokens of the instructions that are no parameters but may stand in the time table. The time table
// owns one, fills it at start-up and asks it about the instruction of every new command entry.
class TimeTableCommands
{
public:
    explicit TimeTableCommands(int32_t owner) : owner(owner) {}

    // Enters every row of the time-table-able instructions; answers how many tokens were new.
    int registerAll();
    bool isValid(uint32_t token) const;
    size_t count(uint32_t token) const { return tokens.count(token); }
    int32_t getOwner() const { return owner; }

private:
    std::set<uint32_t> tokens;
    int32_t owner;
};
