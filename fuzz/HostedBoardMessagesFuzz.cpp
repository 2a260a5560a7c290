// Reads arbitrary bytes as the slave messages that the processes of hosted boards' cores decode; the
// first byte chooses the receiver, and the rest is its messages, each a group, a command, a length and
// that many data bytes. 0: the cluster valve's main, the module's rotary valve's commands to the valve
// (the group unused). 1: the ready poll of the fraction box's and the interface box's mains, which
// take an answer of one data byte, after the slave's connection. The others go to a process each: the
// column thermostat's temperature process, its fan process, its left Peltier stage, its main (the door
// message) and its column valve (the rotary valve process that also drives the universal valve), the
// active splitter's valve, the interface box's analog input, fan and analog-out client, the solvent
// cube's selection valve and purge pump, the fraction box's valve and its delay sensor.
// Nothing may crash, panic or read outside the messages, and an answer never carries more data than a
// slave message holds.
#include "ActiveSplitterValve.h"
#include "CanSlaveAppSig.h"
#include "CanSlaveSimulator.h"
#include "DQNClusterValve.h"
#include "DelaySensor.h"
#include "FPGASimulDriver.h"
#include "FanHandler.h"
#include "FennoMain.h"
#include "FractionBoxMain.h"
#include "FractionBoxValve.h"
#include "HostedSlaveReadyPoll.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "PurgePump.h"
#include "Rational.h"
#include "RFTagHandler.h"
#include "RegisterListing.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "RemoteAnalogOut.h"
#include "RemoteAnalogOutClient.h"
#include "TorvilanSSV.h"
#include "TotabSignal.h"
#include "YevAnalogIn.h"
#include "YevFan.h"
#include "support/FuzzProcess.h"
#include "support/FuzzRoot.h"
#include "support/TagHandlerStandIn.h"
#include "support/NVRAMFuzzCore.h"
#include "support/Check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace
{
constexpr uint8_t READY_GROUP = 128;
constexpr size_t HEAD_SIZE = 3;

// The processes of the thermostat's main that take messages, found by their names.
const char* const FENNO_RECEIVERS[] = {"FennoTemp", "FennoFan", "FennoPeltierLeft", "FennoMain", "RotaryValve"};

// A process that takes slave messages, and a command of its own that it answers: once it has, it has
// handled the messages sent before. Token 0 belongs to no table: a process that answers every token
// takes it.
struct Receiver
{
    int32_t pid;
    int32_t query = 0;
};

// The queries of the processes that take only their own commands.
constexpr int32_t SSV_ACTUAL_A = 22704;      // "ACT:SSVA?"
constexpr int32_t PURGE_PUMP_LOCKER = 22803;  // "ACT:PPMP:LCKR?"

// The board processes of the core, and a stand-in for every process they send to that the core lacks.
// The cluster valve's register is plain memory: its simulation's timer is not started.
struct Boards
{
    FuzzProcess sink;
    FPGASimulDriver fpga;
    std::unique_ptr<TagHandlerStandIn> tags;
    std::vector<AppProcess*> processes;
    std::vector<Receiver> receivers;
};
Boards* gBoards = nullptr;
const NVRAMFuzzCore* gCore = nullptr;

// Calls take for each message of the bytes: group, command, length (cut to what the bytes hold and a
// message carries), data.
template <class Take>
void EachMessage(const uint8_t* data, size_t size, const Take& take)
{
    for (size_t at = 0; at + HEAD_SIZE <= size;)
    {
        const uint8_t* head = data + at;
        const size_t length = std::min<size_t>({head[2], CanSlaveAppDataSig::MAX_DATA_LENGTH, size - at - HEAD_SIZE});
        take(head[0], head[1], std::vector<uint8_t>(head + HEAD_SIZE, head + HEAD_SIZE + length));
        at += HEAD_SIZE + length;
    }
}

CanSlaveAppDataSig* Message(uint8_t group, uint8_t command, const std::vector<uint8_t>& bytes)
{
    // The signal takes a buffer of its own.
    auto* copy = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    return new CanSlaveAppDataSig(group, command, copy, static_cast<uint8_t>(bytes.size()));
}

// Keeps the process to the end of the run; answers its pid.
int32_t Kept(AppProcess* process)
{
    gBoards->processes.push_back(process);
    return process->GetPid();
}

// Starts the process and keeps it.
int32_t Started(AppProcess* process)
{
    process->Start();
    return Kept(process);
}

void ToClusterValve(const uint8_t* data, size_t size)
{
    DQNClusterValve valve(gBoards->fpga);
    EachMessage(data, size, [&](uint8_t, uint8_t command, const std::vector<uint8_t>& bytes) {
        const DQNClusterValve::Answer answer = valve.handleSlaveCommand(command, bytes);
        Check(answer.data.size() <= CanSlaveAppDataSig::MAX_DATA_LENGTH);
    });
}

void ToReadyPoll(const uint8_t* data, size_t size)
{
    HostedSlaveReadyPoll poll(READY_GROUP, 0, "HostedBoardFuzz, invalid ready data!", [] {}, 1);
    Check(poll.take(new CanSlaveAppConSig()));
    EachMessage(data, size, [&](uint8_t group, uint8_t command, const std::vector<uint8_t>& bytes) {
        SigBase* message = Message(group, command, bytes);
        if (!poll.take(message))
            message->free();
    });
    poll.stop();
}

void ToProcess(const Receiver& receiver, const uint8_t* data, size_t size)
{
    EachMessage(data, size, [&](uint8_t group, uint8_t command, const std::vector<uint8_t>& bytes) {
        OSUtil::Send(Message(group, command, bytes), receiver.pid);
    });
    SigBase* query = new TotabSignal(receiver.query);
    Check(OSUtil::SendSynchronousSignal(query, receiver.pid, nullptr, -1) == OSUtil::SYNC_RETURNED);
    query->free();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    (void)MakeFuzzRoot("HostedBoardMessagesFuzz");
    // Kept to the end of the run: its processes never stop. A hosted core with the board processes,
    // started through the INIT phases as their core factories start them; the temperature process's
    // calibration reads wait for the slave's answers, which the stand-in never gives, before the fuzzing
    // starts.
    gCore = new NVRAMFuzzCore("HostedBoardFuzz", 6, [](InitSignal& init) {
        gBoards = new Boards();
        gBoards->sink.Start("FuzzSink", OSUtil::GetCurrentBlock());
        for (const char* name : {"CanSlaveProxy", "RunTimer", "EventController", "Parser", "TimeTable", "Remote",
                                 "RawDataManagerProcess", "RawDataTimerProcess", "TorvilanMain",
                                 "TorvilanRemoteService", "RemotePeakDetectorProcess", "RemoteClientAdminProcess",
                                 "FractionCollectionProcess"})
            init.setPid(name, gBoards->sink.pid);
        // The stand-in takes the block's list declarations too.
        ListCuBlockMap::insert(gBoards->sink.pid);
        // The RF tag layer takes the thermostat's column and valve tags; it announces them to the stand-in
        // of the tag handler, which activates the antennas and reads no fields.
        gBoards->tags = std::make_unique<TagHandlerStandIn>(OSUtil::GetCurrentBlock());
        init.setPid("TagHandler", gBoards->tags->pid);
        RFTagHandler::Create()->Start();
        // The interface box's fan goes to the core's fan handler.
        FanHandler::create();
        // The mains hand their board simulations to the core's simulator.
        (void)Started(new CanSlaveSimulator("P5111K", "FUZZ000001"));
        // The interface box's analog input hands its values to the core's analog output.
        (void)Started(new RemoteAnalogOut(Rational(1, 100)));
        // The thermostat's main makes and starts its own processes.
        (void)Started(new FennoMain("P5111K"));
        auto* delaySensor = new DelaySensor(FractionBoxMain::DELAY_SENSOR_GROUP, 10, 8);
        delaySensor->configure(0, 1, Rational(1, 50), true);
        const Receiver made[] = {{Started(new ActiveSplitterValve())},
                                 {Started(new YevAnalogIn())},
                                 {Kept(new YevFan())},  // it starts itself
                                 {Started(new RemoteAnalogOutClient())},
                                 {Started(new TorvilanSSV()), SSV_ACTUAL_A},
                                 {Started(new PurgePump()), PURGE_PUMP_LOCKER},
                                 {Started(new FractionBoxValve())},
                                 {Started(delaySensor)}};
        gBoards->receivers.assign(std::begin(made), std::end(made));
    });
    gCore->Run([] {
        for (const char* name : FENNO_RECEIVERS)
        {
            int32_t pid = -1;
            Check(OSUtil::Hunt(name, 0, &pid, nullptr));
            gBoards->receivers.push_back({pid});
        }
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const size_t receiver = data[0] % (gBoards->receivers.size() + 2);
    gCore->Run([&] {
        if (receiver == 0)
            ToClusterValve(data + 1, size - 1);
        else if (receiver == 1)
            ToReadyPoll(data + 1, size - 1);
        else
            ToProcess(gBoards->receivers[receiver - 2], data + 1, size - 1);
    });
    return 0;
}
