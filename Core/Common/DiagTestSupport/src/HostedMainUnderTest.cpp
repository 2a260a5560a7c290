#include "HostedMainUnderTest.h"

#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "TimeOverSignal.h"

#include <gtest/gtest.h>

#include <utility>

HostedMainUnderTest::HostedMainUnderTest(const char* coreName, std::function<bool(SigBase*)> handle)
    : core(coreName), handle(std::move(handle)), process(owner, "HostedMainUnderTest", core.block, false)
{
    owner.onSignal = [this](SigBase* signal) {
        if (this->handle(signal))
            return;
        ++others;
        signal->free();
    };
    OSUtil::StartProcess(process.pid);
}

void HostedMainUnderTest::Send(SigBase* signal)
{
    OSUtil::Send(signal, process.pid);
    ASSERT_TRUE(owner.WaitForCount(++sent));
}

void HostedMainUnderTest::Expire(uint32_t cookie, uint32_t periodMs)
{
    Send(new TimeOverSignal(cookie, timers.Last(), periodMs, 0));
}
