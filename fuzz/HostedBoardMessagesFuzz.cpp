// Reads arbitrary bytes as the slave messages that the main processes of hosted boards decode; the first
// byte chooses the board. 0: the cluster valve's main, the module's rotary valve's commands to the valve
// (each message a command, a length and that many data bytes). 1: the ready poll of the
// fraction box's and the interface box's mains, which take an answer of one data byte, after the slave's
// connection (each message a group, a command, a length and that many data bytes).
// Nothing may crash, panic or read outside the messages, and an answer never carries more data than a
// slave message holds.
#include "CanSlaveAppSig.h"
#include "DQNClusterValve.h"
#include "FPGASimulDriver.h"
#include "HostedSlaveReadyPoll.h"
#include "OSUtilBlock.h"
#include "support/BlockRunner.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr uint8_t READY_GROUP = 128;

// Calls take for each message of the bytes: its head of headSize bytes ends with the length.
template <class Take>
void EachMessage(const uint8_t* data, size_t size, size_t headSize, const Take& take)
{
    for (size_t at = 0; at + headSize <= size;)
    {
        const uint8_t* head = data + at;
        const size_t length = std::min<size_t>({head[headSize - 1], CanSlaveAppDataSig::MAX_DATA_LENGTH, size - at - headSize});
        take(head, std::vector<uint8_t>(head + headSize, head + headSize + length));
        at += headSize + length;
    }
}

CanSlaveAppDataSig* Message(uint8_t group, uint8_t command, const std::vector<uint8_t>& bytes)
{
    // The signal takes a buffer of its own.
    auto* copy = new uint8_t[bytes.size()];
    std::copy(bytes.begin(), bytes.end(), copy);
    return new CanSlaveAppDataSig(group, command, copy, static_cast<uint8_t>(bytes.size()));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const int32_t block = OSUtil::CreateBlock("HostedBoardFuzz", 0, "", true);
    static FPGASimulDriver* fpga = [] {
        auto* driver = new FPGASimulDriver();
        (void)driver->DriverInit();
        return driver;
    }();
    if (size == 0 || size > 4096)
        return 0;
    const uint8_t board = data[0] % 2;
    BlockRunner(
        [&] {
            if (board == 0)
            {
                DQNClusterValve valve(*fpga);
                EachMessage(data + 1, size - 1, 2, [&](const uint8_t* head, const std::vector<uint8_t>& bytes) {
                    const DQNClusterValve::Answer answer = valve.handleSlaveCommand(head[0], bytes);
                    if (answer.data.size() > CanSlaveAppDataSig::MAX_DATA_LENGTH)
                        std::abort();
                });
                return;
            }
            HostedSlaveReadyPoll poll(READY_GROUP, 0, "HostedBoardFuzz, invalid ready data!", [] {}, 1);
            SigBase* connection = new CanSlaveAppConSig();
            if (!poll.take(connection))
                std::abort();
            EachMessage(data + 1, size - 1, 3, [&](const uint8_t* head, const std::vector<uint8_t>& bytes) {
                SigBase* message = Message(head[0], head[1], bytes);
                if (!poll.take(message))
                    message->free();
            });
            poll.stop();
        },
        block);
    return 0;
}
