#pragma once

#include "ConcurrTrnspAct_Allocate.h"
#include "ConcurrTrnspAct_ControlFractionValve.h"
#include "ConcurrTrnspAct_MoveToPos.h"
#include "ConcurrTrnspAct_MoveToolNeedle.h"
#include "ConcurrTrnspAllocationGranted.h"
#include "ConcurrTrnspAsyncNotification.h"
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "DeviceConcurrentTransport.h"
#include "OSUtil.h"
#include "ObjectDefinitionFactory.h"
#include "OpSeqDeviceProcess.h"
#include "RunnableObject.h"
#include "SolenoidValveDeviceNotAborting.h"
#include "SigConsumer.h"
#include "TotabSignal.h"
#include "WaitUntil.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// What came back to a client of the concurrent transport.
struct ReturnedAction
{
    int32_t JobID = 0;
    int32_t reply = -1;
    int32_t errorEvent = 0;
    std::string ClientID;
    // Allocation results.
    int32_t requesterPID = -1;
    int32_t issuedHandle = 0;
    int32_t handleCount = 0;
    std::string holderClientID;
    // Needle results and the noteworthy results as result/event pairs.
    ZAxisNcbCmd needleResult;
    // A valve job's valve state, a move's target.
    bool valveCollectMode = false;
    std::string target;
    std::vector<std::pair<int32_t, int32_t>> traceEntries;
};
struct CommandReply
{
    int32_t ack = -1;
    int32_t reply = -1;
    std::vector<std::string> outputs;
};

// One argument of a command as the parser makes it: an integer, a fixed-point number or a text, given
// (an input) or to be answered (an output).
struct CommandArg
{
    int32_t type;
    bool output = true;
    double value = 0;
};
// A command with its arguments as the parser makes it, from a host (origin 0) or from a sequencer list.
TotabSignal* MakeCommand(int32_t token, const std::vector<CommandArg>& arguments, bool fromHost = true,
                         const char* instruction = "");

// A client process of the concurrent transport: it executes the actions and sends the commands handed to
// it, and keeps what comes back, the grants of the robot and the position notifications addressed to it
// as a receiver. Its handler runs on its own thread; any thread reads what it kept.
class ConcurrentTransportClient : public RunnableObject, public SigConsumer
{
public:
    explicit ConcurrentTransportClient(int32_t block);
    ~ConcurrentTransportClient() override;

    void sigHandler(SigBase* signal) override;
    bool consume(SigBase* signal) override;

    // Hands the action to the process, which executes it, and waits for it to come back.
    ReturnedAction Run(ConcurrentTransportAction* action);
    // Sends the command from the process to the device host and waits for the answer.
    CommandReply Command(TotabSignal* command);

    std::vector<ConcurrTrnspAllocationGranted> Grants();
    std::vector<std::string> Positions();

    int32_t pid;

private:
    std::mutex mutex;
    std::vector<ReturnedAction> returned;
    std::vector<CommandReply> replies;
    std::vector<ConcurrTrnspAllocationGranted> grants;
    std::vector<std::string> positions;
};

// The program's valve device, which switches nothing: it records every valve job (valve device, job,
// valve) and finishes it with the reply the test chose (0 unless told). Its jobs run on its own process;
// any thread reads and sets.
class RecordingValveDevice : public SolenoidValveDeviceNotAborting
{
public:
    RecordingValveDevice() : SolenoidValveDeviceNotAborting(2) {}
    // A job still on its way when the host goes (the valve closed by an abort) is not recorded into
    // members that are gone: the process ends first.
    ~RecordingValveDevice() override { stop(); }
    void doAction(uint32_t channel, bool abortRequested) override;

    struct Job
    {
        int32_t device;
        int32_t job;
        int32_t valve;
        bool operator==(const Job&) const = default;
    };
    std::vector<Job> Jobs();
    void Clear();
    void SetReply(int32_t value) { reply = value; }

private:
    std::mutex mutex;
    std::vector<Job> jobs;
    std::atomic<int32_t> reply{0};
};

// The concurrent transport and its allocation device hosted, as in the robot module, by a device process
// "PelkoRobot" in a block with an event controller, through the INIT phases. The devices are the
// program's single instances, so one host serves every test of the program; it is made on first use and
// ends with the tests.
class ConcurrentTransportHost
{
public:
    static ConcurrentTransportHost& instance();
    static void destroy();

    // Runs work on the devices' host thread and waits for it; a host that did not run it within the
    // call's bound fails the test, which must not go on with what the work did not fetch.
    static void OnDevice(const std::function<void(DeviceConcurrentTransport&)>& work);
    // The device's state as a test starts it: the robot free, no clients, receivers or command handles,
    // the position unknown, the needle's state cleared, the valve closed and no beam translation kept.
    static void ResetDevice();

    std::unique_ptr<CoreConfiguration> core;
    std::unique_ptr<ObjectDefinitionFactory> factory;
    std::unique_ptr<OpSeqDeviceProcess> process;
    std::unique_ptr<RecordingValveDevice> valves;
    ControllerBlock block;

private:
    ConcurrentTransportHost();
    ~ConcurrentTransportHost();
};

// The tests of the hosted devices: each starts and ends with the device reset.
class ConcurrentTransportTest : public ::testing::Test
{
protected:
    void SetUp() override { ConcurrentTransportHost::ResetDevice(); }
    void TearDown() override { ConcurrentTransportHost::ResetDevice(); }

    static std::vector<int32_t> Handles()
    {
        std::vector<int32_t> handles;
        ConcurrentTransportHost::OnDevice([&](DeviceConcurrentTransport& device) { handles = device.handles; });
        return handles;
    }

    ConcurrentTransportHost& host = ConcurrentTransportHost::instance();
};
