#include <algorithm>

#include "CmdLineParams.h"
#include "CommandHandlerFixture.h"
#include "OSUtilBlock.h"
#include "OSUtilHunt.h"
#include "ShellSig.h"
#include "TavokStack.h"
#include "TraceForced.h"
#include "VeltoToTavokRegSig.h"

namespace
{
// Plays a program start with the given command line; the command line is put back at the end.
struct TavokStackTest : testing::Test
{
    TavokStackTest() : previous(GetCmdLineParams()) { TavokStack::markProgramStart(); }
    ~TavokStackTest() override { SetCmdLineParams(previous.c_str()); }

    std::string previous;
};

TEST_F(TavokStackTest, OnlyTheFirstStackWithoutNocapHasControllerTransports)
{
    const struct
    {
        const char* commandLine;
        bool withoutNocap;
    } cases[] = {{"PelkoHost /AUTOSTART", true}, {"PelkoHost /nocap", false}, {"PelkoHost /NoCap /AUTOSTART", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.commandLine);
        SetCmdLineParams(c.commandLine);
        TavokStack::markProgramStart();
        TavokStack first;
        TavokStack second;
        EXPECT_TRUE(first.isFirstStack());
        EXPECT_EQ(c.withoutNocap, first.isWithoutNocap());
        EXPECT_EQ(c.withoutNocap, first.isWithSerial());
        EXPECT_FALSE(second.isFirstStack());
        EXPECT_FALSE(second.isWithSerial());
    }
}

std::mutex forcedLock;
std::vector<std::string> forcedLines;

void RecordForced(const char*, int, const std::string& text)
{
    std::lock_guard<std::mutex> guard(forcedLock);
    forcedLines.push_back(text);
}

TEST_F(TavokStackTest, StartsAndStopsTheHandlerAndTheDispatcher)
{
    SetCmdLineParams("PelkoHost /NOCAP");
    {
        TavokStack stack;
        EXPECT_EQ(-1, stack.dispatcherPid());
        stack.startProcesses(-1);
        stack.activate();
        int32_t found = -1;
        EXPECT_TRUE(OSUtil::Hunt("TavokDispatcher", 0, &found, nullptr));
        EXPECT_EQ(stack.dispatcherPid(), found);
        EXPECT_TRUE(OSUtil::Hunt("TavokHandler", 0, &found, nullptr));
        EXPECT_EQ(stack.handlerPid(), found);

        // Both processes run: each answers its shell list.
        SetTraceForcedReceiver(&RecordForced);
        EXPECT_EQ(0, CallShellFunction("TavokSockets()"));
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(forcedLock);
            return !forcedLines.empty();
        }));
        EXPECT_EQ(0, CallShellFunction("TavokIds()"));
        EXPECT_TRUE(WaitUntil([&] {
            std::lock_guard<std::mutex> guard(forcedLock);
            return forcedLines.size() >= 2;
        }));
        SetTraceForcedReceiver(nullptr);
    }
    int32_t found = -1;
    EXPECT_FALSE(OSUtil::Hunt("TavokDispatcher", 0, &found, nullptr));
    EXPECT_FALSE(OSUtil::Hunt("TavokHandler", 0, &found, nullptr));
    std::lock_guard<std::mutex> guard(forcedLock);
    EXPECT_EQ((std::vector<std::string>{"\n\n----- LIST OF SOCKETS -----\n\n",
                                        "\n\n----- LIST OF IDS -----\n\n0 local id(s) used\n0 remote id(s) used\n"}),
              forcedLines);
    forcedLines.clear();
}
} // namespace

namespace
{
struct Registration
{
    std::string transport;
    uint32_t channel;
    int32_t dispatcher;
    uint8_t source;
    bool operator==(const Registration&) const = default;
};
} // namespace

TEST_F(TavokStackTest, InACoreWithABusNodeTheBusTransportsRegisterTheirChannels)
{
    SetCmdLineParams("PelkoHost /NOCAP");
    int32_t found = -1;
    {
        SignalCollector bus;
        ScopedProcess busProcess{bus, "VeltoNmtProcess"};
        TavokStack stack;
        stack.startProcesses(-1);
        ASSERT_TRUE(bus.WaitForCount(2));
        int32_t modules = -1;
        int32_t controllers = -1;
        ASSERT_TRUE(OSUtil::Hunt("CanConnection", 0, &modules, nullptr));
        ASSERT_TRUE(OSUtil::Hunt("DavConnection", 0, &controllers, nullptr));
        std::vector<Registration> registrations;
        for (SignalHandle<>& signal : bus.Take())
        {
            const auto* registration = signalCast<VeltoToTavokRegSig>(signal.get());
            ASSERT_NE(nullptr, registration);
            registrations.push_back({registration->clientPid == modules       ? "CanConnection"
                                     : registration->clientPid == controllers ? "DavConnection"
                                                                              : "other",
                                     registration->channel, registration->getDispatcherPid(),
                                     registration->getSource()});
        }
        // Both start at once: in any order.
        std::sort(registrations.begin(), registrations.end(),
                  [](const Registration& a, const Registration& b) { return a.transport < b.transport; });
        EXPECT_EQ((std::vector<Registration>{{"CanConnection", 9, stack.dispatcherPid(), 0},
                                             {"DavConnection", 3, stack.dispatcherPid(), 3}}),
                  registrations);
    }
    EXPECT_FALSE(OSUtil::Hunt("CanConnection", 0, &found, nullptr));
    EXPECT_FALSE(OSUtil::Hunt("DavConnection", 0, &found, nullptr));
}

TEST_F(TavokStackTest, ABusNodeOfAnotherCoreGivesTheStackNoBusTransports)
{
    SetCmdLineParams("PelkoHost /NOCAP");
    const int32_t otherCore = OSUtil::CreateBlock("TavokStackOtherCore", 0, "", true);
    {
        SignalCollector bus;
        ScopedProcess busProcess{bus, "VeltoNmtProcess", otherCore};
        TavokStack stack;
        stack.startProcesses(-1);
        int32_t found = -1;
        EXPECT_FALSE(OSUtil::Hunt("CanConnection", 0, &found, nullptr));
        EXPECT_FALSE(OSUtil::Hunt("DavConnection", 0, &found, nullptr));
        EXPECT_EQ(0u, bus.Count());
    }
    OSUtil::KillBlock(otherCore);
}
