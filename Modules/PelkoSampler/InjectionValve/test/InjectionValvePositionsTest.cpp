/*
 * Checks the decisions behind a valve move without a valve or a drive. A logical position is
 * translated into an angle index of a position group, a group code selects the group, and the
 * change of group or position is classified or broken into steps. The same logical position can
 * have different indices in the two groups, so the group must be settled before a position means
 * anything. The cases centre on forced moves, on missing groups or positions, and on when leaving
 * the main pass needs a depressurising stop.
 */
#include "InjectionValvePositions.h"
#include "ODFObject_InjectionValvePod.h"

#include <gtest/gtest.h>

namespace
{
namespace P = InjectionValvePositions;
using Step = P::PositionStep;

// The groups of the pod with both paths: analytical (block 4, load 3, inject 1) and preparative
// (block 0, load 7, inject 5, depress 6).
const PodPositionGroup ANALYTICAL{1, 4, 3, 1, -1, 0.0, {0, 1, 2, 3, 4, 5, 6, 7}, 10000};
const PodPositionGroup PREPARATIVE{2, 0, 7, 5, 6, 5.0, {0, 1, 2, 3, 4, 5, 6, 7}, 200000};
// A value-initialised group stands for no group chosen yet.
const PodPositionGroup NONE{};

// Builds a pod in memory with eight angles, so the indices 0 to 7 used by both groups exist.
ODFObject_InjectionValvePod Pod(std::vector<PodPositionGroup> groups)
{
    ODFObject_InjectionValvePod pod("pod", "", 1);
    pod.angles = {0, 65, 97, 110, 180, -115, -87, -70};
    pod.groups = std::move(groups);
    return pod;
}

TEST(InjectionValvePositionsTest, LogicalPositionsNameTheirIndexOfTheGroup)
{
    // AUXPOS + n addresses index n directly, as far as the group has it: 2 works in both groups, 8
    // lies beyond their eight indices. REDO_LAST has a name but no index of its own, because it
    // depends on where the valve stands.
    const struct
    {
        int32_t position;
        const char* name;
        int32_t analytical;
        int32_t preparative;
    } cases[] = {
        {P::BLOCK, "BLOCK", 4, 0},           {P::MAINPASS, "MAINPASS", 1, 5},  {P::BYPASS, "BYPASS", 3, 7},
        {P::DEPRESS, "DEPRESS", -1, 6},      {P::AUXPOS + 2, "AUXPOS2", 2, 2}, {P::AUXPOS + 8, "AUXPOS8", -1, -1},
        {P::REDO_LAST, "REDO_LAST", -1, -1}, {P::UNKNOWN, "UNDEF", -1, -1},    {4, "UNDEF", -1, -1},
    };
    for (const auto& each : cases)
    {
        EXPECT_EQ(P::logicalPositionName(each.position), each.name);
        EXPECT_EQ(P::positionIndexOf(ANALYTICAL, each.position), each.analytical) << each.name;
        EXPECT_EQ(P::positionIndexOf(PREPARATIVE, each.position), each.preparative) << each.name;
    }
}

TEST(InjectionValvePositionsTest, AGroupCodeChoosesTheSetTheCurrentOrThePodsFirstGroupOfAType)
{
    const ODFObject_InjectionValvePod both = Pod({ANALYTICAL, PREPARATIVE});
    const ODFObject_InjectionValvePod analyticalOnly = Pod({ANALYTICAL});
    using G = ODFObject_InjectionValvePod;
    // The current group matters just for GROUP_CURRENT: with no set group and ANALYTICAL current,
    // GROUP_SET still ends at the default, type 2. That default is the preparative group although
    // the analytical one comes first in the pod, and the analytical one where the pod has no
    // other.
    const struct
    {
        const char* name;
        const ODFObject_InjectionValvePod* pod;
        int32_t code;
        PodPositionGroup current;
        PodPositionGroup set;
        bool chosen;
        int32_t type;
    } cases[] = {
        {"set group kept", &both, G::GROUP_SET, PREPARATIVE, ANALYTICAL, true, 1},
        {"no set group: the default", &both, G::GROUP_SET, ANALYTICAL, NONE, true, 2},
        {"current group", &both, G::GROUP_CURRENT, ANALYTICAL, PREPARATIVE, true, 1},
        {"no current group: the default", &analyticalOnly, G::GROUP_CURRENT, NONE, NONE, true, 1},
        {"default prefers preparative", &both, G::GROUP_DEFAULT, NONE, NONE, true, 2},
        {"by type", &both, PodPositionGroup::ANALYTICAL, NONE, PREPARATIVE, true, 1},
        {"a type the pod lacks keeps the set group", &analyticalOnly, PodPositionGroup::PREPARATIVE, NONE, ANALYTICAL,
         false, 1},
    };
    for (const auto& each : cases)
    {
        // selectGroup writes its choice into this argument, so each case works on a copy.
        PodPositionGroup set = each.set;
        EXPECT_EQ(P::selectGroup(*each.pod, each.code, each.current, set), each.chosen) << each.name;
        EXPECT_EQ(set.type, each.type) << each.name;
    }
    // With no groups to choose from, the call returns false and leaves the set group as it was.
    PodPositionGroup set;
    EXPECT_FALSE(P::selectGroup(Pod({}), G::GROUP_DEFAULT, NONE, set));
    EXPECT_EQ(set, NONE);
}

TEST(InjectionValvePositionsTest, AnotherGroupIsReachedSafelyUnlessTheMoveIsForced)
{
    // Within the same group there is nothing to cross, so the forced flag makes no difference.
    EXPECT_EQ(P::groupChange(ANALYTICAL, ANALYTICAL, false), P::GroupChange::NONE);
    EXPECT_EQ(P::groupChange(ANALYTICAL, ANALYTICAL, true), P::GroupChange::NONE);
    EXPECT_EQ(P::groupChange(ANALYTICAL, PREPARATIVE, false), P::GroupChange::SAFELY);
    EXPECT_EQ(P::groupChange(ANALYTICAL, PREPARATIVE, true), P::GroupChange::FORCED);
    // Not yet in a group: no block to pass through.
    EXPECT_EQ(P::groupChange(NONE, PREPARATIVE, false), P::GroupChange::SAFELY);
    EXPECT_EQ(P::groupChange(NONE, PREPARATIVE, true), P::GroupChange::FORCED);
}

TEST(InjectionValvePositionsTest, APositionChangeDepressurisesOnlyWhenItLeavesTheMainPassUnforced)
{
    // The start event belongs to the stop on the way to another position. When DEPRESS is itself
    // the target, the same move carries event 0 and no wait follows.
    const Step depress{false, 6, "move to 'PREPARATIVE:DEPRESS'", P::EVENT_DEPRESS_STARTED};
    // The wait step moves nothing, hence index -1 and no description; its event marks the end of
    // depressurising.
    const Step wait{true, -1, "", P::EVENT_DEPRESS_FINISHED};
    const Step toBypass{false, 7, "move to 'PREPARATIVE:BYPASS'", 0};
    // Three steps arise when an unforced move leaves MAINPASS for a position other than DEPRESS in
    // a group that has a depressurising index; otherwise one move is enough. An unforced move to
    // the index already held gives no steps, even if that index was reached without a logical
    // position. REDO_LAST turns the change into a forced one, so it repeats MAINPASS without
    // depressurising. Where no index can be found the result holds -1 and no steps, so a caller
    // has to check the index to tell this from being there already.
    const struct
    {
        const char* name;
        PodPositionGroup group;
        int32_t logicalPosition;
        int32_t positionIndex;
        int32_t logPos;
        bool forced;
        P::PositionChange change;
    } cases[] = {
        {"main pass to bypass",
         PREPARATIVE,
         P::MAINPASS,
         5,
         P::BYPASS,
         false,
         {P::BYPASS, 7, false, {depress, wait, toBypass}}},
        {"forced", PREPARATIVE, P::MAINPASS, 5, P::BYPASS, true, {P::BYPASS, 7, true, {toBypass}}},
        {"to the depressurising position itself",
         PREPARATIVE,
         P::MAINPASS,
         5,
         P::DEPRESS,
         false,
         {P::DEPRESS, 6, false, {{false, 6, "move to 'PREPARATIVE:DEPRESS'", 0}}}},
        {"from the block", PREPARATIVE, P::BLOCK, 0, P::BYPASS, false, {P::BYPASS, 7, false, {toBypass}}},
        {"group without depressurising",
         ANALYTICAL,
         P::MAINPASS,
         1,
         P::BYPASS,
         false,
         {P::BYPASS, 3, false, {{false, 3, "move to 'ANALYTICAL:BYPASS'", 0}}}},
        {"same position", PREPARATIVE, P::BYPASS, 7, P::BYPASS, false, {P::BYPASS, 7, false, {}}},
        {"the index reached by index", PREPARATIVE, P::UNKNOWN, 7, P::BYPASS, false, {P::BYPASS, 7, false, {}}},
        {"same position forced", PREPARATIVE, P::BYPASS, 7, P::BYPASS, true, {P::BYPASS, 7, true, {toBypass}}},
        {"the current position again",
         PREPARATIVE,
         P::MAINPASS,
         -1,
         P::REDO_LAST,
         false,
         {P::MAINPASS, 5, true, {{false, 5, "move to 'PREPARATIVE:MAINPASS'", 0}}}},
        {"again without a position", PREPARATIVE, P::UNKNOWN, -1, P::REDO_LAST, false, {P::UNKNOWN, -1, true, {}}},
        {"a position the group lacks", ANALYTICAL, P::BYPASS, 3, P::DEPRESS, false, {P::DEPRESS, -1, false, {}}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(P::positionChange(each.group, each.logicalPosition, each.positionIndex, each.logPos, each.forced),
                  each.change)
            << each.name;
}
}  // namespace
