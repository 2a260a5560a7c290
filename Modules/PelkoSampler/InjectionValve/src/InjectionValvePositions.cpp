/*
 * Works out how the valve gets from one logical position to another, without driving anything. A
 * group is selected first, then groupChange tells whether the old group must be left, and
 * positionChange lists the steps within the group. Results go back to the caller, which carries
 * out the moves and keeps the state.
 */
#include "InjectionValvePositions.h"

#include "ODFObject_InjectionValvePod.h"

std::string InjectionValvePositions::logicalPositionName(int32_t logicalPosition)
{
    switch (logicalPosition)
    {
    case REDO_LAST:
        return "REDO_LAST";
    case BLOCK:
        return "BLOCK";
    case MAINPASS:
        return "MAINPASS";
    case BYPASS:
        return "BYPASS";
    case DEPRESS:
        return "DEPRESS";
    default:
        if (logicalPosition >= AUXPOS)
            return "AUXPOS" + std::to_string(logicalPosition - AUXPOS);
        return "UNDEF";
    }
}

// Gives the index into the pod's angles, or -1 for REDO_LAST and unknown positions, which the
// callers must resolve or refuse.
int32_t InjectionValvePositions::positionIndexOf(const PodPositionGroup& group, int32_t logicalPosition)
{
    switch (logicalPosition)
    {
    case BLOCK:
        return group.block;
    case MAINPASS:
        return group.inject;
    case BYPASS:
        return group.load;
    case DEPRESS:
        return group.depress;
    default:
        return logicalPosition >= AUXPOS ? group.auxPosition(logicalPosition - AUXPOS) : -1;
    }
}

const PodPositionGroup* InjectionValvePositions::findGroupOfType(const ODFObject_InjectionValvePod& pod, int32_t type)
{
    for (const PodPositionGroup& group : pod.groups)
    {
        if (group.type == type)
            return &group;
    }
    return nullptr;
}

bool InjectionValvePositions::selectGroup(const ODFObject_InjectionValvePod& pod, int32_t code,
                                          const PodPositionGroup& current, PodPositionGroup& set)
{
    // Keeps the earlier selection; if there is none, the code falls through to the default choice
    // below.
    if (code == ODFObject_InjectionValvePod::GROUP_SET && set.type != 0)
        return true;
    if (code == ODFObject_InjectionValvePod::GROUP_CURRENT && current.type != 0)
    {
        set = current;
        return true;
    }
    const PodPositionGroup* chosen = nullptr;
    if (code == PodPositionGroup::ANALYTICAL || code == PodPositionGroup::PREPARATIVE)
        chosen = findGroupOfType(pod, code);
    else
    {
        // Other codes prefer the preparative group and take the analytical one if the pod lacks
        // it.
        chosen = findGroupOfType(pod, PodPositionGroup::PREPARATIVE);
        if (chosen == nullptr)
            chosen = findGroupOfType(pod, PodPositionGroup::ANALYTICAL);
    }
    if (chosen == nullptr)
        return false;
    set = *chosen;
    return true;
}

InjectionValvePositions::GroupChange InjectionValvePositions::groupChange(const PodPositionGroup& current,
                                                                          const PodPositionGroup& set, bool forced)
{
    // Type 0 means no group yet, so even two empty groups count as a change.
    if (current.type != 0 && current.type == set.type)
        return GroupChange::NONE;
    return forced ? GroupChange::FORCED : GroupChange::SAFELY;
}

std::string InjectionValvePositions::moveDescription(const PodPositionGroup& group, int32_t logicalPosition)
{
    return std::string("move to '") + ODFObject_InjectionValvePod::podGroupName(group.type) + ":" +
           logicalPositionName(logicalPosition) + "'";
}

InjectionValvePositions::PositionChange InjectionValvePositions::positionChange(const PodPositionGroup& group,
                                                                                int32_t logicalPosition,
                                                                                int32_t positionIndex, int32_t logPos,
                                                                                bool forced)
{
    PositionChange change{logPos, -1, forced, {}};
    if (logPos == REDO_LAST)
    {
        change.target = logicalPosition;
        change.forced = true;
    }
    change.index = positionIndexOf(group, change.target);
    // No steps are returned in both cases; the caller tells them apart by the index, negative for
    // an undefined position.
    if (change.index < 0 || (change.index == positionIndex && !change.forced))
        return change;
    // Leaving MAINPASS releases the pressure first if the group has a DEPRESS position. With load
    // 1, inject 3 and depress 2, going to BYPASS means index 2, the wait, then index 1. A move to
    // DEPRESS itself needs no detour, and a forced move skips it.
    if (logicalPosition == MAINPASS && group.depress >= 0 && !change.forced && group.depress != change.index)
    {
        change.steps.push_back({false, group.depress, moveDescription(group, DEPRESS), EVENT_DEPRESS_STARTED});
        change.steps.push_back({true, -1, "", EVENT_DEPRESS_FINISHED});
    }
    change.steps.push_back({false, change.index, moveDescription(group, change.target), 0});
    return change;
}
