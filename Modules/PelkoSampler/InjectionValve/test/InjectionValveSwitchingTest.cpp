#include "InjectionValveHost.h"
#include "InjectionValvePositions.h"
#include "ODFObject_InjectionValvePod.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace
{
using A = InjectionValveAction;
namespace P = InjectionValvePositions;
using G = ODFObject_InjectionValvePod;

using Moves = std::vector<std::string>;

TEST(InjectionValveSwitchingTest, TheInitialisationEndsAtTheBypassAndLeavingTheMainPassDepressurises)
{
    InjectionValveHost host;
    // Not initialised yet.
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::MAINPASS, G::GROUP_SET)), InjectionValve::RE_INIT_MISSING);
    host.Fit("4710-2291");
    EXPECT_EQ(host.NewMoves(), (Moves{"move to 'PREPARATIVE:BYPASS'"}));
    (void)host.NewEvents();

    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::MAINPASS, G::GROUP_SET)), 0);
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::BYPASS, G::GROUP_SET)), 0);
    EXPECT_EQ(host.NewMoves(), (Moves{"move to 'PREPARATIVE:MAINPASS'", "move to 'PREPARATIVE:DEPRESS'",
                                      "move to 'PREPARATIVE:BYPASS'"}));
    EXPECT_TRUE(WaitUntil([&] { return host.events.Entries().size() >= host.eventsSeen + 2; }));
    EXPECT_EQ(host.NewEvents(), (Moves{"V33010", "V33011"}));

    // The same position: no move; the position again (forced): a move; forced from the main pass: no
    // depressurising.
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::BYPASS, G::GROUP_SET)), 0);
    EXPECT_EQ(host.NewMoves(), Moves{});
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS_FORCED, P::REDO_LAST, G::GROUP_CURRENT)), 0);
    EXPECT_EQ(host.NewMoves(), (Moves{"move to 'PREPARATIVE:BYPASS'"}));
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::MAINPASS, G::GROUP_SET)), 0);
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS_FORCED, P::BYPASS, G::GROUP_SET)), 0);
    EXPECT_EQ(host.NewMoves(), (Moves{"move to 'PREPARATIVE:MAINPASS'", "move to 'PREPARATIVE:BYPASS'"}));
    // From the main pass to the depressurising position itself: no wait.
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::MAINPASS, G::GROUP_SET)), 0);
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::DEPRESS, G::GROUP_SET)), 0);
    EXPECT_EQ(host.NewMoves(), (Moves{"move to 'PREPARATIVE:MAINPASS'", "move to 'PREPARATIVE:DEPRESS'"}));
    // A position the group lacks, an index the pod lacks.
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::AUXPOS + 4, G::GROUP_SET)), InjectionValve::REPLY_BAD_PARAMETER);
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_POSIDX, 4)), InjectionValve::RE_POS_NOT_YET_ALLOWED);
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_POSIDX, 1)), 0);
    EXPECT_EQ(host.NewMoves(), (Moves{"move to posIdx #1"}));
}

TEST(InjectionValveSwitchingTest, AGroupChangeGoesSafelyThroughTheBlockAndTheMainPassOrStraightWhenForced)
{
    InjectionValveHost host;
    host.Fit("4710-2292");
    // The initialisation's bypass is the default group's: the preparative one.
    EXPECT_EQ(host.NewMoves(), (Moves{"move to 'PREPARATIVE:BYPASS'"}));
    EXPECT_EQ(host.Run(new A(A::SET_POSGROUP, P::UNKNOWN, PodPositionGroup::ANALYTICAL)), 0);
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::BYPASS, G::GROUP_SET)), 0);
    EXPECT_EQ(host.NewMoves(),
              (Moves{"move to 'PREPARATIVE:BLOCK'", "move to 'ANALYTICAL:MAINPASS'", "move to 'ANALYTICAL:BYPASS'"}));
    // To the main pass of the new group: the change ends there.
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::MAINPASS, PodPositionGroup::PREPARATIVE)), 0);
    EXPECT_EQ(host.NewMoves(), (Moves{"move to 'ANALYTICAL:BLOCK'", "move to 'PREPARATIVE:MAINPASS'"}));
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS_FORCED, P::BYPASS, PodPositionGroup::ANALYTICAL)), 0);
    EXPECT_EQ(host.NewMoves(), (Moves{"move to 'ANALYTICAL:BYPASS'"}));
    // In pod-change mode the moves are refused; leaving it goes to the default group's bypass.
    EXPECT_EQ(host.Run(new A(A::SET_CHANGE_MODE, 1)), 0);
    EXPECT_EQ(host.Run(new A(A::SET_CHANGE_MODE, 1)), InjectionValve::RE_CHANGE_MODE);
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::MAINPASS, G::GROUP_SET)), InjectionValve::RE_CHANGE_MODE);
    EXPECT_EQ(host.NewMoves(), Moves{});
    EXPECT_EQ(host.Run(new A(A::SET_CHANGE_MODE, 0)), 0);
    EXPECT_EQ(host.NewMoves(), (Moves{"move to 'PREPARATIVE:BYPASS'"}));
}
}  // namespace
