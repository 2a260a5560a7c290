/*
 * Drives a CuProcess with real signals and checks which units it grants, opens, feeds and deletes.
 * The fixture takes the process through INIT phase 1 while the test's thread plays its peer;
 * Allocate sends a request and waits for the answer, whereas Open, Close and Unit send and return
 * at once. What happens to the units goes into one shared log, so Settle has to come before a
 * comparison of the log that follows such sends, or entries of signals still queued could be
 * missing.
 */
#include "AllocCuSig.h"
#include "CloseCuSig.h"
#include "CuBase.h"
#include "CuProcess.h"
#include "DeInitSignal.h"
#include "EntryLog.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "OpenCuSig.h"
#include "PanicRecorder.h"
#include "RegCuSig.h"
#include "SignalHandle.h"
#include "TavokSig.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace
{
// What the units of the test process were told, in order: "open 5", "unit 5", "close 5", "gone 5".
using UnitLog = EntryLog;

// Does nothing but write its life into the fixture's log. Socket ids appear there in decimal:
// 0x10001 is 65537, 0x20001 is 131073 and 0x30001 is 196609.
class TestCu : public CuBase
{
public:
    TestCu(UnitLog& log, int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize,
           uint16_t inSize)
        : CuBase(socketId, controllerId, tavokPid, outSize, inSize), log(log)
    {
    }
    // Logging the deletion itself lets a test tell a unit that was closed and deleted from one
    // that was only deleted, as teardown does with a pending unit.
    ~TestCu() override { log.Add("gone " + std::to_string(getSocketId())); }
    void handle(TavokSig* signal) override
    {
        log.Add("unit " + std::to_string(getSocketId()));
        signal->free();
    }
    void onOpen() override { log.Add("open " + std::to_string(getSocketId())); }
    // Needs process to be set, which createCu does right after construction. The count covers open
    // units: a lone open unit that closes still counts itself and logs 1, a pending one logs 0.
    void onClose() override
    {
        // The unit is still one of its process's units while it closes.
        log.Add("close " + std::to_string(getSocketId()) + " open units of controller " +
                std::to_string(process->countCusOfController(getControllerId())));
    }

    UnitLog& log;
    CuProcess* process = nullptr;
};

// A unit process with small limits: at most 3 units, 2 per controller, buffers of 1024 bytes out and
// 512 in. With acceptAtLeast10 it grants any sizes of at least 10.
class TestCuProcess : public CuProcess
{
public:
    TestCuProcess(UnitLog& log, bool acceptAtLeast10)
        : CuProcess({"TestCuProcess", "TU", 2, 1024, 1, 512, 3, 2}), log(log), acceptAtLeast10(acceptAtLeast10)
    {
    }
    void sigHandler(SigBase* signal) override { handleSystemSignal(signal); }
    bool acceptBufferSizes(uint16_t outSize, uint16_t inSize) override
    {
        // Without the flag the base class decides and grants only the registered 1024 x 512. With
        // it 512 x 10 passes and 512 x 9 does not.
        return acceptAtLeast10 ? outSize >= 10 && inSize >= 10 : CuProcess::acceptBufferSizes(outSize, inSize);
    }
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override
    {
        // A null unit makes the process reject the allocation, which gives Settle a request that
        // is answered without leaving a unit behind.
        if (controllerId == REFUSED_CONTROLLER)
            return nullptr;
        // The process owns the unit once it is returned and deletes it on close or teardown; the
        // tests never delete one.
        auto* cu = new TestCu(log, controllerId, socketId, getTavokPid(), outSize, inSize);
        cu->process = this;
        return cu;
    }

    static constexpr int32_t REFUSED_CONTROLLER = 99;
    UnitLog& log;
    bool acceptAtLeast10;
};

// Bound of a receive that only a hang reaches.
constexpr int32_t HANG_BOUND_MS = WAIT_UNTIL_BOUND_MS;

// A block with the test process, started through INIT phase 1. The test's thread plays "Tavok": it is
// an external process of the block, to which the unit process registers and answers.
class CuProcessTest : public ::testing::Test
{
protected:
    explicit CuProcessTest(bool acceptAtLeast10 = false)
        : block(OSUtil::CreateBlock("CuProcessTestBlock", 0, "", true))
    {
        // The peer must be known before INIT phase 1 runs, because the process sends its
        // registration to this pid in that phase.
        RegisterExternalProcess("Tavok", TAVOK_PID, block);
        InBlock([&] {
            initSignal = new InitSignal(block, 0);
            initSignal->setPid("Tavok", TAVOK_PID);
            // Set only while the process object is built and taken back before it starts. The
            // fixture keeps the signal: teardown copies the pids from it and the destructor frees
            // it.
            AppProcess::SetInitSignal(initSignal);
            process = std::make_unique<TestCuProcess>(log, acceptAtLeast10);
            AppProcess::SetInitSignal(nullptr);
            process->Start();
            runInitPhase(1, initSignal);
        });
    }
    ~CuProcessTest() override
    {
        // The process goes first: a unit deleted on the way still writes to log, which is a member
        // and therefore alive here.
        process.reset();
        initSignal->free();
        UnregisterExternalProcess(TAVOK_PID);
        OSUtil::KillBlock(block);
    }

    // Waits until body has finished, so body may capture the caller's locals by reference.
    static void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("CuProcessTestRunner", body, 0);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }

    // Asks for a unit on socketId for controllerId with the given sizes; answers the returned signal.
    SignalHandle<AllocCuSig> Allocate(uint32_t socketId, int32_t controllerId, uint16_t outSize = 1024,
                                      uint16_t inSize = 512)
    {
        // Name and buffer counts repeat what the process registered, and so do the default sizes,
        // which leaves the ids and any other sizes to decide between grant and refusal.
        auto* alloc = new AllocCuSig();
        alloc->setName("TU");
        alloc->setNewSid(socketId);
        alloc->setCid(controllerId);
        alloc->setOutBufferCount(2);
        alloc->setInBufferCount(1);
        alloc->setOutBufferSize(outSize);
        alloc->setInBufferSize(inSize);
        OSUtil::Send(alloc, process->GetPid());
        // After a timeout the handle is null and the check below does not end the test, so callers
        // look for null before they use the answer.
        SignalHandle<AllocCuSig> answer = ReceiveSignal<AllocCuSig>(HANG_BOUND_MS);
        EXPECT_NE(nullptr, answer) << "no answer to the allocation";
        return answer;
    }
    bool Granted(uint32_t socketId, int32_t controllerId)
    {
        SignalHandle<AllocCuSig> answer = Allocate(socketId, controllerId);
        return answer != nullptr && !answer->isRejected();
    }
    void Open(uint32_t socketId)
    {
        auto* open = new OpenCuSig();
        open->setSid(socketId);
        OSUtil::Send(open, process->GetPid());
    }
    void Close(uint32_t socketId)
    {
        auto* close = new CloseCuSig();
        close->setSid(socketId);
        OSUtil::Send(close, process->GetPid());
    }
    void Unit(uint32_t socketId)
    {
        auto* unit = new TavokSig();
        unit->setSid(socketId);
        OSUtil::Send(unit, process->GetPid());
    }
    // Waits until the process has handled everything sent before: it answers an allocation that it
    // refuses (socket id 0 is never used by a test for a unit of its own).
    void Settle()
    {
        // If the limits refuse before createCu is asked, the answer is a rejection all the same,
        // so this works however many units are held.
        SignalHandle<AllocCuSig> answer = Allocate(0, TestCuProcess::REFUSED_CONTROLLER);
        EXPECT_TRUE(answer != nullptr && answer->isRejected());
    }

    static constexpr int32_t TAVOK_PID = 0x10000610;
    UnitLog log;
    int32_t block;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<TestCuProcess> process;
};

class CuProcessAtLeast10Test : public CuProcessTest
{
protected:
    CuProcessAtLeast10Test() : CuProcessTest(true) {}
};

TEST_F(CuProcessTest, RegistersItsKindWithTavokInPhaseOne)
{
    SignalHandle<RegCuSig> registration = ReceiveSignal<RegCuSig>(HANG_BOUND_MS);
    ASSERT_NE(nullptr, registration);
    EXPECT_EQ("TU", registration->getName());
    EXPECT_EQ(2, registration->getOutBufferCount());
    EXPECT_EQ(1024, registration->getOutBufferSize());
    EXPECT_EQ(1, registration->getInBufferCount());
    EXPECT_EQ(512, registration->getInBufferSize());
    EXPECT_EQ(process->GetPid(), registration->getOwnerPid());
    EXPECT_EQ(TAVOK_PID, process->getTavokPid());
}

TEST_F(CuProcessTest, LimitsOfAllUnitsAndOfOneControllerCountPendingAndOpenUnits)
{
    EXPECT_TRUE(Granted(0x10001, 1));
    Open(0x10001);
    EXPECT_TRUE(Granted(0x20001, 1));
    // Controller 1 holds two units, one open and one pending.
    SignalHandle<AllocCuSig> third = Allocate(0x30001, 1, 2048, 2048);
    ASSERT_NE(nullptr, third);
    // Refused by the limit of 2 per controller, although the process still has room for a third
    // unit.
    EXPECT_TRUE(third->isRejected());
    // A refusal by the limits leaves the sizes as they were asked.
    EXPECT_EQ(2048, third->getOutBufferSize());
    EXPECT_EQ(2048, third->getInBufferSize());
    EXPECT_TRUE(Granted(0x40001, 2));
    // Three units in all: another controller is refused too.
    EXPECT_FALSE(Granted(0x50001, 3));
    // The closed unit was still pending. Its place is given back too: 3 units become 2 and the
    // request refused just before now passes.
    Close(0x20001);
    EXPECT_TRUE(Granted(0x50001, 3));
}

TEST_F(CuProcessTest, SizesAreLoweredToTheRegisteredOnesAndTheDefaultGrantsOnlyThose)
{
    struct Case
    {
        uint16_t askedOut, askedIn;
        uint16_t grantedOut, grantedIn;
        bool granted;
    };
    // Each size is lowered on its own, then the pair is judged: 2048 x 4096 becomes 1024 x 512 and
    // passes, while 1024 x 100 stays as asked and is refused. The answer carries the resulting
    // sizes in both cases.
    const Case cases[] = {
        {2048, 4096, 1024, 512, true},
        {1024, 512, 1024, 512, true},
        {512, 512, 512, 512, false},
        {1024, 100, 1024, 100, false},
    };
    uint32_t socketId = 0x10001;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.askedOut) + " x " + std::to_string(c.askedIn));
        SignalHandle<AllocCuSig> answer = Allocate(socketId, 0, c.askedOut, c.askedIn);
        ASSERT_NE(nullptr, answer);
        EXPECT_EQ(c.grantedOut, answer->getOutBufferSize());
        EXPECT_EQ(c.grantedIn, answer->getInBufferSize());
        EXPECT_EQ(!c.granted, answer->isRejected());
        // Left open, the two granted units would fill controller 0's limit of 2, and the later
        // cases would be refused for that and not for their sizes.
        if (c.granted)
            Close(socketId);
        socketId += 0x10000;
    }
}

TEST_F(CuProcessAtLeast10Test, AProcessThatAcceptsSmallerSizesGrantsThem)
{
    SignalHandle<AllocCuSig> answer = Allocate(0x10001, 1, 512, 10);
    ASSERT_NE(nullptr, answer);
    EXPECT_FALSE(answer->isRejected());
    EXPECT_EQ(512, answer->getOutBufferSize());
    EXPECT_EQ(10, answer->getInBufferSize());
    SignalHandle<AllocCuSig> tooSmall = Allocate(0x20001, 1, 512, 9);
    ASSERT_NE(nullptr, tooSmall);
    EXPECT_TRUE(tooSmall->isRejected());
}

TEST_F(CuProcessTest, ASocketThatHasAUnitAlreadyIsRefusedAndKeepsItsUnit)
{
    EXPECT_TRUE(Granted(0x10001, 1));
    // Controller 2 has no unit, so only the occupied socket can cause the refusal. It is tried
    // with the unit pending and again with it open.
    EXPECT_FALSE(Granted(0x10001, 2));
    Open(0x10001);
    EXPECT_FALSE(Granted(0x10001, 2));
    Unit(0x10001);
    Settle();
    // There is no "gone" entry, so neither refusal deleted a unit, and the first one still handles
    // its signal afterwards.
    EXPECT_EQ((std::vector<std::string>{"open 65537", "unit 65537"}), log.Entries());
}

TEST_F(CuProcessTest, UnitsReachOnlyOpenUnitsAndClosingDeletesTheUnit)
{
    EXPECT_TRUE(Granted(0x10001, 1));
    EXPECT_TRUE(Granted(0x20001, 1));
    // Sent while the unit is pending: it is dropped and not kept for later, as the log has a
    // single "unit 65537".
    Unit(0x10001);
    Open(0x10001);
    Unit(0x10001);
    Unit(0x30001);
    Close(0x10001);
    Unit(0x10001);
    Close(0x30001);
    Settle();
    // The 1 is the closing unit itself; 0x20001 has the same controller but was never opened.
    EXPECT_EQ((std::vector<std::string>{"open 65537", "unit 65537", "close 65537 open units of controller 1",
                                        "gone 65537"}),
              log.Entries());
}

TEST_F(CuProcessTest, ClosingAPendingUnitCallsItsCloseAndALaterOpenPanics)
{
    // Must exist before the open that panics. The process carries on after the panic and still
    // answers Settle.
    PanicRecorder panics;
    EXPECT_TRUE(Granted(0x10001, 1));
    Close(0x10001);
    Open(0x10001);
    Settle();
    EXPECT_EQ((std::vector<std::string>{"close 65537 open units of controller 0", "gone 65537"}), log.Entries());
    EXPECT_EQ((std::vector<std::string>{"Open for unknown CU"}), panics.Texts());
}

TEST_F(CuProcessTest, TeardownClosesTheOpenUnitsAndDeletesThePendingOnes)
{
    EXPECT_TRUE(Granted(0x10001, 1));
    EXPECT_TRUE(Granted(0x20001, 1));
    EXPECT_TRUE(Granted(0x30001, 2));
    Open(0x10001);
    Open(0x20001);
    Settle();
    InBlock([&] {
        auto* deInit = new DeInitSignal(OSUtil::GetCurrentBlock(), 0);
        deInit->copyPids(initSignal);
        runDeInitPhase(5, deInit);
        runDeInitPhase(6, deInit);
        deInit->free();
    });
    // Units are closed and deleted one after the other, so the count for controller 1 falls from 2
    // to 1. 0x30001 was never opened and goes without a close.
    EXPECT_EQ((std::vector<std::string>{"open 65537", "open 131073", "close 65537 open units of controller 2",
                                        "gone 65537", "close 131073 open units of controller 1", "gone 131073",
                                        "gone 196609"}),
              log.Entries());
}
}  // namespace
