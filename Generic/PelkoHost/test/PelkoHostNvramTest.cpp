#include "RunningHost.h"
#include "TestFolder.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

// The module's non-volatile memory seen from outside: its files on FLASH, the COLD and WARM start, the
// shell's dumps and soft power switch, the end of the program as the power switch, and the debug
// commands over the command protocol.
namespace
{
constexpr unsigned FILES_ADDRESS = 241;
constexpr unsigned SHELL_ADDRESS = 243;
constexpr unsigned ASSERT_ADDRESS = 244;
constexpr unsigned DAMAGED_ADDRESS = 245;
constexpr unsigned INSTRUCTIONS_ADDRESS = 247;
constexpr unsigned STOP_ADDRESS = 248;
const std::string CORE = RunningHost::FIRST_CORE_TYPE;
const std::string STATIC_PROCESS = "StaticCore_NVRAMHandlerProcess";

// The block of the process that the start's process listing names; -1 when it names none.
int BlockOf(const std::string& output, const std::string& process)
{
    const size_t line = output.find(" " + process + ".");
    const size_t block = output.rfind(" Block id=0x", line);
    if (line == std::string::npos || block == std::string::npos)
        return -1;
    return static_cast<int>(std::stoul(output.substr(block + 12, 8), nullptr, 16));
}

// The trace lines a shell line prints, up to its end.
std::vector<std::string> ShellLines(RunningHost& host, const std::string& line)
{
    std::istringstream text(RunningHost::ShellCallsOutput(host.Program(), {line}));
    std::vector<std::string> lines;
    for (std::string next; std::getline(text, next);)
        lines.push_back(next);
    return lines;
}

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& pattern)
{
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (std::regex_match(line, std::regex(pattern)))
            found.push_back(line);
    return found;
}

// The address and the bytes of an allocation as the allocation dump prints it.
struct DumpedAllocation
{
    int address = -1;
    std::string bytes;
};

DumpedAllocation FindAllocation(const std::vector<std::string>& dump, const std::string& name)
{
    DumpedAllocation found;
    for (const std::string& line : dump)
    {
        if (line.compare(0, name.size() + 1, name + " ") != 0)
            continue;
        std::istringstream fields(line.substr(28));
        std::string size;
        std::string address;
        fields >> size >> address;
        found.address = static_cast<int>(std::stoul(address, nullptr, 16));
        for (std::string byte; fields >> byte;)
            found.bytes += static_cast<char>(std::stoul(byte, nullptr, 16));
    }
    return found;
}

bool EndsCleanly(RunningHost& host)
{
    const int exit = host.Stop();
    return WIFEXITED(exit) && WEXITSTATUS(exit) == 0;
}

// A fresh root starts COLD and writes its files; the next start is WARM; the stop signal saves the
// memory as the power switch does, so the next start has what the run wrote.
TEST(PelkoHostNvramTest, AFreshRootStartsColdWithItsFilesAndTheNextStartIsWarm)
{
    TestFolder root("PelkoHostNvramFiles");
    const std::string nv = root.Path() + "/FLASH/System/NV/";
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        RunningHost host(root, FILES_ADDRESS);
        ASSERT_TRUE(host.Ready());
        const int block = BlockOf(host.Program().ErrorOutput(), STATIC_PROCESS);
        ASSERT_NE(-1, block) << host.Program().ErrorOutput();
        const std::vector<std::string> status = ShellLines(host, "call NV_DumpStat(" + std::to_string(block) + ")");
        EXPECT_EQ(1u, Matching(status, STATIC_PROCESS + " Status :").size());
        EXPECT_EQ(3u, Matching(status, start == 0 ? "started COLD" : "started WARM").size());
        const std::vector<std::string> sizes =
            Matching(status, "total bytes : [0-9]+, used bytes : [0-9]+, free bytes : [0-9]+");
        ASSERT_EQ(3u, sizes.size());
        EXPECT_EQ(0u, sizes[0].rfind("total bytes : 20480, used bytes : ", 0));
        EXPECT_EQ(0u, sizes[2].rfind("total bytes : 102400, used bytes : ", 0));
        for (const char* file : {"NV_IMMEDIATE_0.bin", "NV_PERIODIC.bin", "NV_POWER.bin"})
            EXPECT_TRUE(std::filesystem::exists(nv + file)) << file;
        EXPECT_EQ(1024u, std::filesystem::file_size(nv + "NV_IMMEDIATE_0.bin"));
        // The version text leads every file.
        const std::string power = TestFolder::Read(nv + "NV_POWER.bin");
        EXPECT_EQ(0u, power.rfind(RunningHost::MODULE_TYPE, 0)) << power.substr(0, 30);
        EXPECT_EQ(power.substr(0, 30), TestFolder::Read(nv + "NV_PERIODIC.bin").substr(0, 30));
        // The per-block files of earlier runs are no more.
        EXPECT_FALSE(std::filesystem::exists(nv + CORE + "_Local_ModifyCounter.bin"));

        // The static misc main's power-on record (a periodic block) is in the memory: the dump shows it.
        const std::vector<std::string> dump = ShellLines(host, "call NV_DumpAlloc(" + std::to_string(block) + ")");
        EXPECT_EQ(1u, Matching(dump, STATIC_PROCESS + " Allocations :").size());
        EXPECT_EQ(3u, Matching(dump, "dumping storage type\\.\\.\\.").size());
        EXPECT_EQ(3u, Matching(dump, "Name                        Size  Address Data").size());
        EXPECT_EQ(3u, Matching(dump, std::string(58, '-')).size());
        // The power-on record of the diagnosis: its next slot's number, its last entry's time and ten slots.
        EXPECT_EQ(1u, Matching(dump, "StaticCore_TONLWrite +4  0x[0-9a-f]{4}( 0x[0-9a-f]{2}){4}").size());
        EXPECT_EQ(1u, Matching(dump, "StaticCore_TONLTime +4  0x[0-9a-f]{4}( 0x[0-9a-f]{2}){4}").size());
        EXPECT_EQ(10u, Matching(dump, "StaticCore_TON[0-9] +19  0x[0-9a-f]{4}( 0x[0-9a-f]{2}){19}").size());
        EXPECT_TRUE(EndsCleanly(host)) << host.Program().ErrorOutput();
    }
}

// The kept power-on records (periodic, saved by the program's end) grow by one at every start.
TEST(PelkoHostNvramTest, TheProgramsEndSavesWhatTheRunWroteAndTheNextStartReadsIt)
{
    TestFolder root("PelkoHostNvramEnd");
    size_t recordsBefore = 0;
    for (int start = 0; start < 3; ++start)
    {
        SCOPED_TRACE(start);
        RunningHost host(root, FILES_ADDRESS + 1);
        ASSERT_TRUE(host.Ready());
        const int block = BlockOf(host.Program().ErrorOutput(), STATIC_PROCESS);
        const std::vector<std::string> dump = ShellLines(host, "call NV_DumpAlloc(" + std::to_string(block) + ")");
        // Ten slots of 19 bytes, each a block of its own; a used slot holds its line.
        size_t kept = 0;
        for (int slot = 0; slot < 10; ++slot)
        {
            const std::string record = FindAllocation(dump, "StaticCore_TON" + std::to_string(slot)).bytes;
            ASSERT_EQ(19u, record.size()) << slot;
            kept += record[0] != '\0' ? 1 : 0;
        }
        EXPECT_EQ(recordsBefore + 1, kept);
        recordsBefore = kept;
        EXPECT_TRUE(EndsCleanly(host)) << host.Program().ErrorOutput();
    }
}

// The soft power switch writes the images again; a block without handler is named and refused.
TEST(PelkoHostNvramTest, TheShellsPowerSwitchSavesAndABlockWithoutHandlerIsNamed)
{
    TestFolder root("PelkoHostNvramShell");
    const std::string nv = root.Path() + "/FLASH/System/NV/";
    RunningHost host(root, SHELL_ADDRESS);
    ASSERT_TRUE(host.Ready());
    const int block = BlockOf(host.Program().ErrorOutput(), STATIC_PROCESS);
    ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(nv + "NV_PERIODIC.bin"); }));
    std::filesystem::remove(nv + "NV_PERIODIC.bin");
    std::filesystem::remove(nv + "NV_POWER.bin");
    (void)ShellLines(host, "call NV_PowerOff(" + std::to_string(block) + ")");
    EXPECT_TRUE(WaitUntil([&] {
        return std::filesystem::exists(nv + "NV_PERIODIC.bin") && std::filesystem::exists(nv + "NV_POWER.bin");
    }));
    const std::vector<std::string> refused = ShellLines(host, "call NV_DumpStat(99)");
    EXPECT_EQ(1u, Matching(refused, "NVRAMHandler : block 99 has no NVRAM handler").size());
    EXPECT_EQ(1u, Matching(refused, "Parameter error when executing 'NV_DumpStat.*").size());
    EXPECT_TRUE(EndsCleanly(host)) << host.Program().ErrorOutput();
}

TEST(PelkoHostNvramTest, TheAssertFlagIsSetAndAskedOverTheCommandProtocol)
{
    TestFolder root("PelkoHostNvramAssert");
    RunningHost host(root, ASSERT_ADDRESS);
    ASSERT_TRUE(host.Ready());
    HostController controller(host);
    const uint16_t unit = controller.Open(CORE, "IN");
    ASSERT_NE(HostController::REFUSED, unit);
    controller.ExpectAnswers(unit, {{"NV:~ASSERT?", "RA 00000 NV:~ASSERT 0"},
                                    {"NV:~ASSERT 1", "RA 00000 NV:~ASSERT 1"},
                                    {"NV:~ASSERT?", "RA 00000 NV:~ASSERT 1"},
                                    {"NV:~ASSERT 0", "RA 00000 NV:~ASSERT 0"},
                                    {"NV:~ASSERT?", "RA 00000 NV:~ASSERT 0"}});
}

// The texts of the slots of the non-volatile buffer of that name (name0 to name<slots - 1>) in a dump.
std::vector<std::string> SlotTexts(const std::vector<std::string>& dump, const std::string& name, int slots)
{
    std::vector<std::string> texts;
    for (int slot = 0; slot < slots; ++slot)
    {
        const std::string bytes = FindAllocation(dump, name + std::to_string(slot)).bytes;
        texts.push_back(bytes.substr(0, bytes.find('\0')));
    }
    return texts;
}

bool HasTextWith(const std::vector<std::string>& texts, const std::string& part)
{
    for (const std::string& text : texts)
        if (text.find(part) != std::string::npos)
            return true;
    return false;
}

// The instructions that a dynamic core's input unit takes go into the static core's instruction log
// "INST", a buffer in non-volatile memory: its lines are there again after the program's end and start.
TEST(PelkoHostNvramTest, TheInstructionLogKeepsItsLinesOverTheEndAndTheNextStart)
{
    TestFolder root("PelkoHostNvramInstructions");
    const std::string instruction = "NV:~ASSERT?";  // the exchange below asks it
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        RunningHost host(root, INSTRUCTIONS_ADDRESS);
        ASSERT_TRUE(host.Ready());
        const int block = BlockOf(host.Program().ErrorOutput(), STATIC_PROCESS);
        const std::string dump = "call NV_DumpAlloc(" + std::to_string(block) + ")";
        if (start == 0)
        {
            EXPECT_FALSE(HasTextWith(SlotTexts(ShellLines(host, dump), "StaticCore_INST", 10), instruction));
            HostController controller(host);
            const uint16_t unit = controller.Open(CORE, "IN");
            ASSERT_NE(HostController::REFUSED, unit);
            controller.ExpectAnswers(unit, {{"NV:~ASSERT?", "RA 00000 NV:~ASSERT 0"}});
            EXPECT_TRUE(WaitUntil([&] {
                return HasTextWith(SlotTexts(ShellLines(host, dump), "StaticCore_INST", 10), instruction);
            })) << "the instruction is not in the log";
        }
        else
        {
            const std::vector<std::string> texts = SlotTexts(ShellLines(host, dump), "StaticCore_INST", 10);
            EXPECT_TRUE(HasTextWith(texts, CORE + "_Local, ") && HasTextWith(texts, instruction))
                << ::testing::PrintToString(texts);
        }
        EXPECT_TRUE(EndsCleanly(host)) << host.Program().ErrorOutput();
    }
}

// The texts of the instruction log's lines, without their time, core and controller fields.
std::multiset<std::string> LoggedTexts(const std::vector<std::string>& slots)
{
    std::multiset<std::string> texts;
    const std::string core = CORE + "_Local, ";
    for (const std::string& slot : slots)
    {
        const size_t controller = slot.find(core);
        const size_t text = controller == std::string::npos ? controller : slot.find(", ", controller + core.size());
        if (text != std::string::npos)
            texts.insert(slot.substr(text + 2));
    }
    return texts;
}

// Every line that the input unit logged before the stop signal is in the log at the next start, even
// when the program is stopped right after the last answer, before the diagnosis has written it.
TEST(PelkoHostNvramTest, TheStopSignalRightAfterAnAnswerKeepsEveryLineOfTheInstructionLog)
{
    TestFolder root("PelkoHostNvramStop");
    // Five instructions and their answers: the ten lines of the log.
    const std::vector<std::pair<std::string, std::string>> exchanges = {
        {"NV:~ASSERT?", "RA 00000 NV:~ASSERT 0"},
        {"NV:~ASSERT 1", "RA 00000 NV:~ASSERT 1"},
        {"ACT:CNT? \"NOSUCH\"", "RE 00502 ACT:CNT \"NOSUCH\""},
        {"DIAG:CLMT? \"TONT\"", "RA 00000 DIAG:CLMT \"TONT\",0"},
        {"NV:~ASSERT 0", "RA 00000 NV:~ASSERT 0"},
    };
    std::multiset<std::string> sent;
    {
        RunningHost host(root, STOP_ADDRESS);
        ASSERT_TRUE(host.Ready());
        HostController controller(host);
        const uint16_t unit = controller.Open(CORE, "IN");
        ASSERT_NE(HostController::REFUSED, unit);
        for (const auto& [line, answer] : exchanges)
        {
            EXPECT_EQ(answer, controller.Ask(unit, line));
            sent.insert(line);
            sent.insert(answer);
        }
        EXPECT_TRUE(EndsCleanly(host)) << host.Program().ErrorOutput();
    }
    RunningHost host(root, STOP_ADDRESS);
    ASSERT_TRUE(host.Ready());
    const int block = BlockOf(host.Program().ErrorOutput(), STATIC_PROCESS);
    const std::vector<std::string> slots =
        SlotTexts(ShellLines(host, "call NV_DumpAlloc(" + std::to_string(block) + ")"), "StaticCore_INST", 10);
    EXPECT_EQ(sent, LoggedTexts(slots)) << ::testing::PrintToString(slots);
    EXPECT_TRUE(EndsCleanly(host)) << host.Program().ErrorOutput();
}

// A cut image and a time-table line that holds no line are each named with what was kept.
TEST(PelkoHostNvramTest, ADamagedImageOrBlockIsNamedWithWhatWasKept)
{
    TestFolder root("PelkoHostNvramDamaged");
    const std::string power = root.Path() + "/FLASH/System/NV/NV_POWER.bin";
    const std::string line = CORE + "_Local_TT_1";
    int address = -1;
    {
        RunningHost host(root, DAMAGED_ADDRESS);
        ASSERT_TRUE(host.Ready());
        const int block = BlockOf(host.Program().ErrorOutput(), STATIC_PROCESS);
        address = FindAllocation(ShellLines(host, "call NV_DumpAlloc(" + std::to_string(block) + ")"), line).address;
        ASSERT_LT(0, address);
        EXPECT_TRUE(EndsCleanly(host));
    }
    std::string image = TestFolder::Read(power);
    image.replace(static_cast<size_t>(address), 4, "x@??");
    TestFolder::Write(power, image);
    {
        RunningHost host(root, DAMAGED_ADDRESS);
        ASSERT_TRUE(host.Ready());
        EXPECT_TRUE(host.Program().WaitForErrorText("TTStorage: NV-RAM block " + line +
                                                    " is not read, it holds no time-table line; the line starts free\n"))
            << host.Program().ErrorOutput();
        EXPECT_TRUE(EndsCleanly(host));
    }
    {
        TestFolder::Write(power, TestFolder::Read(power).substr(0, 10));
        RunningHost host(root, DAMAGED_ADDRESS);
        ASSERT_TRUE(host.Ready());
        EXPECT_TRUE(host.Program().WaitForErrorText("NVRAMHandler: System/NV/NV_POWER.bin is not read, it holds 10 of the "))
            << host.Program().ErrorOutput();
        EXPECT_TRUE(EndsCleanly(host));
    }
    // Garbage of the right size: whole, but its version field is no firmware's.
    const std::string periodic = root.Path() + "/FLASH/System/NV/NV_PERIODIC.bin";
    TestFolder::Write(periodic, std::string(TestFolder::Read(periodic).size(), '\x5A'));
    RunningHost host(root, DAMAGED_ADDRESS);
    ASSERT_TRUE(host.Ready());
    const std::string cold = "NVRAMHandler: System/NV/NV_PERIODIC.bin is not read, its version field is not this "
                             "firmware's; the memory starts COLD\n";
    EXPECT_TRUE(host.Program().WaitForErrorText(cold)) << host.Program().ErrorOutput();
    const std::string& errors = host.Program().ErrorOutput();
    EXPECT_EQ(errors.find(cold), errors.rfind(cold));
    EXPECT_EQ(std::string::npos, errors.find("NV_POWER.bin is not read")) << errors;
}
}  // namespace
