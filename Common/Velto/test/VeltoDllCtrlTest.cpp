// The library transport as the library's host sees it: the test is the host, calling the exported
// functions and taking the firmware's messages in its callback.
#include "VeltoDllCtrl.h"
#include "CanTraceCommandSig.h"
#include "CanTraceProcess.h"
#include "CanTraceSig.h"
#include "VeltoIf.h"
#include "VeltoLibraryExports.h"
#include "VeltoMessageText.h"

#include "BusTestSupport.h"
#include "PanicRecorder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

namespace
{
std::atomic<int> callbackAnswer{1};
std::atomic<unsigned> lastDescriptor{0};
std::atomic<unsigned> lastByte7{0};

int HostReceive(unsigned short descriptor, unsigned char, unsigned char, unsigned char, unsigned char, unsigned char,
                unsigned char, unsigned char, unsigned char d7)
{
    lastDescriptor = descriptor;
    lastByte7 = d7;
    return callbackAnswer;
}

// A bus interface on the library controller.
struct LibraryBus : ControllerBus
{
    LibraryBus() : ControllerBus(new VeltoDllCtrl, 4, "DllReceiver", "DllSender", true) {}
};
} // namespace

TEST(VeltoDllCtrl, TheHostsMessagesArriveWithTheirDescriptorBytesExchanged)
{
    // Before the bus exists a message is dropped.
    VeltoSendMessage(0x2800, 0, 0, 0, 0, 0, 0, 0, 0);
    LibraryBus library;
    EXPECT_EQ(VeltoIf::STATE_ONLINE, library.bus.GetState());
    // 0x2800 stands for 0x0028: network management code 1, for every node.
    VeltoSendMessage(0x2800, 0, 0, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return library.received.load() == 1; }));
    EXPECT_EQ(0x0028, library.lastDescriptor.load());
    // A directed message for a node that is not here is refused by the node filter.
    VeltoMessage toNode7;
    VeltoMsgBuild(toNode7, 9, true, 3, 7);
    VeltoMsgSetHeader(toNode7, VELTO_S_TO_ONE, 7);
    const unsigned short hostDescriptor = static_cast<unsigned short>(toNode7.descriptor << 8 | toNode7.descriptor >> 8);
    VeltoSendMessage(hostDescriptor, toNode7.data[0], 0, 0, 0, 0, 0, 0, 0);
    library.bus.SetLocalNode(7);
    VeltoSendMessage(hostDescriptor, toNode7.data[0], 0, 0, 0, 0, 0, 0, 0);
    ASSERT_TRUE(WaitUntil([&] { return library.received.load() == 2; }));
    EXPECT_EQ(toNode7.descriptor, library.lastDescriptor.load());
}

TEST(VeltoDllCtrl, TheFirmwaresMessagesReachTheHostsCallbackWhichDecidesTheOutcome)
{
    LibraryBus library;
    VeltoMessage message;
    message.descriptor = 0x1234;
    message.data[7] = 0xFE;
    // Without callback, and from another process than the transmit process, nothing goes.
    VeltoSetReceiveMessageFuncPtr(nullptr);
    EXPECT_EQ(0, library.SendOnTransmitProcess(message));
    VeltoSetReceiveMessageFuncPtr(&HostReceive);
    EXPECT_FALSE(library.bus.GetController()->Send(message));
    const int answers[] = {1, 7, 0, -1};
    const int outcomes[] = {1, 1, 0, 0};
    for (int i = 0; i < 4; ++i)
    {
        callbackAnswer = answers[i];
        EXPECT_EQ(outcomes[i], library.SendOnTransmitProcess(message)) << answers[i];
    }
    EXPECT_EQ(0x3412u, lastDescriptor.load());
    EXPECT_EQ(0xFEu, lastByte7.load());
    VeltoSetReceiveMessageFuncPtr(nullptr);
}

TEST(VeltoDllCtrl, TheTextOfAMessageIsANewStringThatTheHostFrees)
{
    wchar_t* text = VeltoMessageToString(0x2800, 0x12, 0x34, 0x56, 0x78, 0xC1, 0, 0, 0);
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(std::wstring(L"NMT   *  *  NNR  12345678  00C1 "), std::wstring(text));
    VeltoFreeString(text);
}

// A host that sends more than the ring holds is the outside's doing: the message that finds the ring
// full is dropped, and the program goes on.
TEST(VeltoDllCtrl, AFullRingDropsTheNewMessageWithoutAPanic)
{
    PanicRecorder panics;
    VeltoIf bus(new VeltoDllCtrl, 2);
    bus.Init(-1, -1, -1);
    for (int sent = 0; sent < 3; ++sent)
        VeltoSendMessage(0x2800, 0, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(panics.Texts().empty());
}

TEST(VeltoDllCtrl, WhileTheBusTraceIsOnBothDirectionsAreTracedAsDll)
{
    // The trace without its process: its lines go to a collector instead.
    CollectorProcess linesOwner;
    BusProcess lines(linesOwner, "DllTraceLines");
    CanTraceProcess trace;
    trace.SetPid(lines.pid);
    trace.Filter().OpenAll();
    trace.sigHandler(new CanTraceCommandSig(CanTraceCommandSig::ON));
    LibraryBus library;
    VeltoSetReceiveMessageFuncPtr(&HostReceive);
    callbackAnswer = 1;
    VeltoSendMessage(0x2800, 0, 0, 0, 0, 0, 0, 0, 0);
    VeltoMessage message;
    VeltoMsgBuild(message, 0, false, VELTO_NMT_NNR, VELTO_NO_DESTINATION);
    EXPECT_EQ(1, library.SendOnTransmitProcess(message));
    ASSERT_TRUE(linesOwner.WaitForCount(2));
    const std::string text = VeltoMessageText(message);
    for (size_t i = 0; i < 2; ++i)
    {
        ASSERT_NE(nullptr, linesOwner.At<CanTraceSig>(i));
        const std::string line = linesOwner.At<CanTraceSig>(i)->Line();
        EXPECT_EQ((i == 0 ? " DLL Rx " : " DLL Tx ") + text, line.substr(line.find(' '))) << line;
    }
    VeltoSetReceiveMessageFuncPtr(nullptr);
}
