#include "ActionRequester.h"
#include "DeviceHostFrame.h"
#include "DiagTestReceiver.h"
#include "EventTargetRecorder.h"
#include "FPGASimulDriver.h"
#include "InjectionValve.h"
#include "InjectionValveAction.h"
#include "InjectionValvePositions.h"
#include "InterruptController.h"
#include "OLStepperEncDrive.h"
#include "OLStepperMotorOpSeqDev.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "ObjectDefinitionFactory.h"
#include "ODFObject_InjectionValvePod.h"
#include "OpSeqDeviceProcess.h"
#include "OpSeqDeviceWait.h"
#include "WaitUntil.h"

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

// The valve in a device process of a block of its own with the object definitions, its drive stepped by
// the simulated FPGA's ticks on the time seam: a control cycle of 20 ms is five FPGA ticks of the
// drive and one acquisition tick; the wait device ticks with the cycles. Made and used on one thread.
class ValveHost
{
public:
    static constexpr int FPGA_TICKS_PER_CYCLE = 5;
    static constexpr int CYCLE_MS = 20;

    ValveHost() : block(OSUtil::CreateBlock("InjValveSeam", 0, "", true))
    {
        fpga.DriverInit();
        interrupts.init();
        frame = std::make_unique<DeviceHostFrame>(block, events, "InjValveCore", "InjValveHost",
                                                  static_cast<int>(OpSeqDeviceWait::PERIOD_MS) / CYCLE_MS,
                                                  [&] { factory = std::make_unique<ObjectDefinitionFactory>(false); });
        frame->Run([&] {
            valve = std::make_unique<InjectionValve>(5);
            frame->host->addDevice(valve.get());
            OLStepperMotorOpSeqDev::registerHostProcess(frame->host->GetPid());
            factory->Start();
        });
        frame->Start({&valve->driveDevice()});
        requester = std::make_unique<ActionRequester>(block, "InjValveRequester");
    }
    ~ValveHost()
    {
        requester.reset();
        frame->End([&] {
            valve.reset();
            factory.reset();
        });
        OSUtil::KillBlock(block);
    }
    ValveHost(const ValveHost&) = delete;
    ValveHost& operator=(const ValveHost&) = delete;

    void Cycle()
    {
        frame->Run([&] {
            for (int tick = 0; tick < FPGA_TICKS_PER_CYCLE; ++tick)
                (void)OLStepperEncDrive::visitByName(InjectionValve::MOTOR_NAME,
                                                     [](OLStepperEncDrive& drive) { (void)drive.simulateTick(); });
            frame->Cycle();
        });
    }
    // Runs the job to its end, the time stepping meanwhile; its reply.
    int32_t Run(A* job)
    {
        return requester->Finish(job, [&] { Cycle(); }).reply;
    }
    // Selects the pod once the object definitions hold the built-in pods, and initialises the valve.
    void Fit(const char* pod)
    {
        EXPECT_TRUE(WaitUntil([&] { return Run(new A(A::SET_PODTYPE, std::string(pod))) == 0; })) << pod;
        EXPECT_EQ(Run(new A(A::INIT, 0)), 0);
    }
    // The descriptions of the moves recorded since the last call, oldest first.
    std::vector<std::string> NewMoves()
    {
        std::vector<std::string> lines = diag.entries("InjValveMoves");
        std::vector<std::string> moves;
        for (size_t index = seen; index < lines.size(); ++index)
            moves.push_back(lines[index].substr(0, lines[index].find(',')));
        seen = lines.size();
        return moves;
    }
    // The valve's events since the last call, those of the depressurising and the errors.
    std::vector<std::string> NewEvents()
    {
        std::vector<std::string> all = events.Entries();
        std::vector<std::string> taken(all.begin() + static_cast<std::ptrdiff_t>(std::min(eventsSeen, all.size())),
                                       all.end());
        eventsSeen = all.size();
        std::vector<std::string> valveEvents;
        for (const std::string& event : taken)
        {
            if (event.rfind("V3301", 0) == 0 || event.rfind("E330", 0) == 0)
                valveEvents.push_back(event.substr(0, event.find(',')));
        }
        return valveEvents;
    }

    FPGASimulDriver fpga;
    InterruptController interrupts;
    EventTargetRecorder events;
    const int32_t block;
    DiagTestReceiver diag{block};
    std::unique_ptr<ObjectDefinitionFactory> factory;
    std::unique_ptr<DeviceHostFrame> frame;
    std::unique_ptr<InjectionValve> valve;
    std::unique_ptr<ActionRequester> requester;
    size_t seen = 1;  // the column line
    size_t eventsSeen = 0;
};

using Moves = std::vector<std::string>;

TEST(InjectionValveSwitchingTest, TheInitialisationEndsAtTheBypassAndLeavingTheMainPassDepressurises)
{
    ValveHost host;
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
    ValveHost host;
    host.Fit("4710-2292");
    // The initialisation's bypass is the default group's: the preparative one.
    EXPECT_EQ(host.NewMoves(), (Moves{"move to 'PREPARATIVE:BYPASS'"}));
    EXPECT_EQ(host.Run(new A(A::SET_POSGROUP, P::UNKNOWN, PodPositionGroup::ANALYTICAL)), 0);
    EXPECT_EQ(host.Run(new A(A::MOVE_TO_LOGPOS, P::BYPASS, G::GROUP_SET)), 0);
    EXPECT_EQ(host.NewMoves(), (Moves{"move to 'PREPARATIVE:BLOCK'", "move to 'ANALYTICAL:MAINPASS'",
                                     "move to 'ANALYTICAL:BYPASS'"}));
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
