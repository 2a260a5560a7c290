#include "DriverTestBlock.h"
#include "PanicRecorder.h"
#include "QueuedDriver.h"
#include "QueuedDriverSignal.h"
#include "SignalRegistry.h"
#include "SignalType.h"
#include "SignalHandle.h"
#include "TagList.h"
#include "OSUtilHunt.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace
{
using QueuedDriverTest = DriverTestBlock;

const int QUEUED_DRIVER_SIGNALS_ONLY[] = {1, static_cast<int>(QueuedDriverSignal::classId())};

// The pid of a live process of that name; 0 when there is none.
int32_t PidOf(const char* name)
{
    int32_t pid = 0;
    return OSUtil::Hunt(name, 0, &pid, nullptr) ? pid : 0;
}

// The next answer of a queued call that reaches the calling process (at most 5 s).
SignalHandle<QueuedDriverSignal> NextAnswer()
{
    return ReceiveSignal<QueuedDriverSignal>(5000);
}

// A driver whose requests a test may hand in directly.
class OpenQueuedDriver : public QueuedDriver
{
public:
    OpenQueuedDriver() : QueuedDriver("I2C", 0, 25) {}
    using QueuedDriver::submit;
};

// A signal that is no driver request.
class StrayDriverSig : public SigBase
{
    TYPED_OBJECT(StrayDriverSig)

public:
    StrayDriverSig() { ++alive; }
    ~StrayDriverSig() override { --alive; }
    static std::atomic<int> alive;
};
std::atomic<int> StrayDriverSig::alive{0};
TYPED_OBJECT_DEFINE(StrayDriverSig, SigBase, SignalType::KIND_SIGNAL, "StrayDriverSig")
}  // namespace

TEST(QueuedDriverSignal, RegisteredByNameAndMadeFromItsNumberWithEmptyFields)
{
    const SignalType& type = QueuedDriverSignal::classType();
    EXPECT_STREQ("QueuedDriverSignal", type.getName());
    EXPECT_EQ(SignalType::KIND_SIGNAL, type.getKind());
    EXPECT_GE(type.getClassId(), SignalRegistry::FIRST_NEW_ID);
    std::unique_ptr<TypedObject> made(SignalRegistry::instance().create(type.getClassId()));
    auto* request = dynamic_cast<QueuedDriverSignal*>(made.get());
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(nullptr, request->getDriver());
    EXPECT_EQ(0u, request->getOperation());
    EXPECT_EQ(nullptr, request->getTagList());
    EXPECT_EQ(0u, request->getUnit());
    EXPECT_EQ(nullptr, request->getPeripheral());
    EXPECT_EQ(nullptr, request->getBuffer());
    EXPECT_EQ(0u, request->getLength());
    EXPECT_EQ(0, request->getResult());
}

TEST_F(QueuedDriverTest, InitRunsOnTheCommonProcessAndUnitsGetProcessesOfTheirOwnOnFirstUse)
{
    TraceOn("DriverBaseTrace");
    InBlock([] {
        QueuedDriver driver("I2C", 0, 25);
        EXPECT_EQ(25, driver.getPriority());
        EXPECT_EQ(-1, driver.getCommonPid());
        EXPECT_EQ(1, driver.DriverInit());
        EXPECT_EQ(1u, driver.getOpened());
        EXPECT_NE(0, PidOf("I2CCommon"));
        EXPECT_EQ(PidOf("I2CCommon"), driver.getCommonPid());
        EXPECT_EQ(OSUtil::GetCurrentBlock(), OSUtil::GetBlockOfPid(driver.getCommonPid()));

        EXPECT_EQ(0, PidOf("I2C3"));
        EXPECT_EQ(1, driver.OpenUnit(3, 0x6000, nullptr, 0, true));
        const int32_t unitPid = PidOf("I2C3");
        EXPECT_NE(0, unitPid);
        EXPECT_EQ(unitPid, driver.getUnitPid(3));
        EXPECT_EQ(1, driver.StartUnit(3, true));
        EXPECT_EQ(unitPid, driver.getUnitPid(3));
        EXPECT_EQ(1, driver.DeviceClass(true));
        EXPECT_EQ(-1, driver.getUnitPid(0));
    });
    EXPECT_EQ((std::vector<std::string>{"biosOpen(I2C) returned 1", "biosCall(I2C, OP_INIT) returned 1",
                                        "biosCall(I2C, OP_OPEN, 3, 24576, ..., ..., ...) returned 1",
                                        "biosCall(I2C, OP_START, 3) returned 1", "biosCall(I2C, OP_DEVCLASS) returned 1"}),
              Lines());
    EXPECT_EQ(0, PidOf("I2CCommon"));
    EXPECT_EQ(0, PidOf("I2C3"));
}

TEST_F(QueuedDriverTest, AQueuedCallAnswersZeroAndItsRequestComesBackWithTheResult)
{
    InBlock([] {
        QueuedDriver driver("I2C", 0, 25);
        driver.DriverInit();
        uint8_t buffer[4] = {1, 2, 3, 4};
        uint32_t length = 4;
        EXPECT_EQ(0, driver.Write(2, 7, buffer, &length, false));
        EXPECT_EQ(0u, length);
        SignalHandle<QueuedDriverSignal> answer = NextAnswer();
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(DriverBase::OP_WRITE, answer->getOperation());
        EXPECT_EQ(1, answer->getResult());
        EXPECT_EQ(4u, answer->getLength());
        EXPECT_EQ(buffer, answer->getBuffer());
        EXPECT_EQ(7u, answer->getTransferWord());
        EXPECT_EQ(2u, answer->getUnit());
        EXPECT_EQ(PidOf("I2C2"), answer->getSender());

        EXPECT_EQ(0, driver.DeviceClass(false));
        answer = NextAnswer();
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(DriverBase::OP_DEVCLASS, answer->getOperation());
        EXPECT_EQ(driver.getCommonPid(), answer->getSender());
    });
}

TEST_F(QueuedDriverTest, ASynchronousTransferAnswersTheResultAndTheLengthTheProcessLeft)
{
    InBlock([] {
        QueuedDriver driver("I2C", 0, 25);
        driver.DriverInit();
        uint8_t buffer[8] = {};
        uint32_t length = 8;
        EXPECT_EQ(1, driver.Read(0, 0, buffer, &length, true));
        EXPECT_EQ(8u, length);
        EXPECT_EQ(1, driver.Write(0, 0, buffer, &length, true));
        EXPECT_EQ(8u, length);
        // No buffer and no length: nothing to transfer, nothing to report.
        EXPECT_EQ(1, driver.Write(0, 0, nullptr, nullptr, true));
        EXPECT_EQ(0, driver.Write(0, 0, nullptr, nullptr, false));
        SignalHandle<QueuedDriverSignal> answer = NextAnswer();
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(0u, answer->getLength());
    });
}

TEST_F(QueuedDriverTest, ASynchronousCallWaitsForItsOwnAnswerAndLeavesEarlierAnswersQueued)
{
    InBlock([] {
        QueuedDriver driver("I2C", 0, 25);
        driver.DriverInit();
        EXPECT_EQ(0, driver.StartUnit(5, false));
        uint32_t length = 3;
        uint8_t buffer[3] = {};
        EXPECT_EQ(1, driver.Write(5, 0, buffer, &length, true));
        EXPECT_EQ(3u, length);
        SignalHandle<QueuedDriverSignal> answer = NextAnswer();
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(DriverBase::OP_START, answer->getOperation());
        EXPECT_EQ(1, answer->getResult());
        EXPECT_EQ(nullptr, OSUtil::Receive(QUEUED_DRIVER_SIGNALS_ONLY, 0));
    });
}

TEST_F(QueuedDriverTest, TagListsGoToTheProcessAndComeBackUnchanged)
{
    TraceOn("DriverBaseTrace");
    InBlock([] {
        QueuedDriver driver("I2C", 0, 25);
        driver.DriverInit();
        TagList tags(0x6000, 1);
        EXPECT_EQ(1, driver.SetConfig(1, &tags, true));
        EXPECT_EQ(1, driver.GetConfig(1, &tags, true));
        EXPECT_EQ(1, driver.UnitInfo(1, &tags, true));
        EXPECT_EQ(1, driver.DeviceInfo(&tags, true));
        uint32_t value = 0;
        EXPECT_TRUE(tags.get(0x6000, value));
        EXPECT_EQ(1u, value);
        EXPECT_EQ(nullptr, tags.getArray());
        EXPECT_EQ(1, driver.SimulateInterrupt(1, true));
    });
    const std::vector<std::string> lines = Lines();
    EXPECT_EQ((std::vector<std::string>{"biosCall(I2C, OP_SETCONF, 1, ...) returned 1",
                                        "biosCall(I2C, OP_GETCONF, 1, ...) returned 1",
                                        "biosCall(I2C, OP_UNITINFO, 1, ...) returned 1",
                                        "biosCall(I2C, OP_DEVINFO, ...) returned 1",
                                        "biosCall(I2C, OP_SIMINT, 1) returned 1"}),
              std::vector<std::string>(lines.begin() + 2, lines.end()));
}

TEST_F(QueuedDriverTest, StopEndsTheUnitProcessAndTheNextUseMakesANewOne)
{
    TraceOn("DriverBaseTrace");
    InBlock([] {
        QueuedDriver driver("I2C", 0, 25);
        driver.DriverInit();
        EXPECT_EQ(1, driver.StartUnit(3, true));
        const int32_t first = driver.getUnitPid(3);
        EXPECT_EQ(1, driver.StopUnit(3, true));
        EXPECT_EQ(-1, driver.getUnitPid(3));
        EXPECT_EQ(0, PidOf("I2C3"));
        EXPECT_EQ(1, driver.StartUnit(3, true));
        EXPECT_NE(0, PidOf("I2C3"));
        EXPECT_NE(first, driver.getUnitPid(3));
        // A stop for a unit without process makes one for the stop and ends it again.
        EXPECT_EQ(1, driver.StopUnit(8, true));
        EXPECT_EQ(-1, driver.getUnitPid(8));
        EXPECT_EQ(0, PidOf("I2C8"));
        // A queued stop: the process is ended as soon as the request has been handed over.
        EXPECT_EQ(0, driver.StopUnit(3, false));
        EXPECT_EQ(-1, driver.getUnitPid(3));
        EXPECT_EQ(0, PidOf("I2C3"));
        if (SignalHandle<QueuedDriverSignal> answer = NextAnswer())
        {
            EXPECT_EQ(DriverBase::OP_STOP, answer->getOperation());
        }
    });
    const std::vector<std::string> lines = Lines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ((std::vector<std::string>{"biosCall(I2C, OP_START, 3) returned 1", "biosCall(I2C, OP_STOP, 3) returned 1",
                                        "biosCall(I2C, OP_START, 3) returned 1", "biosCall(I2C, OP_STOP, 8) returned 1"}),
              std::vector<std::string>(lines.begin() + 2, lines.begin() + 6));
}

TEST_F(QueuedDriverTest, CallsBeforeInitAnswerZeroWithoutWaiting)
{
    InBlock([] {
        QueuedDriver driver("I2C", 0, 25);
        EXPECT_EQ(0, driver.DeviceClass(true));
        TagList tags(1, 1);
        EXPECT_EQ(0, driver.DeviceInfo(&tags, false));
        EXPECT_EQ(nullptr, OSUtil::Receive(QUEUED_DRIVER_SIGNALS_ONLY, 0));
        // Unit operations need no common process.
        EXPECT_EQ(1, driver.StartUnit(0, true));
    });
}

TEST_F(QueuedDriverTest, InitTwiceKeepsTheOneCommonProcess)
{
    InBlock([] {
        QueuedDriver driver("I2C", 0, 25);
        EXPECT_EQ(1, driver.DriverInit());
        const int32_t common = driver.getCommonPid();
        EXPECT_EQ(1, driver.DriverInit());
        EXPECT_EQ(common, driver.getCommonPid());
    });
}

TEST_F(QueuedDriverTest, AnUnknownOperationPanicsAndIsDropped)
{
    PanicRecorder panics;
    InBlock([] {
        OpenQueuedDriver driver;
        driver.DriverInit();
        uint32_t length = 9;
        EXPECT_EQ(0, driver.submit(new QueuedDriverSignal(&driver, 12), true, &length));
        EXPECT_EQ(0, driver.submit(new QueuedDriverSignal(&driver, 0xFFFFFFFFu), false, &length));
        EXPECT_EQ(9u, length);
        EXPECT_EQ(nullptr, OSUtil::Receive(QUEUED_DRIVER_SIGNALS_ONLY, 0));
    });
    EXPECT_EQ((std::vector<std::string>{"unexpected operation", "unexpected operation"}), panics.Texts());
}

TEST_F(QueuedDriverTest, TheProcessAnswersForeignRequestsWithZeroAndFreesOtherSignals)
{
    InBlock([] {
        QueuedDriver driver("I2C", 0, 25);
        driver.DriverInit();
        const int alive = StrayDriverSig::alive.load();
        OSUtil::Send(new StrayDriverSig, driver.getCommonPid());

        // One made from its number, as a peer would: it names no driver.
        auto* empty = static_cast<QueuedDriverSignal*>(SignalRegistry::instance().create(QueuedDriverSignal::classId()));
        SigBase* request = empty;
        empty->setResult(77);
        ASSERT_EQ(OSUtil::SYNC_RETURNED,
                  OSUtil::SendSynchronousSignal(request, driver.getCommonPid(), nullptr, 5000));
        EXPECT_EQ(0, empty->getResult());
        request->free();

        auto* unknown = new QueuedDriverSignal(&driver, 40);
        request = unknown;
        unknown->setResult(77);
        ASSERT_EQ(OSUtil::SYNC_RETURNED,
                  OSUtil::SendSynchronousSignal(request, driver.getCommonPid(), nullptr, 5000));
        EXPECT_EQ(0, unknown->getResult());
        request->free();
        EXPECT_TRUE(WaitUntil([&] { return StrayDriverSig::alive.load() == alive; }));
    });
}

TEST_F(QueuedDriverTest, UnitsRunInParallelAndEachInCallOrder)
{
    InBlock([] {
        QueuedDriver driver("I2C", 0, 25);
        driver.DriverInit();
        uint32_t length = 1;
        uint8_t byte = 0;
        for (uint32_t round = 0; round < 20; ++round)
        {
            for (uint32_t unit = 0; unit < 4; ++unit)
            {
                length = round + 1;
                driver.Write(unit, round, &byte, &length, false);
            }
        }
        std::vector<uint32_t> nextRound(4, 0);
        for (int count = 0; count < 80; ++count)
        {
            SignalHandle<QueuedDriverSignal> answer = NextAnswer();
            ASSERT_NE(nullptr, answer);
            const uint32_t unit = answer->getUnit();
            ASSERT_LT(unit, 4u);
            EXPECT_EQ(nextRound[unit], answer->getTransferWord());
            EXPECT_EQ(nextRound[unit] + 1, answer->getLength());
            ++nextRound[unit];
        }
        EXPECT_EQ((std::vector<uint32_t>{20, 20, 20, 20}), nextRound);
    });
}

TEST_F(QueuedDriverTest, AThreadThatIsNoProcessCannotWaitForAnAnswer)
{
    InBlock([] {
        QueuedDriver driver("I2C", 0, 25);
        driver.DriverInit();
        std::vector<int32_t> results;
        std::thread foreign([&] {
            TagList tags(1, 10);
            uint32_t length = 4;
            results = {driver.DeviceClass(true), driver.GetConfig(0, &tags, true),
                       driver.Read(0, 0, nullptr, &length, true), static_cast<int32_t>(length)};
        });
        foreign.join();
        EXPECT_EQ((std::vector<int32_t>{0, 0, 0, 4}), results);
        EXPECT_EQ(-1, driver.getUnitPid(0));
    });
}
