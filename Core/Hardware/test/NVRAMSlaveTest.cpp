/*
 * Runs the bus slave's side of the non-volatile memory against a test master and checks the
 * requests sent, the values read back and the forced lines written. A test reaches the queue
 * either through SlaveCore, a whole core taken through its phases, or through WithQueue, which
 * runs a bare queue in a process of its own. The master outlives the cores made on it, so a second
 * core finds what the first one left. Holding or tampering with the master's answers produces the
 * late, missing and malformed cases.
 */
#include "DiagBuffer.h"
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "InitSignal.h"
#include "NVRAMHandlerProcess.h"
#include "NVRAMSlaveMaster.h"
#include "NVRAMSlaveQueue.h"
#include "NVRAMTestCore.h"
#include "PanicRecorder.h"
#include "PendingWrites.h"
#include "TimeBaseInterrupt.h"
#include "TimerServer.h"
#include "VersionInfo.h"
#include "VersionInfoImplementationLocal.h"
#include "WaitUntil.h"
#include "DiagTestReceiver.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{
using Bytes = std::array<uint8_t, 4>;
using Data = NVRAMSlaveMaster::Bytes;
using Request = NVRAMSlaveMaster::Request;
using Strings = std::vector<std::string>;

constexpr Bytes DEFAULTS = {1, 2, 3, 4};
// The slave area's layout of the test core: the journal fields, then the two blocks in name order (the
// periodic block's at 166, the power block's at 170).
constexpr uint16_t PERIODIC_AT = 166;
constexpr int32_t AREA_USED = 174;

bool HasLine(const Strings& lines, const std::string& text)
{
    for (const std::string& line : lines)
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// The version information of a main firmware whose core version text is given.
class CoreVersion final : public VersionInfoImplementationLocal
{
public:
    explicit CoreVersion(const std::string& text) : VersionInfoImplementationLocal(false) { coreVersionText = text; }
};

// The program's timers: the timer server with its beat.
struct RunningTimers
{
    // The server is started first so that its pid can be set as the beat's target before the beat
    // process starts; the other way round the beat would start without that target.
    RunningTimers()
    {
        server.start();
        TimeBaseInterrupt::setTargetPid(server.getPid());
        OSUtil::StartProcess(TimeBaseInterrupt::getOwnPid());
    }

    TimerServer server{"TimerServer", 18, 3000};
    TimeBaseInterrupt beat;
};

// A hosted bus slave's core (type 6) whose "CanSlaveProxy" is the master, with one block per class.
struct SlaveCore
{
    explicit SlaveCore(NVRAMSlaveMaster& master, const std::string& coreVersion = "")
    {
        // The name has to be in the init signal before Init runs the phases with that signal,
        // because the slave finds its master by it.
        core.SetPid("CanSlaveProxy", master.pid);
        if (!coreVersion.empty())
        {
            // Replaces the version information made by NVRAMTestCore's constructor. The removed
            // object comes back to the caller, who deletes it, and revision and build number are
            // set again for the new one.
            core.Run([&] {
                delete VersionInfo::RemoveImplementation();
                (void)VersionInfo::AddImplementation(new CoreVersion(coreVersion), VersionInfo::CORE_MAIN);
                VersionInfo::SetRevision("01.00");
                VersionInfo::SetBuildNo("0042");
            });
        }
        // All three blocks are allocated before the INIT phases run. The flash block takes no room
        // in the slave area, which is why the area ends at 170 + 4 = 174.
        flashBlock = core.Allocate("Flash", 4, DEFAULTS.data(), NVRAMHandler::CLASS_IMMEDIATE);
        periodic = core.Allocate("Per", 4, DEFAULTS.data(), NVRAMHandler::CLASS_PERIODIC);
        power = core.Allocate("Pow", 4, DEFAULTS.data(), NVRAMHandler::CLASS_POWER_FAIL);
    }
    ~SlaveCore() { Stop(); }
    // The DEINIT phases, once.
    void Stop()
    {
        // Guarded so that a test can stop the core early and still look at the queue or the
        // panics; the destructor's call then does nothing.
        if (!stopped)
            core.DeInit(1, 6);
        stopped = true;
    }

    const NVRAMSlaveQueue& Queue() { return *core.Handler().getProcess().getSlaveQueue(); }
    std::array<Bytes, 3> Read() { return {core.Read<Bytes>(flashBlock), core.Read<Bytes>(periodic), core.Read<Bytes>(power)}; }
    // Until every change has reached the master: the flash write jobs are done and the queue is empty.
    bool Settled()
    {
        // Both conditions are needed: a flash write is a job outside the queue, while changes of
        // the other two classes travel as requests in it.
        return WaitUntil([&] { return PendingWrites::Count() == 0 && Queue().queuedRequests() == 0; });
    }
    // The entries of the named record, which the queue must have.
    Strings Entries(const char* name, const DiagBuffer* buffer)
    {
        // A missing buffer gives the entry "none", so a comparison with an empty list passes only
        // for a buffer that exists and holds nothing.
        return buffer != nullptr ? diag.entries(name) : Strings{"none"};
    }

    NVRAMTestCore core{"NvSlave", 6};
    DiagTestReceiver diag{core.core.block};
    int32_t flashBlock = -1;
    int32_t periodic = -1;
    int32_t power = -1;
    bool stopped = false;
};

class NVRAMSlaveTest : public ::testing::Test
{
protected:
    NVRAMSlaveTest() { NVRAMHandlerProcess::resetFirstStartResult(); }
    ~NVRAMSlaveTest() override
    {
        NVRAMSlaveQueue::ResetAnswerWait();
        NVRAMHandlerProcess::resetFirstStartResult();
    }

    // Runs body with a slave queue owned by body's own process, connected to the master through
    // phases 1, 2 and 5, in a core with version information.
    void WithQueue(const std::function<void(NVRAMSlaveQueue&)>& body)
    {
        NVRAMTestCore owner("NvQueueOwner", 8);
        diag.reset();  // the block has one diagnosis process at a time
        diag = std::make_unique<DiagTestReceiver>(owner.core.block);
        FunctionProcess process(
            "NvQueueBody",
            [&] {
                NVRAMSlaveQueue queue(*RunnableObject::ofCurrentProcess(), OSUtil::GetCurrentPid());
                // The queue gets its phases by hand, in ascending order, each with a signal that
                // carries the master's pid. The signal stays the caller's and is freed after the
                // call.
                for (const int32_t phase : {1, 2, 5})
                {
                    auto* signal = new InitSignal(owner.core.block, phase);
                    signal->setPid("CanSlaveProxy", master.pid);
                    queue.initPhase(*signal);
                    signal->free();
                }
                body(queue);
                // An ASSERT that fails in body only leaves body, so this phase still runs before
                // the queue is destroyed.
                queue.deInitPhase(5);
            },
            owner.core.block);
        ASSERT_TRUE(WaitUntil([&] { return process.Finished(); }));
        // The receiver sits on owner's block and has to go before owner does at the end of the
        // function. Tests therefore take their entries from diag inside body.
        diag.reset();
    }

    // The version file and the drives of the cores lie in a root folder of the test's own.
    FileSystemTestRoot root;
    NVRAMSlaveMaster master;
    // What the queue's records are sent while WithQueue runs.
    std::unique_ptr<DiagTestReceiver> diag;
    PanicRecorder panics;
};

TEST_F(NVRAMSlaveTest, AFreshMasterStartsColdAndTheNextStartIsWarmWithTheValuesWritten)
{
    {
        // The scope ends the first core, with its DEINIT phases, before the second is made. Root
        // and master stay, so the second start finds the flash data and the master's area.
        SlaveCore slave(master);
        slave.core.Init(1, 6);
        EXPECT_EQ(std::vector<uint8_t>{NVRAMSlaveQueue::GROUP}, master.Groups());
        EXPECT_TRUE(slave.core.Handler().isColdStart());
        EXPECT_EQ((std::array<Bytes, 3>{DEFAULTS, DEFAULTS, DEFAULTS}), slave.Read());
        EXPECT_EQ(Strings{NVRAMSlaveMaster::PANIC_TEXT}, slave.Entries("PANIC", slave.Queue().panicBuffer()));
        EXPECT_EQ(Strings{}, slave.Entries("RESET", slave.Queue().resetBuffer()));

        EXPECT_TRUE(slave.core.Write(slave.flashBlock, Bytes{9, 9, 9, 9}));
        EXPECT_TRUE(slave.core.Write(slave.periodic, Bytes{8, 8, 8, 8}));
        EXPECT_TRUE(slave.core.Write(slave.power, Bytes{7, 7, 7, 7}));
        ASSERT_TRUE(slave.Settled());
        EXPECT_EQ((Data{8, 8, 8, 8, 7, 7, 7, 7}), master.Area(PERIODIC_AT, 8));
        // The version field, NUL padded, and no journal pending.
        const Data version = master.Area(0, 30);
        const std::string text(version.begin(), version.end());
        EXPECT_NE(std::string::npos, text.find("L01.000042")) << text;
        EXPECT_EQ(0, version.back());
        EXPECT_EQ((Data{0, 0, 0, 0}), master.Area(34, 4));
        EXPECT_EQ(1, master.OutstandingMost());

        // The COLD flash start compacts once: the eight sectors of the new bank and the last of the old.
        const std::vector<NVRAMStorage::Statistics> statistics = slave.core.Handler().getProcess().getStatistics();
        ASSERT_EQ(2u, statistics.size());
        EXPECT_EQ(9u * 1024u, statistics[0].erased);
        // Nothing is erased in the master's area. Its changed bytes come to 174 + 2 * 5 * 4 = 214:
        // only the periodic and the power write count, as the flash write does not pass through
        // the area.
        EXPECT_EQ(0u, statistics[1].erased);
        // The COLD report of the used bytes and five journal reports of 4 bytes per write.
        EXPECT_EQ(static_cast<uint64_t>(AREA_USED + 2 * 5 * 4), statistics[1].changed);
    }
    SlaveCore again(master);
    again.core.Init(1, 6);
    EXPECT_FALSE(again.core.Handler().isColdStart());
    EXPECT_EQ((std::array<Bytes, 3>{Bytes{9, 9, 9, 9}, Bytes{8, 8, 8, 8}, Bytes{7, 7, 7, 7}}), again.Read());
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
}

TEST_F(NVRAMSlaveTest, AWriteGoesToTheMasterOneRequestAtATimeInTheJournalsOrder)
{
    SlaveCore slave(master);
    slave.core.Init(1, 6);
    ASSERT_TRUE(slave.Settled());
    const size_t before = master.Requests().size();
    master.Hold(true);
    ASSERT_TRUE(slave.core.Write(slave.periodic, Bytes{5, 5, 5, 5}));
    // Command 1 is a write. The journal gets the target offset at 30, the data at 38 and only then
    // the length at 34, which marks the entry as pending; next the block itself is written, and
    // length 0 closes the entry. This order keeps a pending entry from being incomplete. Numbers
    // lie low byte first: 166 is {166, 0, 0, 0}.
    const std::vector<Request> expected = {
        {1, 30, 4, {PERIODIC_AT, 0, 0, 0}}, {1, 38, 4, {5, 5, 5, 5}},          {1, 34, 4, {4, 0, 0, 0}},
        {1, PERIODIC_AT, 4, {5, 5, 5, 5}},  {1, 34, 4, {0, 0, 0, 0}},
    };
    for (size_t step = 0; step < expected.size(); ++step)
    {
        ASSERT_TRUE(WaitUntil([&] { return master.Held() == 1; })) << step;
        const std::vector<Request> requests = master.Requests();
        // The count is exact: a request sent before the previous answer was released would make it
        // larger.
        ASSERT_EQ(before + step + 1, requests.size());
        EXPECT_EQ(expected[step], requests.back()) << step;
        EXPECT_TRUE(master.Release());
    }
    ASSERT_TRUE(slave.Settled());
    EXPECT_EQ(before + expected.size(), master.Requests().size());
    EXPECT_EQ(1, master.OutstandingMost());
}

TEST_F(NVRAMSlaveTest, AReadWaitsForTheAnswersToEveryQueuedWrite)
{
    bool read = false;
    Data got(2);
    std::vector<std::string> panicLines;
    WithQueue([&](NVRAMSlaveQueue& queue) {
        const uint8_t bytes[] = {0x11, 0x22};
        // The writes return without waiting for the master. The read behind them returns only
        // after its own answer, and by then the three writes have been answered.
        for (const int32_t offset : {200, 300, 400})
            queue.write(NVRAMSlaveQueue::WRITE_AREA, offset, bytes, 2);
        read = queue.read(NVRAMSlaveQueue::READ_AREA, 300, got.data(), 2);
        ASSERT_NE(nullptr, queue.panicBuffer());
        panicLines = diag->entries("PANIC");
    });
    EXPECT_TRUE(read);
    EXPECT_EQ((Data{0x11, 0x22}), got);
    // The leading entry is the panic record's read from the start phases. Command 0 is the area
    // read; a read carries its length but no data.
    const std::vector<Request> expected = {{2, 0, 128, {}},
                                           {1, 200, 2, {0x11, 0x22}},
                                           {1, 300, 2, {0x11, 0x22}},
                                           {1, 400, 2, {0x11, 0x22}},
                                           {0, 300, 2, {}}};
    EXPECT_EQ(expected, master.Requests());
    EXPECT_EQ(1, master.OutstandingMost());
    EXPECT_EQ(Strings{NVRAMSlaveMaster::PANIC_TEXT}, panicLines);
}

// A write whose answer never comes fails once it has waited the answer wait, with a forced line, and
// the requests behind it go out: the handler's process looks at the write on the bus by itself.
TEST_F(NVRAMSlaveTest, AWriteWithoutAnswerIsDroppedAfterTheAnswerWaitAndTheNextRequestsGoOut)
{
    NVRAMSlaveQueue::SetAnswerWait(1000);
    FileSystemForcedLines lines;
    // No caller waits in a read here, so the timers have to wake the handler's process for it to
    // notice that the write's time is up.
    RunningTimers timers;
    SlaveCore slave(master);
    slave.core.Init(1, 6);
    ASSERT_TRUE(slave.Settled());
    const size_t before = master.Requests().size();
    master.Hold(true);
    ASSERT_TRUE(slave.core.Write(slave.periodic, Bytes{5, 5, 5, 5}));
    // Holding may be switched off only once the first answer is held; otherwise that answer would
    // go out as well and nothing would be missing.
    ASSERT_TRUE(WaitUntil([&] { return master.Held() == 1; }));
    // The answer to the first request stays held: it never comes.
    master.Hold(false);
    EXPECT_TRUE(slave.Settled());
    EXPECT_EQ(before + 5, master.Requests().size()) << "the four requests behind it went out";
    EXPECT_EQ((Data{5, 5, 5, 5}), master.Area(PERIODIC_AT, 4));
    EXPECT_TRUE(HasLine(lines.Take(),
                        "NVRAMHandler : no answer of the bus master to the write of cmd 1 offset 30 length 4, the "
                        "write is dropped"));
    slave.Stop();
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
}

// A read behind a write whose answer never comes waits what is left of the write's wait, then the
// write fails and the read goes out.
TEST_F(NVRAMSlaveTest, AReadBehindAWriteWithoutAnswerIsAnsweredOnceTheWriteHasFailed)
{
    NVRAMSlaveQueue::SetAnswerWait(1000);
    FileSystemForcedLines lines;
    bool read = false;
    size_t queuedAfter = 99;
    Data got(2);
    WithQueue([&](NVRAMSlaveQueue& queue) {
        const uint8_t bytes[] = {0x11, 0x22};
        master.Hold(true);
        queue.write(NVRAMSlaveQueue::WRITE_AREA, 200, bytes, 2);
        ASSERT_TRUE(WaitUntil([&] { return master.Held() == 1; }));
        master.Hold(false);
        // Queued behind the unanswered write. The read below waits in the calling process until
        // the first write is dropped and this one is carried out, so it finds these bytes without
        // any timers.
        queue.write(NVRAMSlaveQueue::WRITE_AREA, 300, bytes, 2);
        read = queue.read(NVRAMSlaveQueue::READ_AREA, 300, got.data(), 2);
        queuedAfter = queue.queuedRequests();
    });
    EXPECT_TRUE(read);
    EXPECT_EQ((Data{0x11, 0x22}), got);
    EXPECT_EQ(0u, queuedAfter);
    EXPECT_TRUE(HasLine(lines.Take(), "no answer of the bus master to the write of cmd 1 offset 200 length 2"));
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
}

TEST_F(NVRAMSlaveTest, AnswersThatDoNotFitFailTheReadOrAreDroppedWithoutPanic)
{
    struct Case
    {
        const char* name;
        NVRAMSlaveMaster::Tamper tamper;
        bool read;
        const char* line;
    };
    // An answer's payload starts with the offset, high byte first, and the length, then comes the
    // data. For 4 bytes at 10 that is 0, 10, 4 and the data. payload[2] = 5 contradicts the length
    // asked for, pop_back leaves 3 bytes behind a length of 4, and resize(2) cuts into the header,
    // so the read ends as if nothing had come.
    const std::vector<Case> cases = {
        {"another length", [](uint8_t&, Data& payload, std::vector<Data>&) { payload[2] = 5; }, false,
         "wrong answer"},
        {"fewer data bytes", [](uint8_t&, Data& payload, std::vector<Data>&) { payload.pop_back(); }, false,
         "wrong answer"},
        {"no header", [](uint8_t&, Data& payload, std::vector<Data>&) { payload.resize(2); }, false,
         "no answer"},
        {"another offset's answer first",
         [](uint8_t&, Data& payload, std::vector<Data>& before) {
             // The copy sent ahead claims offset 99 instead of 10. It is dropped as unasked, and
             // the true answer after it still completes the read.
             before.push_back(payload);
             before.back()[1] = 99;
         },
         true, "unasked answer"},
    };
    FileSystemForcedLines lines;
    for (const Case& each : cases)
    {
        bool read = !each.read;
        (void)lines.Take();
        WithQueue([&](NVRAMSlaveQueue& queue) {
            // Set inside body, after the start phases, so that the panic record's read is not
            // tampered with.
            master.SetTamper(each.tamper);
            Data got(4);
            read = queue.read(NVRAMSlaveQueue::READ_AREA, 10, got.data(), 4);
            master.SetTamper({});
            // The queue goes on: the next read is answered.
            EXPECT_TRUE(queue.read(NVRAMSlaveQueue::READ_AREA, 20, got.data(), 4)) << each.name;
        });
        EXPECT_EQ(each.read, read) << each.name;
        EXPECT_TRUE(HasLine(lines.Take(), each.line)) << each.name;
    }
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
}

TEST_F(NVRAMSlaveTest, AnAnswerThatMatchesNoQueuedRequestIsDroppedAndALateOneFailsNothingAfterIt)
{
    FileSystemForcedLines lines;
    bool late = true;
    bool next = false;
    size_t queuedAfterStray = 99;
    WithQueue([&](NVRAMSlaveQueue& queue) {
        Data got(4);
        // An answer nobody waits for, with the queue empty.
        const uint8_t header[] = {0, 10, 0};
        // An answer of command 1 with offset 10 and length 0. The test hands over the signal and
        // its byte array and frees neither.
        queue.handleAnswer(new CanSlaveAppDataSig(2, 1, new uint8_t[3]{header[0], header[1], header[2]}, 3));
        queuedAfterStray = queue.queuedRequests();
        master.Hold(true);
        // The answer is held, so this read gives up after the answer wait and returns false. The
        // answer is released only afterwards, when offset 10 is no longer asked for, and must not
        // be taken for the one to offset 20.
        late = queue.read(NVRAMSlaveQueue::READ_AREA, 10, got.data(), 4);
        master.Hold(false);
        EXPECT_TRUE(master.Release());
        next = queue.read(NVRAMSlaveQueue::READ_AREA, 20, got.data(), 4);
    });
    EXPECT_EQ(0u, queuedAfterStray);
    EXPECT_FALSE(late);
    EXPECT_TRUE(next);
    const Strings taken = lines.Take();
    EXPECT_TRUE(HasLine(taken, "no answer of the bus master to the read of cmd 0 offset 10 length 4"));
    EXPECT_TRUE(HasLine(taken, "unasked answer of the bus master dropped, cmd 0 offset 10"));
    EXPECT_TRUE(HasLine(taken, "unasked answer of the bus master dropped, cmd 1 offset 10"));
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
}

TEST_F(NVRAMSlaveTest, TheResetRecordIsReadFromCoreVersionOneTwoOn)
{
    struct Case
    {
        const char* coreVersion;
        Strings reset;
    };
    // The version part before a dash decides: 009.01-001.02 is past 001.02 and gets the record,
    // 001.01-001.02 is not. The empty text leaves NVRAMTestCore's version information in place,
    // and no record is entered.
    for (const Case& each : {Case{"001.01.000", {}}, Case{"001.02.000", {NVRAMSlaveMaster::RESET_TEXT}},
                             Case{"002.00.000", {NVRAMSlaveMaster::RESET_TEXT}},
                             // A hosted slave's text is the revision it announced: its firmware's first.
                             Case{"009.01-001.02", {NVRAMSlaveMaster::RESET_TEXT}}, Case{"001.01-001.02", {}},
                             Case{"", {}}})
    {
        SlaveCore slave(master, each.coreVersion);
        slave.core.Init(1, 5);
        EXPECT_EQ(Strings{NVRAMSlaveMaster::PANIC_TEXT}, slave.Entries("PANIC", slave.Queue().panicBuffer())) << each.coreVersion;
        EXPECT_EQ(each.reset, slave.Entries("RESET", slave.Queue().resetBuffer())) << each.coreVersion;
        EXPECT_EQ(Strings{}, slave.Entries("REVS", slave.Queue().revsBuffer()));
        slave.Stop();
        EXPECT_EQ(nullptr, slave.Queue().panicBuffer());
    }
}

TEST_F(NVRAMSlaveTest, APanicRecordThatCannotBeReadEntersNothingAndIsNamed)
{
    FileSystemForcedLines lines;
    // Set before WithQueue, as the record is read in the start phases. Only that command's answer
    // loses its last byte; other answers pass unchanged.
    master.SetTamper([](uint8_t& command, Data& payload, std::vector<Data>&) {
        if (command == NVRAMSlaveQueue::READ_PANIC)
            payload.pop_back();
    });
    // The body has to replace this value, so the empty list expected below means a buffer without
    // entries and not a body that ended early.
    Strings panicLines = {"none"};
    WithQueue([&](NVRAMSlaveQueue& queue) { ASSERT_NE(nullptr, queue.panicBuffer());
        panicLines = diag->entries("PANIC"); });
    EXPECT_EQ(Strings{}, panicLines);
    EXPECT_TRUE(HasLine(lines.Get(), "the PANIC record of the bus master cannot be read"));
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
}

TEST(NVRAMSlaveUnconnectedTest, WithoutTheConnectionNoticeTheSlaveStartsColdAndKeepsNothing)
{
    FileSystemTestRoot root;
    NVRAMHandlerProcess::resetFirstStartResult();
    NVRAMSlaveMaster master(false);
    FileSystemForcedLines lines;
    SlaveCore slave(master);
    slave.core.Init(1, 6);
    EXPECT_TRUE(slave.core.Handler().isColdStart());
    EXPECT_TRUE(slave.core.Write(slave.flashBlock, Bytes{9, 9, 9, 9}));
    EXPECT_TRUE(slave.core.Write(slave.periodic, Bytes{8, 8, 8, 8}));
    // The writes are accepted and can be read back within this run, but none reaches the master,
    // which has received no request at all, not even for the panic record.
    EXPECT_EQ((std::array<Bytes, 3>{Bytes{9, 9, 9, 9}, Bytes{8, 8, 8, 8}, DEFAULTS}), slave.Read());
    ASSERT_TRUE(slave.Settled());
    EXPECT_TRUE(master.Requests().empty());
    EXPECT_EQ(Strings{}, slave.Entries("PANIC", slave.Queue().panicBuffer()));
    EXPECT_TRUE(HasLine(lines.Get(), "no connection to the bus master"));
    NVRAMHandlerProcess::resetFirstStartResult();
}
}  // namespace
