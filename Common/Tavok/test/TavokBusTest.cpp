// The command handler, the dispatcher and the bus transport together, on a fake bus process: modules
// that join and leave the bus reach the handler's module list.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "CanToTavok.h"
#include "CommandHandler.h"
#include "CommandHandlerFixture.h"
#include "Dispatcher.h"
#include "ManualTimers.h"
#include "StatusLines.h"
#include "VeltoToTavokRegSig.h"
#include "VeltoToTavokSig.h"

namespace
{
using StatusLine = std::pair<std::string, std::string>;

// Three real objects, each in a process of its own, with a collector as the bus. A notice goes
// from the bus through the transport and the dispatcher to the handler; the handler's question
// comes back as a transfer, and its findings appear as status lines.
struct TavokBusTest : testing::Test
{
    TavokBusTest()
    {
        CommandHandler::setStatusCallback(&RecordStatus);
        // The recorded lines are global, so those left by an earlier test are thrown away first.
        TakeStatus();
        // The three processes were created without being started, so all pids and settings are in
        // place before any of them runs.
        handler.setDispatcher(dispatcherProcess.pid);
        handler.setTransports(transportProcess.pid, -1, -1, -1, -1);
        dispatcher.setHandler(handlerProcess.pid);
        transport.setChannel(VeltoToTavokRegSig::CHANNEL_MODULES);
        transport.setSource(CommandHandler::SOURCE_CAN);
        transport.setDispatcher(dispatcherProcess.pid);
        OSUtil::StartProcess(dispatcherProcess.pid);
        OSUtil::StartProcess(handlerProcess.pid);
        OSUtil::StartProcess(transportProcess.pid);
        // The transport announces itself to the bus when it starts. The signal is kept because
        // notices and incoming data are both made through it.
        registration = bus.TakeOne<VeltoToTavokRegSig>();
    }
    // The callback is global too and must not stay installed for tests that do not expect it.
    ~TavokBusTest() override { CommandHandler::setStatusCallback(nullptr); }

    // The next transfer that the transport gave the bus: its destination and bytes; the bus sends it.
    std::pair<uint32_t, Bytes> Transfer()
    {
        // If no transfer arrives, the empty pair returned below makes the caller's comparison
        // fail.
        SignalHandle<VeltoToTavokSig> transfer = bus.TakeOne<VeltoToTavokSig>();
        if (!transfer)
            return {};
        Bytes bytes(transfer->length);
        transfer->CopyOutboundData(bytes.data());
        // Bytes and destination are read before the signal is given back, since after release it
        // no longer belongs to this function.
        const uint32_t destination = transfer->destination;
        transfer.release()->ReturnToClient();
        return {destination, bytes};
    }
    void Arrive(uint8_t node, const Bytes& bytes)
    {
        VeltoClientDataSig* transfer = registration->CreateDataSig();
        transfer->node = node;
        // The length goes in before the data, as CopyInboundData gets only a pointer and no size.
        transfer->length = static_cast<uint16_t>(bytes.size());
        transfer->CopyInboundData(bytes.data());
        transfer->ReturnToClient();
    }
    std::vector<StatusLine> WaitForStatus(size_t count)
    {
        std::vector<StatusLine> lines;
        EXPECT_TRUE(WaitUntil([&] {
            // Each poll empties the global list, so the lines are gathered across polls. More than
            // count may come back, and the caller's comparison then shows the extra ones.
            for (StatusLine& line : TakeStatus())
                lines.push_back(std::move(line));
            return lines.size() >= count;
        }));
        return lines;
    }

    // Each process is declared after the object it runs, so it ends before that object is
    // destroyed.
    ManualTimers timers;
    SignalCollector bus;
    ScopedProcess busProcess{bus, "VeltoNmtProcess"};
    CommandHandler handler;
    Dispatcher dispatcher;
    CanToTavok transport;
    ScopedProcess handlerProcess{handler, "TavokHandler", 0, false};
    ScopedProcess dispatcherProcess{dispatcher, "TavokDispatcher", 0, false};
    ScopedProcess transportProcess{transport, "CanConnection", 0, false};
    SignalHandle<VeltoToTavokRegSig> registration;
};

TEST_F(TavokBusTest, AModuleThatJoinsIsAskedAndListedAndLeavesAgain)
{
    ASSERT_TRUE(registration);
    registration->NetworkNotice(2, 6, 0x0002, "G1", "S6", 0);
    // A frame of 7 bytes to node 6: the four-byte head with socket 0xFFFD, then three data bytes.
    EXPECT_EQ((std::pair<uint32_t, Bytes>{6, {0x00, 0x07, 0xFF, 0xFD, 0x01, 0xFF, 0xFF}}), Transfer());
    // The module's answer: 0x0D is 13, four head bytes and nine of data. The two names end in a
    // zero byte each and return in the status line.
    Arrive(6, {0x00, 0x0D, 0xFF, 0xFE, 0x01, 'G', '1', 0, 'S', '6', 0, 0xFF, 0xFF});
    EXPECT_EQ((std::vector<StatusLine>{{"COM1", "new module G1:S6, node 6"}}), WaitForStatus(1));
    // The processes run on their own, so the timer may come a little after the status line and has
    // to be waited for.
    ASSERT_TRUE(WaitUntil([&] { return timers.Timers().size() == 1; }));

    registration->NetworkNotice(3, 6, 0x0002, "G1", "S6", 0);
    EXPECT_EQ((std::vector<StatusLine>{{"COM1", "removed module G1:S6, node 6"}}), WaitForStatus(1));
    // Leaving stops the first timer and starts a second one.
    ASSERT_TRUE(WaitUntil([&] { return timers.Timers().size() == 2 && timers.Timers()[0].killed; }));
}
} // namespace
