#include "CanSlaveTestProc.h"

#include "Assertion.h"
#include "CanSlaveAppSig.h"
#include "OSUtil.h"
#include "OSUtilClock.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SignalHandle.h"
#include "StringTokenizer.h"
#include "TimeOverSignal.h"
#include "Trace.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceScope.h"

#include <cstring>
#include <memory>
#include <mutex>

namespace
{
TraceScope testProcScope("VeltoSlaveTestProc");

const char* const TEST_TEXT = "0123456789ABCDEFGHIJKLMNOPQRST";
const char* const PROXY_NAME = "CanSlaveProxy";
const char* const HUNT_FAILED = "Init: hunting CanSlaveProxy failed";
constexpr uint8_t TEST_TEXT_LENGTH = 30;

// The length of the next test message, for the whole program: 0, 1, ..., 30, 0, ...
uint8_t nextLength = 0;

// The program's test client; it stays until the program ends (its process may end before).
struct TestClient
{
    std::mutex lock;
    CanSlaveTestProc* client = nullptr;
};

TestClient& testClient()
{
    static TestClient holder;
    return holder;
}

// A second client while one runs would register group 66 twice, and one without a proxy to talk to
// could not start: both refused.
int StartTestProc(StringTokenizer&)
{
    TestClient& holder = testClient();
    std::lock_guard<std::mutex> guard(holder.lock);
    if (holder.client != nullptr && OSUtil::GetProcessKind(holder.client->GetPid()) != OSUtil::ProcessKind::UNKNOWN)
        return TraceFunction::PARAMETER_ERROR;
    int32_t proxy = -1;
    if (!OSUtil::Hunt(PROXY_NAME, 0, &proxy, nullptr))
    {
        TRACE_FORCE_STREAM(HUNT_FAILED);
        return TraceFunction::PARAMETER_ERROR;
    }
    delete holder.client;
    holder.client = new CanSlaveTestProc();
    holder.client->Start();
    return TraceFunction::SUCCESS;
}

TraceFunction startTestProcFunction(&StartTestProc, "CanSlaveProxyStartTestProc()");
}  // namespace

CanSlaveTestProc::CanSlaveTestProc() : AppProcess("CanSlaveTestProc", 25, 8000, 1) {}

CanSlaveTestProc::~CanSlaveTestProc()
{
    (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE);
}

void CanSlaveTestProc::onThreadStart()
{
    AppProcess::onThreadStart();
    // The shell started it only once the proxy was found: a proxy gone since is the program's fault.
    if (!OSUtil::Hunt(PROXY_NAME, 0, &proxyPid, nullptr))
    {
        proxyPid = -1;
        PANIC(HUNT_FAILED);
    }
    OSUtil::SetTimeBase(static_cast<int32_t>(TICK_MS));
    timer = OSUtil::SetTimer(TICK_MS, 0, -1, nullptr);
    if (proxyPid != -1)
        OSUtil::Send(new CanSlaveAppRegSig(GetPid(), GROUP), proxyPid);
}

void CanSlaveTestProc::onThreadEnd()
{
    OSUtil::KillTimer(timer);
    timer = nullptr;
    AppProcess::onThreadEnd();
}

void CanSlaveTestProc::sigHandler(SigBase* signal)
{
    if (signalCast<CanSlaveAppConSig>(signal) != nullptr)
    {
        signal->free();
        connected = true;
    }
    else if (signalCast<TimeOverSignal>(signal) != nullptr)
    {
        signal->free();
        onTick();
    }
    else if (auto* message = signalCast<CanSlaveAppDataSig>(signal))
        traceMessage(message);
    else
        handleSystemSignal(signal);
}

void CanSlaveTestProc::onTick()
{
    if (!connected)
        return;
    uint8_t* data = nullptr;
    if (nextLength != 0)
    {
        data = new uint8_t[nextLength];
        std::memcpy(data, TEST_TEXT, nextLength);
    }
    auto* message = new CanSlaveAppDataSig(GROUP, COMMAND, data, nextLength);
    nextLength = nextLength == TEST_TEXT_LENGTH ? 0 : static_cast<uint8_t>(nextLength + 1);
    if (CanSlaveAppDataSig* reply = CanSlaveAppDataSig::sendAndWaitReply(message, proxyPid, REPLY_WAIT_MS))
        traceMessage(reply);
}

void CanSlaveTestProc::traceMessage(CanSlaveAppDataSig* message)
{
    SignalHandle<CanSlaveAppDataSig> held(message);
    TRACE_STREAM(testProcScope, 1,
                 "SlaveTestProc: got data sig, group " << static_cast<char>(message->getGroup()) << ", cmd "
                                                       << static_cast<char>(message->getCommand()));
    const uint8_t length = message->getDataLength();
    const std::unique_ptr<uint8_t[]> data(message->takeData());
    TRACE_STREAM(testProcScope, 1, "SlaveTestProc: data buffer, len " << static_cast<int>(length));
}
