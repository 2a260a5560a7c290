#include "CuTestSupport.h"
#include "FiCu.h"
#include "FiCuProcess.h"
#include "FileSystemTestRoot.h"
#include "FileTransfer.h"
#include "GPInfoSignal.h"
#include "SWWatchdogLink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
class FiCuTest : public CuUnitTest
{
protected:
    static constexpr uint32_t SOCKET = 0x00090001;

    FiCuTest()
    {
        StartBlock(
            [&] {
                fiProcess = std::make_unique<FiCuProcess>();
                fiProcess->Start();
            },
            1);
    }
    ~FiCuTest() override { fiProcess.reset(); }

    bool OpenFile(uint32_t socketId = SOCKET, int32_t controllerId = 3, uint16_t outSize = 4096, uint16_t inSize = 4096)
    {
        return Connect(fiProcess->GetPid(), "FI", socketId, controllerId, outSize, inSize);
    }
    // The next unit: "confirmation" for the confirmation of a sent unit, else its bytes.
    std::string Next(SignalHandle<TavokSig>* keep = nullptr)
    {
        SignalHandle<TavokSig> unit = NextUnit();
        if (unit == nullptr)
            return "no unit";
        if (unit->getKind() == TavokSig::KIND_DONE)
            return "confirmation";
        EXPECT_EQ(unit->getSid(), SOCKET);
        const std::string bytes = unit->dataAsString();
        if (keep != nullptr)
            *keep = std::move(unit);
        return bytes;
    }

    FileSystemTestRoot root{true};
    std::unique_ptr<FiCuProcess> fiProcess;
};

const std::string VERSION_ANSWER("\x06\x00\x01", 3);
const std::string ACK_0("\x04\x00\x00", 3);
}  // namespace

TEST_F(FiCuTest, StartCreatesTheTransferFolderOfTheCore)
{
    EXPECT_TRUE(std::filesystem::is_directory(root.Host("RAM/CuCore/FTRANS")));
}

TEST_F(FiCuTest, OnlyFullBuffersAreGrantedAndTenSocketsPerController)
{
    EXPECT_FALSE(Allocate(fiProcess->GetPid(), "FI", 0x00010001, 3, 4095, 4096));
    EXPECT_FALSE(Allocate(fiProcess->GetPid(), "FI", 0x00010001, 3, 4096, 4095));
    EXPECT_TRUE(Allocate(fiProcess->GetPid(), "FI", 0x00010001, 3, 8192, 8192)) << "lowered to 4096";
    for (uint32_t n = 2; n <= 10; ++n)
        EXPECT_TRUE(Allocate(fiProcess->GetPid(), "FI", (n << 16) | 1, 3, 4096, 4096));
    EXPECT_FALSE(Allocate(fiProcess->GetPid(), "FI", 0x000B0001, 3, 4096, 4096));
    EXPECT_TRUE(Allocate(fiProcess->GetPid(), "FI", 0x000B0001, 4, 4096, 4096));
}

TEST_F(FiCuTest, EveryUnitIsConfirmedAndAnsweredOverTheOneOutBuffer)
{
    ASSERT_TRUE(OpenFile());
    SendData(fiProcess->GetPid(), SOCKET, std::string("\x01RAM:/FTRANS/a.txt", 18));
    EXPECT_EQ(Next(), "confirmation");
    SignalHandle<TavokSig> answer;
    EXPECT_EQ(Next(&answer), ACK_0);

    // The answer is still on the way: the next unit waits for its confirmation.
    SendData(fiProcess->GetPid(), SOCKET, std::string("\x03\x00\x01hello", 8));
    EXPECT_EQ(NextUnit(OSUtil::RECEIVE_NO_WAIT), nullptr);
    Confirm(std::move(answer), fiProcess->GetPid());
    EXPECT_EQ(Next(), "confirmation");
    EXPECT_EQ(Next(&answer), std::string("\x04\x00\x01", 3));
    Confirm(std::move(answer), fiProcess->GetPid());
    EXPECT_EQ(root.Read("RAM/CuCore/FTRANS/a.txt"), "hello");

    // Units that wait behind an answer: an error unit is not answered, so the one after it goes on at
    // the same confirmation.
    SendData(fiProcess->GetPid(), SOCKET, std::string("\x06", 1));
    EXPECT_EQ(Next(), "confirmation");
    EXPECT_EQ(Next(&answer), VERSION_ANSWER);
    SendData(fiProcess->GetPid(), SOCKET, std::string("\x05\x00\x08read error\x00", 14));
    SendData(fiProcess->GetPid(), SOCKET, std::string("\x06", 1));
    EXPECT_EQ(NextUnit(OSUtil::RECEIVE_NO_WAIT), nullptr);
    Confirm(std::move(answer), fiProcess->GetPid());
    EXPECT_EQ(Next(), "confirmation");
    EXPECT_EQ(Next(), "confirmation");
    EXPECT_EQ(Next(&answer), VERSION_ANSWER);
    Confirm(std::move(answer), fiProcess->GetPid());

    // An error unit is not answered: its buffer is free at once.
    SendData(fiProcess->GetPid(), SOCKET, std::string("\x05\x00\x08read error\x00", 14));
    EXPECT_EQ(Next(), "confirmation");
    SendData(fiProcess->GetPid(), SOCKET, std::string("\x06", 1));
    EXPECT_EQ(Next(), "confirmation");
    EXPECT_EQ(Next(), VERSION_ANSWER);
}

TEST_F(FiCuTest, ClosingTheSocketEndsAnUnfinishedWrite)
{
    ASSERT_TRUE(OpenFile());
    SendData(fiProcess->GetPid(), SOCKET, std::string("\x01RAM:/FTRANS/b.txt", 18));
    EXPECT_EQ(Next(), "confirmation");
    SignalHandle<TavokSig> answer;
    EXPECT_EQ(Next(&answer), ACK_0);
    Confirm(std::move(answer), fiProcess->GetPid());
    SendData(fiProcess->GetPid(), SOCKET, std::string("\x03\x00\x01", 3) + std::string(4093, 'b'));
    EXPECT_EQ(Next(), "confirmation");
    EXPECT_EQ(Next(), std::string("\x04\x00\x01", 3));
    EXPECT_FALSE(std::filesystem::is_empty(root.Host("RAM/CuCore/FTRANS"))) << "the temporary file";
    Disconnect(fiProcess->GetPid(), SOCKET);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::is_empty(root.Host("RAM/CuCore/FTRANS")); }));
}

TEST_F(FiCuTest, EveryHandledUnitIsReportedToTheWatchdogWhenThereIsOne)
{
    std::atomic<int> reports{0};
    FunctionProcess watchdog(
        "SWWatchdog",
        [&] {
            for (;;)
            {
                SignalHandle<GPInfoSignal> report = ReceiveSignal<GPInfoSignal>(OSUtil::RECEIVE_WAIT_FOREVER);
                if (report->getValue() == SWWatchdogLink::UNIT_HANDLED)
                    ++reports;
                report.release()->ReturnToSender();
            }
        },
        block);
    ASSERT_TRUE(OpenFile());
    for (int n = 1; n <= 2; ++n)
    {
        SendData(fiProcess->GetPid(), SOCKET, std::string("\x06", 1));
        EXPECT_EQ(Next(), "confirmation");
        SignalHandle<TavokSig> answer;
        EXPECT_EQ(Next(&answer), VERSION_ANSWER);
        Confirm(std::move(answer), fiProcess->GetPid());
        ASSERT_TRUE(WaitUntil([&] { return reports.load() == n; }));
    }
    // The watchdog goes with this test: a later report of this program gives up on it after 10 ms and
    // looks it up anew at the next open.
    FiCu::watchdog().setTimeout(10);
}
