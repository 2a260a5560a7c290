#include "CuEventSignal.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "PopSignal.h"
#include "ParameterHandler.h"
#include "SignalHandle.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

namespace
{
TEST(ParameterHandlerTest, PushAndPopComeBackUnchangedAndOtherSignalsDoNot)
{
    ParameterHandler handler;
    handler.Start();
    EXPECT_EQ("ParameterHandler", OSUtil::GetProcessName(handler.GetPid()));

    OSUtil::Send(new PushSignal("MoccaHomeValues", 4094, "STPT 1.00"), handler.GetPid());
    SignalHandle<PushSignal> push = ReceiveSignal<PushSignal>(WAIT_UNTIL_BOUND_MS);
    ASSERT_NE(nullptr, push);
    EXPECT_EQ("MoccaHomeValues", push->getSource());
    EXPECT_EQ(4094, push->getStamp());
    EXPECT_EQ("STPT 1.00", push->getList());

    // Handled in order: what comes back first after the other signal is the pop.
    OSUtil::Send(new CuEventSignal(3), handler.GetPid());
    OSUtil::Send(new PopSignal("MoccaHomeValues", 4094, ""), handler.GetPid());
    SigBase* next = OSUtil::Receive(nullptr, WAIT_UNTIL_BOUND_MS);
    ASSERT_NE(nullptr, next);
    EXPECT_NE(nullptr, signalCast<PopSignal>(next));
    next->free();
    EXPECT_TRUE(OSUtil::KillProcess(handler.GetPid(), OSUtil::WAIT_INFINITE));
}
}  // namespace
