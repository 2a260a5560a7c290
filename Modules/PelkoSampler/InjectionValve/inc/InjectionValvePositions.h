#pragma once

#include "PodPositionGroup.h"

#include <cstdint>
#include <string>
#include <vector>

class ODFObject_InjectionValvePod;

// The valve's logical positions within a position group of its pod, the choice of a group by its code,
// and what a logical move does: whether it changes the group and which index moves a position change
// is made of. Pure functions on values.
namespace InjectionValvePositions
{
// Logical positions; an auxiliary position n is AUXPOS + n.
constexpr int32_t REDO_LAST = -2;
constexpr int32_t UNKNOWN = -1;
constexpr int32_t BLOCK = 0;
constexpr int32_t MAINPASS = 1;
constexpr int32_t BYPASS = 2;
constexpr int32_t DEPRESS = 3;
constexpr int32_t AUXPOS = 100;

// "REDO_LAST", "BLOCK", "MAINPASS", "BYPASS", "DEPRESS", "AUXPOS" n, else "UNDEF".
std::string logicalPositionName(int32_t logicalPosition);
// The index into the pod's angles of the position in the group; -1 when the group has none.
int32_t positionIndexOf(const PodPositionGroup& group, int32_t logicalPosition);
// The first group of the pod of that type; null when there is none.
const PodPositionGroup* findGroupOfType(const ODFObject_InjectionValvePod& pod, int32_t type);
// The group a code chooses: SET keeps a set group, CURRENT takes the current group (either, when
// none, acts as DEFAULT), a group type takes the pod's first group of it, anything else (DEFAULT) the
// first preparative group, else the first analytical one. False, set unchanged, when there is none.
bool selectGroup(const ODFObject_InjectionValvePod& pod, int32_t code, const PodPositionGroup& current,
                 PodPositionGroup& set);

// How a logical move reaches the group it selected.
enum class GroupChange
{
    // Already in a group of that type: only the position changes.
    NONE,
    // Straight into the new group.
    FORCED,
    // Through the block position of the old group and the main pass of the new one.
    SAFELY,
};
GroupChange groupChange(const PodPositionGroup& current, const PodPositionGroup& set, bool forced);

// One step of a position change: a move to a position index, or the depressurising wait.
struct PositionStep
{
    bool depressWait = false;
    int32_t positionIndex = -1;
    std::string description;
    int32_t doneEvent = 0;

    bool operator==(const PositionStep&) const = default;
};
// A position change within the valve's current group: the target (REDO_LAST is the current logical
// position again, moved to as a forced one), its index in the group (-1 when the group lacks it), and
// the steps; none when the valve already is at the index and the move is not forced.
struct PositionChange
{
    int32_t target = UNKNOWN;
    int32_t index = -1;
    bool forced = false;
    std::vector<PositionStep> steps;

    bool operator==(const PositionChange&) const = default;
};
// From the logical position and position index the valve is at: leaving the main pass of a group with
// a depressurising position for another index, unless forced, first turns to that position and waits
// there.
PositionChange positionChange(const PodPositionGroup& group, int32_t logicalPosition, int32_t positionIndex,
                              int32_t logPos, bool forced);
// "move to '" group ":" position "'".
std::string moveDescription(const PodPositionGroup& group, int32_t logicalPosition);

constexpr int32_t EVENT_DEPRESS_STARTED = 33010;
constexpr int32_t EVENT_DEPRESS_FINISHED = 33011;
}  // namespace InjectionValvePositions
