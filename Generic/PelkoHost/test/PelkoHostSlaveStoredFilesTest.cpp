#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "SmallDrive.h"
#include "TestFolder.h"
#include "TextOccurrences.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <random>
#include <string>

// The stored files of a hosted slave's simulated hardware seen from outside: its version record and its
// NVRAM come back over a restart; damaged, each is named once in the trace output, and the slave starts
// from the defaults and runs; one that a full drive cannot take is named once and written once there is
// room again.
namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";
constexpr unsigned RECORD_ADDRESS = 114;
constexpr unsigned NVRAM_ADDRESS = 142;
constexpr unsigned FULL_DRIVE_ADDRESS = 249;
constexpr unsigned NVFLASH_ADDRESS = 250;

// The host path of the slave's file with suffix under the root folder; empty when there is none.
std::string SlaveFile(const TestFolder& root, const std::string& suffix)
{
    const std::string name = std::string(SLAVE_TYPE) + "_" + RunningHost::SERIAL + suffix;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root.Path(), error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == name)
            return it->path().string();
    return "";
}

// Bytes of a fixed pseudo-random sequence.
std::string Random(size_t size)
{
    std::mt19937 engine(2027);
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(engine());
    return bytes;
}

// The first start's value of the slave's test parameter, then its stop.
void SetFirstValue(RunningSlaveHost& started)
{
    HostController controller(started.host);
    const uint16_t unit = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    EXPECT_EQ("RA 00000 PPMP:DIVO 1.50", controller.Ask(unit, "PPMP:DIVO 1.5"));
}

// The program again over the root of the first start, with its slave; ready once the slave's core has
// passed its INIT phase 6 and its input unit is open.
struct SlaveRestart
{
    SlaveRestart(const RunningSlaveHost& started, unsigned address)
        : host(started.root, address, RunningSlaveHost::Arguments(started.pipe, SLAVE_TYPE)), controller(host)
    {
        ready = host.Ready() &&
                host.Program().WaitForErrorText(HostedCoreStartedLine(SLAVE_TYPE, RunningHost::SERIAL)) &&
                (unit = controller.OpenOnceKnown(SLAVE_TYPE, "IN")) != HostController::REFUSED;
    }
    std::string Ask(const std::string& line) { return controller.Ask(unit, line); }

    RunningHost host;
    HostController controller;
    uint16_t unit = HostController::REFUSED;
    bool ready = false;
};

// A version record of random bytes used to end the program at every start in the slave's core, whose
// version string it made too long: it is named once, and the slave starts with the record's defaults.
TEST(PelkoHostSlaveStoredFilesTest, ADamagedVersionRecordIsNamedAndTheSlaveRunsWithItsDefaults)
{
    RunningSlaveHost started("PelkoHostSlaveRecord", RECORD_ADDRESS, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    ASSERT_EQ(0, started.host.Stop());
    const std::string record = SlaveFile(started.root, "_VersionInfo.bin");
    ASSERT_FALSE(record.empty());
    TestFolder::Write(record, Random(2048));

    SlaveRestart again(started, RECORD_ADDRESS);
    ChildProcess& program = again.host.Program();
    ASSERT_TRUE(again.ready) << program.ErrorOutput();
    EXPECT_EQ(1u, Occurrences(program.ErrorOutput(), record)) << program.ErrorOutput();
    const std::string named = "VersionRecordSlaveSimulator: " + record +
                              " is not read, its field 0 holds no text; the record holds its defaults";
    EXPECT_EQ(1u, Occurrences(program.ErrorOutput(), named))
        << program.ErrorOutput();
    EXPECT_EQ("RA 00000 LGHT 1", again.Ask("LGHT?"));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("Invalid version string length")) << program.ErrorOutput();
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, again.host.Stop());
    StopHub(started.hub);
}

// A value kept in the slave's NVRAM survives a restart with a good file; a damaged file is named once and
// the slave's memory starts afresh with its defaults.
TEST(PelkoHostSlaveStoredFilesTest, AKeptValueSurvivesARestartAndADamagedNvramIsNamed)
{
    RunningSlaveHost started("PelkoHostSlaveNvram", NVRAM_ADDRESS, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    SetFirstValue(started);
    ASSERT_EQ(0, started.host.Stop());
    const std::string nvram = SlaveFile(started.root, "_NVRAM.bin");
    ASSERT_FALSE(nvram.empty());
    {
        SlaveRestart kept(started, NVRAM_ADDRESS);
        ASSERT_TRUE(kept.ready) << kept.host.Program().ErrorOutput();
        EXPECT_EQ("RA 00000 PPMP:DIVO 1.50", kept.Ask("PPMP:DIVO?"));
        // Nothing that the slave and its core stored is named.
        EXPECT_EQ(0u, Occurrences(kept.host.Program().ErrorOutput(), " is not read, ")) << kept.host.Program().ErrorOutput();
        ASSERT_EQ(0, kept.host.Stop());
    }
    TestFolder::Write(nvram, Random(3780));

    SlaveRestart damaged(started, NVRAM_ADDRESS);
    ChildProcess& program = damaged.host.Program();
    ASSERT_TRUE(damaged.ready) << program.ErrorOutput();
    EXPECT_EQ(1u, Occurrences(program.ErrorOutput(), nvram)) << program.ErrorOutput();
    const std::string named =
        "NvramSlaveSimulator: " + nvram + " is not read, its version field holds no text; the NVRAM starts afresh";
    EXPECT_EQ(1u, Occurrences(program.ErrorOutput(), named))
        << program.ErrorOutput();
    EXPECT_EQ("RA 00000 PPMP:DIVO 0.00", damaged.Ask("PPMP:DIVO?"));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, damaged.host.Stop());
    StopHub(started.hub);
}

// With the slave's folder full, a set value is answered and kept in the slave's memory, and its NVRAM
// file, which the saves cannot write, is named once; once there is room the next save writes it, and the
// value survives a restart.
TEST(PelkoHostSlaveStoredFilesTest, AnNvramAFullDriveCannotTakeIsNamedOnceAndWrittenOnceThereIsRoom)
{
    RunningSlaveHost started("PelkoHostSlaveFullDrive", FULL_DRIVE_ADDRESS, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    SetFirstValue(started);
    ASSERT_EQ(0, started.host.Stop());
    const std::string nvram = SlaveFile(started.root, "_NVRAM.bin");
    ASSERT_FALSE(nvram.empty());
    // The slave's files move to a small drive of their own.
    const std::filesystem::path folder = std::filesystem::path(nvram).parent_path();
    std::map<std::filesystem::path, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        files[entry.path()] = TestFolder::Read(entry.path().string());
    const SmallDrive drive(folder.string(), 256);
    if (!drive.Mounted())
        GTEST_SKIP() << "needs the right to mount a small drive";
    for (const auto& [path, content] : files)
        TestFolder::Write(path.string(), content);
    const std::string unwritten = "NvramSlaveSimulator : cannot write " + nvram + "\n";
    {
        SlaveRestart full(started, FULL_DRIVE_ADDRESS);
        ChildProcess& program = full.host.Program();
        ASSERT_TRUE(full.ready) << program.ErrorOutput();
        drive.Fill();
        const std::string before = TestFolder::Read(nvram);
        EXPECT_EQ("RA 00000 PPMP:DIVO 2.50", full.Ask("PPMP:DIVO 2.5"));
        EXPECT_EQ("RA 00000 PPMP:DIVO 2.50", full.Ask("PPMP:DIVO?"));
        EXPECT_TRUE(program.WaitForErrorText(unwritten)) << program.ErrorOutput();
        EXPECT_EQ(before, TestFolder::Read(nvram));
        drive.Empty();
        // The next save puts the kept image in the file.
        EXPECT_TRUE(WaitUntil([&] { return TestFolder::Read(nvram) != before; }));
        ASSERT_EQ(0, full.host.Stop());
        EXPECT_EQ(1u, Occurrences(program.ErrorOutput(), unwritten)) << program.ErrorOutput();
    }
    SlaveRestart again(started, FULL_DRIVE_ADDRESS);
    ASSERT_TRUE(again.ready) << again.host.Program().ErrorOutput();
    EXPECT_EQ("RA 00000 PPMP:DIVO 2.50", again.Ask("PPMP:DIVO?"));
    EXPECT_EQ(0u, Occurrences(again.host.Program().ErrorOutput(), nvram)) << again.host.Program().ErrorOutput();
    EXPECT_EQ(0, again.host.Stop());
    StopHub(started.hub);
}

// An NVFLASH of the right size that is neither an erased flash nor holds a signed bank is named once; an
// erased one is not; the slave runs with either.
TEST(PelkoHostSlaveStoredFilesTest, ARandomNvflashIsNamedAndAnErasedOneIsNot)
{
    RunningSlaveHost started("PelkoHostSlaveNvflash", NVFLASH_ADDRESS, SLAVE_TYPE);
    ASSERT_TRUE(started.ready) << started.host.Program().ErrorOutput();
    ASSERT_EQ(0, started.host.Stop());
    const std::string nvflash = SlaveFile(started.root, "_NVFLASH.bin");
    ASSERT_FALSE(nvflash.empty());
    const struct
    {
        const char* name;
        std::string file;
        bool named;
    } cases[] = {
        {"random", Random(16384), true},
        {"erased", std::string(16384, '\xFF'), false},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        TestFolder::Write(nvflash, each.file);
        SlaveRestart again(started, NVFLASH_ADDRESS);
        ChildProcess& program = again.host.Program();
        ASSERT_TRUE(again.ready) << program.ErrorOutput();
        EXPECT_EQ(each.named ? 1u : 0u, Occurrences(program.ErrorOutput(), nvflash)) << program.ErrorOutput();
        const std::string named = "NvramSlaveSimulator: " + nvflash +
                                  " is not read, it is neither erased nor holds a signed bank; the NVFLASH starts erased";
        EXPECT_EQ(each.named ? 1u : 0u, Occurrences(program.ErrorOutput(), named)) << program.ErrorOutput();
        EXPECT_EQ("RA 00000 LGHT 1", again.Ask("LGHT?"));
        EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
        EXPECT_EQ(0, again.host.Stop());
    }
    StopHub(started.hub);
}
}  // namespace
