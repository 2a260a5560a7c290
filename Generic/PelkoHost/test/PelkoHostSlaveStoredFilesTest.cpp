#include "RunningHost.h"
#include "RunningSlaveHost.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>

// The stored files of a hosted slave's simulated hardware seen from outside: its version record and its
// NVRAM come back over a restart; damaged, each is named once in the trace output, and the slave starts
// from the defaults and runs.
namespace
{
constexpr char SLAVE_TYPE[] = "P5107K";
constexpr unsigned RECORD_ADDRESS = 114;
constexpr unsigned NVRAM_ADDRESS = 142;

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

// How often the text occurs in the output.
size_t Count(const std::string& output, const std::string& text)
{
    size_t count = 0;
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++count;
    return count;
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
    EXPECT_EQ(1u, Count(program.ErrorOutput(), record)) << program.ErrorOutput();
    const std::string named = "VersionRecordSlaveSimulator: " + record +
                              " is not read, its field 0 holds no text; the record holds its defaults";
    EXPECT_EQ(1u, Count(program.ErrorOutput(), named))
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
    {
        HostController controller(started.host);
        const uint16_t unit = controller.OpenOnceKnown(SLAVE_TYPE, "IN");
        ASSERT_NE(HostController::REFUSED, unit);
        EXPECT_EQ("RA 00000 PPMP:DIVO 1.50", controller.Ask(unit, "PPMP:DIVO 1.5"));
    }
    ASSERT_EQ(0, started.host.Stop());
    const std::string nvram = SlaveFile(started.root, "_NVRAM.bin");
    ASSERT_FALSE(nvram.empty());
    {
        SlaveRestart kept(started, NVRAM_ADDRESS);
        ASSERT_TRUE(kept.ready) << kept.host.Program().ErrorOutput();
        EXPECT_EQ("RA 00000 PPMP:DIVO 1.50", kept.Ask("PPMP:DIVO?"));
        // Nothing that the slave and its core stored is named.
        EXPECT_EQ(0u, Count(kept.host.Program().ErrorOutput(), " is not read, ")) << kept.host.Program().ErrorOutput();
        ASSERT_EQ(0, kept.host.Stop());
    }
    TestFolder::Write(nvram, Random(3780));

    SlaveRestart damaged(started, NVRAM_ADDRESS);
    ChildProcess& program = damaged.host.Program();
    ASSERT_TRUE(damaged.ready) << program.ErrorOutput();
    EXPECT_EQ(1u, Count(program.ErrorOutput(), nvram)) << program.ErrorOutput();
    const std::string named =
        "NvramSlaveSimulator: " + nvram + " is not read, its version field holds no text; the NVRAM starts afresh";
    EXPECT_EQ(1u, Count(program.ErrorOutput(), named))
        << program.ErrorOutput();
    EXPECT_EQ("RA 00000 PPMP:DIVO 0.00", damaged.Ask("PPMP:DIVO?"));
    EXPECT_EQ(std::string::npos, program.ErrorOutput().find("PANIC")) << program.ErrorOutput();
    EXPECT_EQ(0, damaged.host.Stop());
    StopHub(started.hub);
}
}  // namespace
