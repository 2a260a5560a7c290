// Reads arbitrary bytes as the slave messages that the processes of hosted boards' cores decode; the
// first byte chooses the receiver, and the rest is its messages, each a group, a command, a length and
// that many data bytes. 0: the cluster valve's main, the module's rotary valve's commands to the valve
// (the group unused). 1: the ready poll of the fraction box's and the interface box's mains, which
// take an answer of one data byte, after the slave's connection. 2 to 5: the column thermostat's
// temperature process, its fan process and its left Peltier stage, and the active splitter's valve.
// Nothing may crash, panic or read outside the messages, and an answer never carries more data than a
// slave message holds.
#include "ActiveSplitterValve.h"
#include "CanSlaveAppSig.h"
#include "DQNClusterValve.h"
#include "FPGASimulDriver.h"
#include "FennoDefinitions.h"
#include "FennoFan.h"
#include "FennoPeltier.h"
#include "FennoTemp.h"
#include "HostedSlaveReadyPoll.h"
#include "OSUtilProcessInfo.h"
#include "RegisterListing.h"
#include "OSUtilReceive.h"
#include "OSUtilSignal.h"
#include "TotabSignal.h"
#include "support/FuzzProcess.h"
#include "support/FuzzRoot.h"
#include "support/NVRAMFuzzCore.h"
#include "support/Check.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
constexpr uint8_t READY_GROUP = 128;
constexpr size_t HEAD_SIZE = 3;

// The board processes of the core, and a stand-in for every process they send to that the core lacks.
// The cluster valve's register is plain memory: its simulation's timer is not started.
struct Boards
{
    FuzzProcess sink;
    FPGASimulDriver fpga;
    AppProcess* processes[4] = {};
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

void ToProcess(int32_t pid, const uint8_t* data, size_t size)
{
    EachMessage(data, size, [&](uint8_t group, uint8_t command, const std::vector<uint8_t>& bytes) {
        OSUtil::Send(Message(group, command, bytes), pid);
    });
    // A command answered by the process: it has handled the messages sent before.
    SigBase* query = new TotabSignal(0);
    Check(OSUtil::SendSynchronousSignal(query, pid, nullptr, -1) == OSUtil::SYNC_RETURNED);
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
        for (const char* name : {"CanSlaveProxy", "FennoPower", "FennoPeltierRight", "FennoColumn", "RunTimer",
                                 "EventController"})
            init.setPid(name, gBoards->sink.pid);
        // The stand-in takes the block's list declarations too.
        ListCuBlockMap::insert(gBoards->sink.pid);
        FennoDefinitions::setModel(false);
        gBoards->processes[0] = new FennoTemp();
        gBoards->processes[1] = new FennoFan();
        gBoards->processes[2] = new FennoPeltier(FennoPeltier::Side::LEFT);
        gBoards->processes[3] = new ActiveSplitterValve();
        for (AppProcess* process : gBoards->processes)
            process->Start();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const uint8_t receiver = data[0] % 6;
    gCore->Run([&] {
        if (receiver == 0)
            ToClusterValve(data + 1, size - 1);
        else if (receiver == 1)
            ToReadyPoll(data + 1, size - 1);
        else
            ToProcess(gBoards->processes[receiver - 2]->GetPid(), data + 1, size - 1);
    });
    return 0;
}
