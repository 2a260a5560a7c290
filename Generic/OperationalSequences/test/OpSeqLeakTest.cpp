/*
 * Sends ten thousand single, serial, parallel and cloned actions through one device with aborts in
 * between, then checks that the number of live objects of each class involved is back where it
 * started.
 */
#include "OpSeqDeviceTestSupport.h"

#include "AbortSignal.h"
#include "OpSeqActionParallel.h"
#include "OpSeqActionSerial.h"

#include <gtest/gtest.h>

namespace
{
TEST(OpSeqLeak, TenThousandMixedActionsWithAbortsAndClonesLeaveNoObjectBehind)
{
    LiveCounting counting;
    TestDevice device(true, 2);
    DeviceHost host({&device});
    const uint32_t classes[] = {OpSeqAction::classId(),          OpSeqActionGeneric::classId(),
                                TestDeviceAction::classId(),     OpSeqActionComposite::classId(),
                                OpSeqActionSerial::classId(),    OpSeqActionParallel::classId(),
                                OpSeqCookie::classId()};
    // Counted once the device and its host exist, so that whatever they hold for their lifetime is
    // not taken for a leak.
    std::vector<int32_t> before;
    for (uint32_t id : classes)
        before.push_back(LiveCounting::Of(id));

    constexpr int ACTIONS = 10000;
    int executed = 0;
    for (int i = 0; executed < ACTIONS; ++i)
    {
        OpSeqAction* action = nullptr;
        switch (i % 5)
        {
        case 0:
            action = device.NewAction(i, 0, 0);
            break;
        // Results other than 0, the 7 here and the 9 inside the serial action, take the paths for
        // unsuccessful replies through the same check.
        case 1:
            action = device.NewAction(i, 7, 1);
            break;
        case 2:
            action = new OpSeqActionSerial(device.NewAction(i, 0, 0), {device.NewAction(i, 9, 1), device.NewAction(i, 0, 0)});
            break;
        case 3:
            action = new OpSeqActionParallel(device.NewAction(i, 0, 0), {device.NewAction(i, 0, 1)});
            break;
        default:
        {
            auto* composite = new OpSeqActionSerial(device.NewAction(i, 0, 1));
            // The clone is freed without ever being executed while the original is still sent, so
            // the two must not share their inner action.
            composite->cloneAction()->free();
            action = composite;
            break;
        }
        }
        action->setParam(i);
        host.requester->Execute(action);
        ++executed;
        // True for i = 500, 1500 and so on up to 9500, which makes ten abort rounds among the
        // actions.
        if (i % 1000 == 500)
        {
            host.Abort(new AbortBegin());
            host.Abort(new AbortDone());
        }
        // Keep a bounded number of actions in flight.
        if (executed % 500 == 0)
        {
            ASSERT_TRUE(host.requester->WaitForCount(static_cast<size_t>(executed)));
        }
    }
    ASSERT_TRUE(host.requester->WaitForCount(ACTIONS));
    for (size_t i = 0; i < std::size(classes); ++i)
    {
        SCOPED_TRACE(i);
        // Polled, since the last objects may be freed a little after the last action was recorded
        // as returned. The traced index tells which entry of classes failed.
        EXPECT_TRUE(WaitUntil([&] { return LiveCounting::Of(classes[i]) == before[i]; }));
    }
}
}  // namespace
