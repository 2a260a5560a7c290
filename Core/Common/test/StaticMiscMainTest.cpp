#include "AppProcess.h"
#include "DiagKinds.h"
#include "DiagTestReceiver.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "GPInfoSignal.h"
#include "InitSignal.h"
#include "OSUtilBlock.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "StaticMiscMain.h"
#include "VeltoPowerSig.h"
#include "VersionInfo.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
const std::string ASSERTION_FILE = "FLASH/System/_forDiagAssertion.tmp";
const std::string RAMLOG_FILE = "FLASH/System/Ramlog.txt";
const std::string RESET_REASON_FILE = "FLASH/System/_forDiagRstReason.tmp";

// The static core's misc main in a block of its own with a fresh root folder and a main firmware
// identity; each Start runs its INIT phases as one start of the module.
class StaticMiscMainTest : public ::testing::Test
{
protected:
    StaticMiscMainTest() : block(OSUtil::CreateBlock("StaticMiscMainTestBlock", 0, "", true))
    {
        InBlock([] {
            VersionInfo::Init(VersionInfo::CORE_MAIN);
            VersionInfo::SetType("P5162K");
            VersionInfo::SetSerialNumber("DE12312345");
        });
    }
    ~StaticMiscMainTest() override
    {
        Stop();
        InBlock([] { VersionInfo::Deinit(); });
        OSUtil::KillBlock(block);
        EXPECT_EQ(expectedPanics, panics.Texts());
    }

    void InBlock(const std::function<void()>& body)
    {
        FunctionProcess runner("StaticMiscMainTestRunner", body, block);
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
    }
    // Makes the process and runs the INIT phases 1 to lastPhase.
    void Start(int32_t lastPhase)
    {
        diag.reset();  // the block has one diagnosis process at a time
        diag = std::make_unique<DiagTestReceiver>(block);
        InBlock([&] {
            initSignal = new InitSignal(block, 0);
            AppProcess::SetInitSignal(initSignal);
            process = std::make_unique<StaticMiscMain>();
            AppProcess::SetInitSignal(nullptr);
            process->Start();
            for (int32_t phase = 1; phase <= lastPhase; ++phase)
                runInitPhase(phase, initSignal);
        });
    }
    void Stop()
    {
        process.reset();
        if (initSignal != nullptr)
            InBlock([&] { initSignal->free(); });
        initSignal = nullptr;
    }
    std::vector<std::string> Entries(const char* name)
    {
        EXPECT_NE(nullptr, process->getBuffer(name)) << name;
        return diag->entries(name);
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
    std::vector<std::string> expectedPanics;
    int32_t block;
    // The block's diagnosis, new at each start as the process's own RAM buffers are.
    std::unique_ptr<DiagTestReceiver> diag;
    InitSignal* initSignal = nullptr;
    std::unique_ptr<StaticMiscMain> process;
};

TEST_F(StaticMiscMainTest, TheAssertionFileGoesIntoPanicAndIsDeleted)
{
    root.Write(ASSERTION_FILE, "assert one\nassert two\n");
    Start(3);
    EXPECT_EQ((std::vector<std::string>{"assert one", "assert two"}), Entries("PANIC"));
    EXPECT_FALSE(root.HostExists(ASSERTION_FILE));
}

TEST_F(StaticMiscMainTest, TheRecordsHaveTheirStorageKindsAndSizes)
{
    Start(2);
    const struct
    {
        const char* name;
        int32_t kind;
        int32_t lines;
        int32_t timeMode;
        uint16_t storedSize;  // the entry size and, with time stamps, their room
    } records[] = {
        {"PANIC", DIAG_FLASH, 100, 1, 4}, {"PANICSTACK", DIAG_RAM, 50, 1, 4},
        {"REVS", DIAG_FLASH, 10, 0, 16},  {"TON", DIAG_NVRAM, 10, 1, 18},
        {"SLAVE", DIAG_FLASH, 25, 0, 16}, {"SLAVEPROT", DIAG_RAM, 100, 0, 16},
        {"TCHG", DIAG_FLASH, 50, 0, 16},
    };
    for (const auto& record : records)
    {
        ASSERT_NE(nullptr, process->getBuffer(record.name)) << record.name;
        const DiagTestReceiver::BufferRegistration registration = diag->registration(record.name);
        EXPECT_EQ(record.kind, registration.kind) << record.name;
        EXPECT_EQ(record.lines, registration.lines) << record.name;
        EXPECT_EQ(record.timeMode, registration.timeMode) << record.name;
        EXPECT_EQ(record.storedSize, registration.entrySize) << record.name;
    }
}

TEST_F(StaticMiscMainTest, MissingStartUpFilesLeaveTheRecordsEmpty)
{
    Start(3);
    for (const char* name : {"PANIC", "PANICSTACK", "REVS", "TON", "SLAVE", "SLAVEPROT", "TCHG"})
        EXPECT_TRUE(Entries(name).empty()) << name;
}

TEST_F(StaticMiscMainTest, TheStackDumpGoesIntoPanicStackNewestFrameFirstAndHeaderLast)
{
    struct Case
    {
        std::string ramlog;
        std::vector<std::string> entries;
    };
    const std::string head = "crash at 12:00\nFrameAddress ReturnAddress FrameSize\n";
    const std::string frames = "  0x1000 0x2000 16\n  0x1100 0x2100 32\n  0x1200 0x2200 48\n";
    const std::vector<Case> cases = {
        {"0x9999 before the header\n" + head + frames + "end of dump\n0x7777\n",
         {"0x1200 0x2200 48", "0x1100 0x2100 32", "0x1000 0x2000 16", "FrameAddress ReturnAddress FrameSize"}},
        {head + frames, {}},
        {"no header\n" + frames + "end\n", {}},
    };
    for (const Case& testCase : cases)
    {
        root.Write(RAMLOG_FILE, testCase.ramlog);
        Start(3);
        EXPECT_EQ(testCase.entries, Entries("PANICSTACK")) << testCase.ramlog;
        EXPECT_EQ(testCase.ramlog, root.Read(RAMLOG_FILE)) << "the dump stays in place";
        Stop();
    }
}

TEST_F(StaticMiscMainTest, ResetReasonsGoIntoTimeOnAndTheFileIsDeleted)
{
    root.Write(RESET_REASON_FILE, "1700000000:WATCHDOG\n1700000100:POWERFAIL\n");
    Start(3);
    EXPECT_EQ((std::vector<std::string>{"1700000000,4,0", "1700000100,4,0"}), Entries("TON"));
    EXPECT_FALSE(root.HostExists(RESET_REASON_FILE));
}

TEST_F(StaticMiscMainTest, TheEndOfStartUpWritesPowerOnAndOneTypeChangePerNewIdentity)
{
    const uint32_t before = static_cast<uint32_t>(OSUtil::GetTime());
    Start(6);
    const std::vector<std::string> timeOn = Entries("TON");
    ASSERT_EQ(1u, timeOn.size());
    unsigned now = 0;
    unsigned kind = 9;
    unsigned reason = 9;
    ASSERT_EQ(3, std::sscanf(timeOn[0].c_str(), "%u,%u,%u", &now, &kind, &reason));
    EXPECT_LE(before, now);
    EXPECT_EQ(2u, kind);
    EXPECT_EQ(0u, reason);
    process->markTimeOn();
    ASSERT_EQ(2u, Entries("TON").size());
    EXPECT_EQ(",0,0", Entries("TON")[1].substr(Entries("TON")[1].find(','))) << "a time mark";
    EXPECT_EQ((std::vector<std::string>{"P5162K:DE12312345"}), Entries("TCHG"));
    InBlock([] {
        EXPECT_EQ("DE12312345", VersionInfo::GetLastSerialNumber());
        EXPECT_EQ("P5162K", VersionInfo::GetLastType());
        EXPECT_EQ("P5162K", VersionInfo::GetTrueType());
        EXPECT_EQ("P5162K", VersionInfo::GetOrigType());
    });
    Stop();

    // A restart adds no entry for the same identity.
    Start(6);
    EXPECT_EQ((std::vector<std::string>{}), Entries("TCHG")) << "same identity as before";
    Stop();

    InBlock([] { VersionInfo::SetSerialNumber("DE12399999"); });
    Start(6);
    EXPECT_EQ((std::vector<std::string>{"P5162K:DE12399999"}), Entries("TCHG"));
}

TEST_F(StaticMiscMainTest, SlaveEventsAndFilteredProtocolTextsGoIntoTheirRecordsFromPhaseTwo)
{
    Start(1);
    OSUtil::Send(new GPInfoSignal(0, 0, "too early"), process->GetPid());
    OSUtil::Send(new GPInfoSignal(1, 0, "early protocol"), process->GetPid());
    InBlock([&] { runInitPhase(2, initSignal); });
    for (const char* text : {"early protocol", "early protocol"})
        OSUtil::Send(new GPInfoSignal(1, 0, text), process->GetPid());
    OSUtil::Send(new GPInfoSignal(0, 0, "slave 3 joined"), process->GetPid());
    ASSERT_TRUE(WaitUntil([&] { return Entries("SLAVE").size() == 1; }));
    EXPECT_EQ((std::vector<std::string>{"slave 3 joined"}), Entries("SLAVE"));
    // The early text did not advance the filter: its first arrival in phase 2 is entered, the repeat not.
    EXPECT_EQ((std::vector<std::string>{"early protocol"}), Entries("SLAVEPROT"));
}

TEST_F(StaticMiscMainTest, BusPowerFollowsTheLastPowerSignal)
{
    Start(1);
    EXPECT_FALSE(process->busPowerOn());
    OSUtil::Send(new VeltoPowerSig(1), process->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return process->busPowerOn(); }));
    OSUtil::Send(new VeltoPowerSig(0), process->GetPid());
    EXPECT_TRUE(WaitUntil([&] { return !process->busPowerOn(); }));
}

TEST_F(StaticMiscMainTest, OneInstancePerProgram)
{
    EXPECT_EQ(nullptr, StaticMiscMain::getInstance());
    Start(1);
    EXPECT_EQ(process.get(), StaticMiscMain::getInstance());
    {
        StaticMiscMain second;
        EXPECT_EQ(&second, StaticMiscMain::getInstance());
    }
    expectedPanics = {"no such instance", "second instance"};
}
}  // namespace
