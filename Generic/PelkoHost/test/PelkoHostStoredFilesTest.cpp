#include "ResidentMemory.h"
#include "RunningHost.h"
#include "SmallDrive.h"
#include "TestFolder.h"
#include "TextOccurrences.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/types.h>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

// The program's stored files seen from outside: a file being replaced over the file-transfer unit stays
// until its last block has come, non-volatile blocks survive a kill in the middle of their writes, the
// temporary files that a kill leaves are gone at the next start, and a stored file that is cut, longer
// than it can be or holds garbage is named in the trace output with what was kept.
namespace
{
constexpr unsigned TRANSFER_ADDRESS = 231;
constexpr unsigned KILL_ADDRESS = 232;
constexpr unsigned LEFTOVER_ADDRESS = 233;
constexpr unsigned DAMAGED_ADDRESS = 234;
constexpr unsigned FULL_FLASH_ADDRESS = 221;
constexpr unsigned LONG_NV_ADDRESS = 237;
constexpr unsigned ANNOTATION_ADDRESS = 242;
constexpr size_t FIFTY_MEGABYTES = 50u << 20;

// The buffers of a file-transfer unit: one of 4096 bytes each way.
constexpr char TRANSFER_BUFFERS[] = "\x01\x10\x00\x01\x10\x00";
const std::string CORE = RunningHost::FIRST_CORE_TYPE;

std::string Word(uint16_t value)
{
    return {static_cast<char>(value >> 8), static_cast<char>(value & 0xFF)};
}
std::string Request(char opcode, const std::string& path)
{
    return std::string(1, opcode) + path;
}
std::string DataBlock(uint16_t number, const std::string& data)
{
    return "\x03" + Word(number) + data;
}
std::string Ack(uint16_t number)
{
    return "\x04" + Word(number);
}

// The host path of the first file of that name under folder; empty when there is none.
std::string FindFile(const std::string& folder, const std::string& name)
{
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        if (it->path().filename() == name)
            return it->path().string();
    return "";
}

// The program over root for one run, with one controller and an input unit of its first module core.
struct InputRun
{
    InputRun(const TestFolder& root, unsigned last)
        : host(root, last), controller(host), unit(controller.Open(CORE, "IN"))
    {
    }
    bool Ready() const { return host.Ready() && unit != HostController::REFUSED; }
    std::string Ask(const std::string& line) { return controller.Ask(unit, line); }

    RunningHost host;
    HostController controller;
    const uint16_t unit;
};

void WriteFile(const std::string& path, const std::string& content)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    TestFolder::Write(path, content);
}

// A write that its controller gives up, and one cut by a kill, both leave the file it was to replace.
TEST(PelkoHostStoredFilesTest, AFileBeingReplacedOverTheTransferUnitStaysUntilItsLastBlock)
{
    TestFolder root("PelkoHostStoredFilesTransfer");
    RunningHost host(root, TRANSFER_ADDRESS);
    ASSERT_TRUE(host.Ready());
    const std::string path = "RAM:/FTRANS/keep.bin";
    const std::string newBlock(4093, 'n');
    {
        HostController controller(host);
        const uint16_t unit = controller.Open(CORE, "FI", TRANSFER_BUFFERS);
        ASSERT_NE(HostController::REFUSED, unit);
        ASSERT_EQ(Ack(0), controller.Ask(unit, Request('\x01', path)));
        ASSERT_EQ(Ack(1), controller.Ask(unit, DataBlock(1, "old content")));
        // A second write sends its first block; then the controller goes.
        ASSERT_EQ(Ack(0), controller.Ask(unit, Request('\x01', path)));
        ASSERT_EQ(Ack(1), controller.Ask(unit, DataBlock(1, newBlock)));
    }
    HostController controller(host);
    const uint16_t unit = controller.Open(CORE, "FI", TRANSFER_BUFFERS);
    ASSERT_NE(HostController::REFUSED, unit);
    // The unit of the connection that went is closed with it; the file reads back as it was.
    EXPECT_TRUE(WaitUntil([&] { return controller.Ask(unit, Request('\x02', path)) == DataBlock(1, "old content"); }));

    // A new request ends the read; the write it starts is cut by a kill.
    ASSERT_EQ(Ack(0), controller.Ask(unit, Request('\x01', path)));
    ASSERT_EQ(Ack(1), controller.Ask(unit, DataBlock(1, newBlock)));
    host.Program().Signal(SIGKILL);
    host.Stop();
    const std::string file = FindFile(root.Path() + "/RAM", "keep.bin");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ("old content", TestFolder::Read(file));
}

// A line of time-table entries of the test parameter, at the times 0.10 to 0.49 minutes, whose values
// change from line to line.
std::string Entries(int line)
{
    std::string text;
    for (int entry = 0; entry < 40; ++entry)
        text += (entry == 0 ? "" : ";") + std::string("AT:~TESTPAR1 0.") + std::to_string(10 + entry) + "," +
                std::to_string((line + entry) % 9);
    return text;
}

// Whether the process has stopped (state "T" after the name in its stat line).
bool IsStopped(pid_t pid)
{
    const std::string stat = TestFolder::Read("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(") ");
    return name != std::string::npos && stat.compare(name + 2, 1, "T") == 0;
}

// The block files of the folder that are empty.
std::vector<std::string> EmptyBlockFiles(const std::string& folder)
{
    std::vector<std::string> empty;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator(folder, error); it != std::filesystem::directory_iterator();
         it.increment(error))
        if (it->path().extension() == ".bin" && it->file_size(error) == 0 && !error)
            empty.push_back(it->path().filename().string());
    return empty;
}

// Halted at random moments under a stream of time-table commands (as a kill would halt it) and at last
// killed, the program never leaves a non-volatile block file empty, and the next start reads every
// block whole.
TEST(PelkoHostStoredFilesTest, KillsUnderAStreamOfTimeTableCommandsLeaveEveryNonVolatileBlockWhole)
{
    constexpr int STARTS = 3;
    constexpr int LINES = 6;
    constexpr int HALTS_PER_LINE = 20;
    TestFolder root("PelkoHostStoredFilesKill");
    root.WriteTestModeFile();
    const std::string nvFolder = root.Path() + "/FLASH/System/NV";
    std::mt19937 random(20270101);
    std::uniform_int_distribution<int> pause(0, 3000);
    std::uniform_int_distribution<int> lastLine(0, LINES - 1);
    for (int start = 0; start < STARTS; ++start)
    {
        SCOPED_TRACE(start);
        InputRun run(root, KILL_ADDRESS);
        ASSERT_TRUE(run.Ready());
        RunningHost& host = run.host;
        EXPECT_EQ(std::string::npos, host.Program().ErrorOutput().find("NVRAMHandler: System/NV/"))
            << host.Program().ErrorOutput();
        const pid_t pid = host.Program().Pid();
        const int killedIn = lastLine(random);
        for (int line = 0; line <= killedIn; ++line)
        {
            run.controller.SendUnit(run.unit, line % 2 == 1 ? std::string("AT:DEL") : Entries(line));
            for (int halt = 0; halt < HALTS_PER_LINE; ++halt)
            {
                std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
                kill(pid, SIGSTOP);
                ASSERT_TRUE(WaitUntil([&] { return IsStopped(pid); }));
                EXPECT_EQ(std::vector<std::string>{}, EmptyBlockFiles(nvFolder)) << "line " << line;
                if (line == killedIn && halt == HALTS_PER_LINE - 1)
                    break;
                kill(pid, SIGCONT);
            }
            if (line < killedIn)
                (void)run.controller.AnswerOn(run.unit);
        }
        host.Program().Signal(SIGKILL);
        host.Stop();
        EXPECT_EQ(std::vector<std::string>{}, EmptyBlockFiles(nvFolder));
    }
}

// The temporary files that writes cut short by a kill left in the program's own stores are removed at
// the next start, before the stores read their files.
TEST(PelkoHostStoredFilesTest, TemporaryFilesLeftByAKillAreRemovedAtTheNextStart)
{
    TestFolder root("PelkoHostStoredFilesLeftovers");
    const std::string flash = root.Path() + "/FLASH/";
    const std::string core = flash + CORE + "_Local/";
    const std::vector<std::string> leftovers = {
        flash + "VersInfo.txt.tmp",
        flash + "System/NV/NV_POWER.bin.tmp",
        core + "Registry/Reg_Robot.REG.tmp",
        core + "FileData/Data/ABC.tmp",
        core + "FileData/Meth/M1.tmp",
        core + "ld.bin.ld.tmp",
        core + "Diag/Cnt.tmp",
        core + "Diag/Buf/FTRANSPJOBS.tmp",
        flash + "StaticCore/Diag/Buf/FTCHG.tmp",
        root.Path() + "/RAM/" + CORE + "_Local/FTRANS/0000AB00.tmp",
    };
    for (const std::string& leftover : leftovers)
        WriteFile(leftover, "cut");
    // Files of those folders that are no leftovers stay.
    WriteFile(core + "FileData/Data/KEEP", "@@K\nv\n");
    WriteFile(core + "loaded.tmp", "a file an image wrote");
    InputRun run(root, LEFTOVER_ADDRESS);
    ASSERT_TRUE(run.Ready());
    EXPECT_EQ("RA 00000 FILE:DATA \"KEEP\",\"K\",\"v\"", run.Ask("FILE:DATA? \"KEEP\",\"K\""));
    for (const std::string& leftover : leftovers)
        EXPECT_TRUE(WaitUntil([&] { return !std::filesystem::exists(leftover); })) << leftover;
    EXPECT_EQ("a file an image wrote", TestFolder::Read(core + "loaded.tmp"));
}

// A data file and the version file that are cut or garbage are each named (the non-volatile memory's
// files: PelkoHostNvramTest) in one line that says what was kept; the other files are read as before.
TEST(PelkoHostStoredFilesTest, DamagedStoredFilesAreNamedWithWhatWasKept)
{
    TestFolder root("PelkoHostStoredFilesDamaged");
    const std::string flash = root.Path() + "/FLASH/";
    const std::string core = flash + CORE + "_Local/";
    WriteFile(core + "FileData/Data/ABC", "garbage\n@@K\nv\n");
    WriteFile(core + "FileData/Data/GOOD", "@@K\nv\n");
    std::filesystem::create_directories(core + "FileData/Data/DIR/inner");
    WriteFile(flash + "VersInfo.txt", "15\nType\nP5160K\nSer");
    InputRun run(root, DAMAGED_ADDRESS);
    ASSERT_TRUE(run.Ready());
    EXPECT_EQ("RE 00205 FILE:DATA \"ABC\",\"K\"", run.Ask("FILE:DATA? \"ABC\",\"K\""));
    EXPECT_EQ("RE 00205 FILE:DATA \"ABC\",\"X\"", run.Ask("FILE:DATA? \"ABC\",\"X\""));
    EXPECT_EQ("RA 00000 FILE:DATA \"GOOD\",\"K\",\"v\"", run.Ask("FILE:DATA? \"GOOD\",\"K\""));
    EXPECT_EQ("RE 00205 FILE:DATA \"DIR\",\"K\"", run.Ask("FILE:DATA? \"DIR\",\"K\""));
    EXPECT_EQ("RE 00205 FILE:DATA \"DIR\",\"X\"", run.Ask("FILE:DATA? \"DIR\",\"X\""));
    // The serial number and the name that the cut file lost are their defaults now: the line says so.
    EXPECT_EQ("RA 00000 NAME \"\"", run.Ask("NAME?"));
    const std::vector<std::string> lines = {
        "MethodStore: FileData/Data/ABC is not read, its line 1 is no key line; the 0 keys before it are kept",
        "MethodStore: FileData/Data/DIR is not read, it is a folder; no key is read",
        "VersionStore: VersInfo.txt is not read, it ends after 1 of its 15 entries (cut); the entries before its end "
            "are kept, the others are unset",
        "VersInfo.txt: missing values set to their defaults: Revision \"\", BuildNo \"\", ResRevision \"\", "
            "ResBuildNo \"\", PrevRevision \"\", PrevBuildNo \"\", SerNo \"QXA0000000\", ColdStart \"true\", "
            "ManufactDate \"0\", OrigType \"\", TrueType \"\", LastType \"\", LastSerNo \"QXA0000000\", NickName \"\"",
    };
    ChildProcess& program = run.host.Program();
    for (const std::string& line : lines)
        EXPECT_TRUE(program.WaitForErrorText(line + "\n")) << line << "\n" << program.ErrorOutput();
    // Named once, also when it is read again.
    const std::string& errors = program.ErrorOutput();
    for (const std::string& line : lines)
        EXPECT_EQ(errors.find(line), errors.rfind(line)) << line;
    EXPECT_EQ(std::string::npos, errors.find("GOOD is not read"));
}
// A name that the full flash cannot take is refused with the write error; the old name stays, also
// after the restart.
TEST(PelkoHostStoredFilesTest, ANameThatAFullFlashCannotTakeIsRefusedAndTheOldOneStays)
{
    TestFolder root("PelkoHostStoredFilesFullFlash");
    const SmallDrive flash(root.Path() + "/FLASH", 8192);
    if (!flash.Mounted())
        GTEST_SKIP() << "needs the right to mount a small drive";
    {
        InputRun run(root, FULL_FLASH_ADDRESS);
        ASSERT_TRUE(run.Ready());
        ASSERT_EQ("RA 00000 NAME \"old\"", run.Ask("NAME \"old\""));
        flash.Fill();
        EXPECT_EQ("RE 00104 NAME \"new\"", run.Ask("NAME \"new\""));
        EXPECT_EQ("RA 00000 NAME \"old\"", run.Ask("NAME?"));
        EXPECT_TRUE(run.host.Program().WaitForErrorText("VersionStore: VersInfo.txt is not written, NickName keeps "
                                                         "its value\n"))
            << run.host.Program().ErrorOutput();
        flash.Empty();
    }
    InputRun run(root, FULL_FLASH_ADDRESS);
    ASSERT_TRUE(run.Ready());
    EXPECT_EQ("RA 00000 NAME \"old\"", run.Ask("NAME?"));
}

// A page file and the power-fail image with 50 MB appended are each named once as they are read; the
// memory starts COLD, which writes them again at their size, and so they are after the stop.
TEST(PelkoHostStoredFilesTest, NonVolatileFilesWithMegabytesAppendedAreNamedAndWrittenAgainAtTheirSize)
{
    TestFolder root("PelkoHostStoredFilesLongNv");
    const std::string nv = root.Path() + "/FLASH/System/NV/";
    {
        InputRun first(root, LONG_NV_ADDRESS);
        ASSERT_TRUE(first.Ready());
        ASSERT_EQ(0, first.host.Stop());
    }
    const struct
    {
        const char* file;
        const char* reason;
        size_t size = 0;
    } files[] = {
        {"NV_IMMEDIATE_0.bin", "it holds more than 1024 bytes; the immediate memory starts COLD",
         TestFolder::Read(nv + "NV_IMMEDIATE_0.bin").size()},
        {"NV_POWER.bin", "it holds more than the 102400 bytes of the image; the memory starts COLD",
         TestFolder::Read(nv + "NV_POWER.bin").size()},
    };
    for (const auto& each : files)
        TestFolder::Write(nv + each.file, TestFolder::Read(nv + each.file) + std::string(FIFTY_MEGABYTES, 'x'));
    InputRun run(root, LONG_NV_ADDRESS);
    ASSERT_TRUE(run.Ready());
    ChildProcess& program = run.host.Program();
    for (const auto& each : files)
    {
        const std::string line = std::string("NVRAMHandler: System/NV/") + each.file + " is not read, " + each.reason;
        EXPECT_TRUE(program.WaitForErrorText(line + "\n")) << line << "\n" << program.ErrorOutput();
    }
    EXPECT_EQ(0, run.host.Stop());
    for (const auto& each : files)
    {
        EXPECT_EQ(1u, Occurrences(program.ErrorOutput(), std::string("System/NV/") + each.file)) << program.ErrorOutput();
        EXPECT_EQ(each.size, std::filesystem::file_size(nv + each.file)) << each.file;
    }
}

// An annotation file of garbage, or 50 MB longer than its line, is named once as it is read and the
// annotation is empty; the program takes no more of the longer file into its memory than of a good one.
TEST(PelkoHostStoredFilesTest, AGarbageOrLengthenedAnnotationFileIsNamedAndNotTakenIntoMemory)
{
    TestFolder root("PelkoHostStoredFilesAnnotation");
    const std::string annotation = root.Path() + "/FLASH/" + CORE + "_Local/FileData/Admin/actAnno.ano";
    {
        InputRun first(root, ANNOTATION_ADDRESS);
        ASSERT_TRUE(first.Ready());
        ASSERT_EQ("RA 00000 FILE:ANNO \"first run\"", first.Ask("FILE:ANNO \"first run\""));
        ASSERT_EQ(0, first.host.Stop());
    }
    const std::string good = TestFolder::Read(annotation);
    ASSERT_EQ("first run\n", good);
    const struct
    {
        const char* name;
        std::string file;
        const char* reason;  // none: read
    } cases[] = {
        {"good", good, nullptr},
        {"garbage", std::string("\x8F\x00\x13garb\xFF\nage\x02", 13), "it holds a zero byte"},
        {"50 MB longer", good + std::string(FIFTY_MEGABYTES, 'x'), "it holds more than one line"},
    };
    size_t goodPeak = 0;
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        TestFolder::Write(annotation, each.file);
        InputRun run(root, ANNOTATION_ADDRESS);
        ASSERT_TRUE(run.Ready());
        ChildProcess& program = run.host.Program();
        EXPECT_EQ(each.reason != nullptr ? "RA 00000 FILE:ANNO \"\"" : "RA 00000 FILE:ANNO \"first run\"",
                  run.Ask("FILE:ANNO?"));
        const size_t peak = PeakResidentMegabytes(program.Pid());
        EXPECT_EQ(0, run.host.Stop());
        EXPECT_EQ(each.reason != nullptr ? 1u : 0u, Occurrences(program.ErrorOutput(), "FileData/Admin/actAnno.ano"))
            << program.ErrorOutput();
        if (each.reason == nullptr)
        {
            goodPeak = peak;
            continue;
        }
        const std::string line = std::string("MethodStore: FileData/Admin/actAnno.ano is not read, ") + each.reason +
                                 "; the annotation is empty\n";
        EXPECT_EQ(1u, Occurrences(program.ErrorOutput(), line)) << program.ErrorOutput();
        EXPECT_LE(peak, goodPeak + GROWTH_LIMIT_MB);
    }
}
}  // namespace
