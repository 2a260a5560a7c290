/*
 * Runs the non-volatile memory handler on simulated cores with real files in a temporary root and
 * checks who owns a handler, what each start reads back and when data reaches a file. Blocks are
 * allocated before the start, the INIT phases load or create the images, and the DEINIT phases
 * save them; a restart is played by destroying the cores and building new ones on the same folder.
 * The result of the first start is shared by the whole program, so it is reset between simulated
 * restarts. Calls to the handler run inside a core, because the handler found depends on the
 * calling core.
 */
#include "FileSystemForcedLines.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "ManualTimers.h"
#include "NVRAMHandlerProcess.h"
#include "NVRAMImageStorage.h"
#include "NVRAMTestCore.h"
#include "PanicRecorder.h"
#include "PendingWrites.h"
#include "TimeOverSignal.h"
#include "VersionInfo.h"
#include "OSUtilSignal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace
{
using Bytes = std::array<uint8_t, 4>;
using Strings = std::vector<std::string>;

// Four different bytes without a zero: the tests compare file contents with string literals, which
// a zero byte would cut short.
constexpr Bytes DEFAULTS = {1, 2, 3, 4};

class NVRAMHandlerTest : public ::testing::Test
{
protected:
    // The result outlives a handler and influences later starts, so it is cleared on both sides of
    // each test.
    NVRAMHandlerTest() { NVRAMHandlerProcess::resetFirstStartResult(); }
    ~NVRAMHandlerTest() override { NVRAMHandlerProcess::resetFirstStartResult(); }

    // The handler of core's block after its create: one of its own, or shared.
    static NVRAMHandler* Create(const TestCore& core)
    {
        // create returns nothing, so its success is read from exists; the handler is asked for
        // only if there is one, and a refusal gives null.
        NVRAMHandler* handler = nullptr;
        core.Run([&] {
            NVRAMHandler::create();
            handler = NVRAMHandler::exists() ? NVRAMHandler::instanceForCore() : nullptr;
        });
        return handler;
    }
    static void Destroy(const TestCore& core)
    {
        core.Run([] { NVRAMHandler::destroy(); });
    }
    std::string Flash(const std::string& path) const { return root.Folder() + "/FLASH/" + path; }
    std::string Nv(const std::string& name) const { return Flash("System/NV/" + name); }
    std::string Content(const std::string& path) const
    {
        // A missing file gives an empty string, so a wait on the content or size can begin before
        // the file exists.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Put(const std::string& path, const std::string& bytes) const
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    FileSystemTestRoot root;
    PanicRecorder panics;
};

TEST_F(NVRAMHandlerTest, TheStaticCoreHandlerServesTheModuleCoresAndOtherHostsHaveTheirOwn)
{
    // The module core tries first, before there is a handler to share, and is refused with a
    // panic. The same core succeeds later, once the static core has created its handler.
    TestCore module("NvModuleBefore", 4);
    EXPECT_EQ(nullptr, Create(module));
    EXPECT_EQ(Strings{"NVRAMHandler : Dynamic core before static core"}, panics.Texts());

    TestCore staticCore("NvStatic", 2);
    NVRAMHandler* shared = Create(staticCore);
    ASSERT_NE(nullptr, shared);
    EXPECT_EQ(shared, Create(module));
    TestCore slave("NvSlave", 6);
    TestCore remote("NvRemote", 7);
    TestCore oem("NvOem", 8);
    // Types 6, 7 and 8 need no static core and each get a handler other than the shared one.
    for (const TestCore* own : {&slave, &remote, &oem})
    {
        NVRAMHandler* handler = Create(*own);
        EXPECT_NE(nullptr, handler);
        EXPECT_NE(shared, handler);
    }
    TestCore resident("NvResident", 3);
    TestCore secondStatic("NvStatic2", 2);
    // Type 3 may not have a handler at all, and a second core of type 2 is refused while the first
    // one holds the shared handler.
    EXPECT_EQ(nullptr, Create(resident));
    EXPECT_EQ(nullptr, Create(secondStatic));
    EXPECT_EQ((Strings{"NVRAMHandler : Dynamic core before static core", "NVRAMHandler : Core type not allowed",
                       "NVRAMHandler : 2nd static core"}),
              panics.Texts());

    // The module core leaves the shared handler to the static core.
    Destroy(module);
    staticCore.Run([&] { EXPECT_EQ(shared, NVRAMHandler::instanceForCore()); });
    for (const TestCore* core : {&staticCore, &slave, &remote, &oem})
        Destroy(*core);
    // Destroying the handlers adds no panic to the three caused above.
    EXPECT_EQ(3u, panics.Texts().size()) << panics.Texts().back();
    module.Run([] { EXPECT_FALSE(NVRAMHandler::exists()); });
}

// The three blocks of one module core, one per class, and what they hold.
struct ModuleBlocks
{
    // -1 is what a refused allocation returns, so an unallocated block cannot be confused with
    // handle 0.
    int32_t immediate = -1;
    int32_t periodic = -1;
    int32_t power = -1;

    void Allocate(NVRAMTestCore& module)
    {
        immediate = module.Allocate("Imm", 4, DEFAULTS.data(), NVRAMHandler::CLASS_IMMEDIATE);
        periodic = module.Allocate("Per", 4, DEFAULTS.data(), NVRAMHandler::CLASS_PERIODIC);
        power = module.Allocate("Pow", 4, DEFAULTS.data(), NVRAMHandler::CLASS_POWER_FAIL);
    }
    std::array<Bytes, 3> Read(NVRAMTestCore& module) const
    {
        // The order immediate, periodic, power-fail is the one used by the expected arrays of all
        // tests.
        return {module.Read<Bytes>(immediate), module.Read<Bytes>(periodic), module.Read<Bytes>(power)};
    }
};

// A static core and a module core with the three blocks.
struct StaticAndModule
{
    // The static core is built first because the module core shares its handler, and members are
    // destroyed in reverse, so the module core also leaves first. The blocks are allocated here
    // because the handler refuses allocations after the start.
    explicit StaticAndModule(const std::string& revision = "01.00")
        : staticCore("NvStatic", 2, revision), module("NvModule", 4)
    {
        blocks.Allocate(module);
    }

    NVRAMTestCore staticCore;
    NVRAMTestCore module;
    ModuleBlocks blocks;
};

// A first start without the flash's system folder that writes the bytes into each of the three blocks and
// ends.
void StartFreshAndWriteEveryBlock(const std::string& systemFolder, const Bytes& written)
{
    // Without the folder the start is cold, and the reset keeps the result of an earlier round
    // from taking part.
    std::filesystem::remove_all(systemFolder);
    NVRAMHandlerProcess::resetFirstStartResult();
    StaticAndModule first;
    first.staticCore.Init(1, 6);
    for (int32_t handle : {first.blocks.immediate, first.blocks.periodic, first.blocks.power})
        first.module.Write(handle, written);
    // The DEINIT phases write the periodic and power-fail images; without them those two files
    // would still hold the defaults.
    first.staticCore.DeInit(1, 6);
}

TEST_F(NVRAMHandlerTest, AFreshStaticCoreStartsColdWithItsFilesAndTheNextStartIsWarmWithTheValuesWritten)
{
    const Bytes written = {9, 8, 7, 6};
    {
        StaticAndModule cores;
        NVRAMTestCore& staticCore = cores.staticCore;
        NVRAMTestCore& module = cores.module;
        const ModuleBlocks& blocks = cores.blocks;
        // The memory starts in phase 5, so after phase 4 there must be no file yet.
        staticCore.Init(1, 4);
        EXPECT_FALSE(std::filesystem::exists(Nv("NV_POWER.bin")));
        staticCore.Init(5, 5);
        EXPECT_TRUE(staticCore.Handler().isColdStart());
        EXPECT_EQ(1, NVRAMHandlerProcess::firstStartResult());
        EXPECT_EQ((std::array<Bytes, 3>{DEFAULTS, DEFAULTS, DEFAULTS}), blocks.Read(module));
        // The page of the one used slot, the power-fail image right after the start, the periodic one at
        // INIT phase 6; each begins with the version text, NUL padded.
        std::string version;
        // The version text is the own type, the revision and four more characters. It is padded to
        // the 30 bytes of the version field that opens each file.
        staticCore.Run([&] { version = VersionInfo::GetOwnType() + "01.000042"; });
        version.resize(30, '\0');
        // The immediate page is written by the handler's process, so the test waits for its full
        // size of 1024 bytes.
        ASSERT_TRUE(WaitUntil([&] { return Content(Nv("NV_IMMEDIATE_0.bin")).size() == 1024; }));
        EXPECT_EQ(version, Content(Nv("NV_IMMEDIATE_0.bin")).substr(0, 30));
        // The immediate memory keeps its entries in units of 128 bytes, so the first lies at 128.
        // The used bytes end at 256, within page 0, and so page 1 is not created.
        EXPECT_EQ("\x01\x02\x03\x04", Content(Nv("NV_IMMEDIATE_0.bin")).substr(128, 4));
        EXPECT_FALSE(std::filesystem::exists(Nv("NV_IMMEDIATE_1.bin")));
        // The power-fail image is packed: the entry follows the version at 30, and the file ends
        // at the last used byte, 30 + 4 = 34.
        EXPECT_EQ(version + "\x01\x02\x03\x04", Content(Nv("NV_POWER.bin")));
        EXPECT_FALSE(std::filesystem::exists(Nv("NV_PERIODIC.bin")));
        staticCore.Init(6, 6);
        EXPECT_EQ(34u, Content(Nv("NV_PERIODIC.bin")).size());

        for (int32_t handle : {blocks.immediate, blocks.periodic, blocks.power})
            EXPECT_TRUE(module.Write(handle, written));
        // Class 0 reaches its page at once; the others wait for their save.
        EXPECT_TRUE(WaitUntil([&] { return Content(Nv("NV_IMMEDIATE_0.bin")).substr(128, 4) == "\x09\x08\x07\x06"; }));
        // A write alone changes the image in memory; the file keeps the default until the stop
        // saves it.
        EXPECT_EQ(DEFAULTS[0], Content(Nv("NV_POWER.bin"))[30]);
        staticCore.DeInit(1, 6);
        EXPECT_EQ(written[0], Content(Nv("NV_POWER.bin"))[30]);
        EXPECT_EQ(written[0], Content(Nv("NV_PERIODIC.bin"))[30]);
    }
    // The first pair of cores has been destroyed at the end of the block above. With the result
    // reset as well, the second start depends only on the files.
    NVRAMHandlerProcess::resetFirstStartResult();
    StaticAndModule cores;
    NVRAMTestCore& staticCore = cores.staticCore;
    NVRAMTestCore& module = cores.module;
    const ModuleBlocks& blocks = cores.blocks;
    staticCore.Init(1, 6);
    EXPECT_FALSE(staticCore.Handler().isColdStart());
    EXPECT_EQ(2, NVRAMHandlerProcess::firstStartResult());
    EXPECT_EQ((std::array<Bytes, 3>{written, written, written}), blocks.Read(module));
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
}

// What the second start finds decides, storage by storage, whether it starts COLD.
TEST_F(NVRAMHandlerTest, ASecondStartIsColdWhenTheVersionOrTheFlagOrAMissingPageSaysSo)
{
    const Bytes written = {9, 8, 7, 6};
    const Bytes rescued = {5, 5, 5, 5};
    struct Case
    {
        const char* name;
        std::string revision;
        bool coldStartFlag;
        std::function<void()> change;
        std::array<Bytes, 3> expected;
    };
    // The expected arrays show how far each finding reaches: version and flag concern all three
    // storages, a missing page only the immediate one. The rescue case leaves the regular files
    // with the written values, so reading 5, 5, 5, 5 shows that a rescue file takes precedence.
    const std::vector<Case> cases = {
        {"same version", "01.00", false, [] {}, {written, written, written}},
        {"other revision", "01.01", false, [] {}, {DEFAULTS, DEFAULTS, DEFAULTS}},
        {"cold-start flag", "01.00", true, [] {}, {DEFAULTS, DEFAULTS, DEFAULTS}},
        {"a page below the used end missing", "01.00", false,
         [&] { std::filesystem::remove(Nv("NV_IMMEDIATE_0.bin")); }, {DEFAULTS, written, written}},
        {"rescue files", "01.00", false,
         [&] {
             for (const char* name : {"NV_PERIODIC", "NV_POWER"})
             {
                 std::string image = Content(Nv(std::string(name) + ".bin"));
                 // Only the entry at 30 is replaced. The version in front of it stays, so the
                 // rescue file belongs to the running version and is accepted.
                 image.replace(30, 4, "\x05\x05\x05\x05");
                 // The two names are not formed alike: the power-fail file's rescue carries
                 // "SWITCH" in its name, the periodic one does not.
                 Put(Nv(std::string(name) == "NV_POWER" ? "NV_POWER_SWITCH_RESCUE.bin" : "NV_PERIODIC_RESCUE.bin"),
                     image);
             }
         },
         {written, rescued, rescued}},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.name);
        // Each case begins from files made afresh, so a change made by one case does not reach the
        // next.
        StartFreshAndWriteEveryBlock(Flash("System"), written);
        test.change();
        NVRAMHandlerProcess::resetFirstStartResult();
        StaticAndModule cores(test.revision);
        NVRAMTestCore& staticCore = cores.staticCore;
        const ModuleBlocks& blocks = cores.blocks;
        // The flag must be set before INIT, which reads it. It is cleared by the start, as checked
        // below, so one request causes one cold start.
        staticCore.Run([&] { VersionInfo::SetColdStart(test.coldStartFlag); });
        staticCore.Init(1, 6);
        EXPECT_EQ(test.expected, blocks.Read(cores.module));
        staticCore.Run([] { EXPECT_FALSE(VersionInfo::GetColdStart()); });
        // A rescue file goes once its image is in the regular file again.
        EXPECT_FALSE(std::filesystem::exists(Nv("NV_PERIODIC_RESCUE.bin")));
        EXPECT_FALSE(std::filesystem::exists(Nv("NV_POWER_SWITCH_RESCUE.bin")));
    }
}

// A file longer than it can be (a page file longer than its page, an image file longer than its image) is
// named once and its storage starts COLD, which writes the file again at its size; an image file longer
// only than the used bytes (the layout has shrunk) is read.
TEST_F(NVRAMHandlerTest, AFileLongerThanItCanBeIsNamedAndWrittenAgainAtItsSize)
{
    const Bytes written = {9, 8, 7, 6};
    const struct
    {
        const char* file;
        size_t appended;
        const char* reason;  // none: the file is read
        std::array<Bytes, 3> expected;
        // The lengths are chosen around the limits: 200000 appended bytes exceed the page and both
        // images, whereas 34 + 100 = 134 bytes exceed only the used 34 and stay within the image,
        // so that file is read.
        size_t size;  // after the start
    } cases[] = {
        {"NV_IMMEDIATE_0.bin", 200000, "it holds more than 1024 bytes; the immediate memory starts COLD",
         {DEFAULTS, written, written}, 1024},
        {"NV_POWER.bin", 200000, "it holds more than the 102400 bytes of the image; the memory starts COLD",
         {written, written, DEFAULTS}, 34},
        {"NV_PERIODIC.bin", 200000, "it holds more than the 20480 bytes of the image; the memory starts COLD",
         {written, DEFAULTS, written}, 34},
        {"NV_POWER.bin", 100, nullptr, {written, written, written}, 34},
    };
    for (const auto& test : cases)
    {
        SCOPED_TRACE(std::string(test.file) + " with " + std::to_string(test.appended) + " bytes appended");
        StartFreshAndWriteEveryBlock(Flash("System"), written);
        Put(Nv(test.file), Content(Nv(test.file)) + std::string(test.appended, '\x5A'));
        NVRAMHandlerProcess::resetFirstStartResult();
        // Created after the first start, so it collects only lines of the start under test.
        FileSystemForcedLines lines;
        StaticAndModule cores;
        cores.staticCore.Init(1, 6);
        EXPECT_EQ(test.expected, cores.blocks.Read(cores.module));
        const Strings named = lines.Get();
        // One line per file that was refused, and none for the file that is read although it is
        // too long for its used bytes.
        EXPECT_EQ(test.reason != nullptr ? 1 : 0,
                  std::count_if(named.begin(), named.end(),
                                [&](const std::string& line) { return line.find(test.file) != std::string::npos; }))
            << ::testing::PrintToString(named);
        if (test.reason != nullptr)
        {
            const std::string line = std::string("NVRAMHandler: System/NV/") + test.file + " is not read, " + test.reason;
            EXPECT_NE(named.end(), std::find(named.begin(), named.end(), line)) << line;
        }
        // The file is written again at its proper size by the handler, possibly after INIT has
        // returned, hence the wait.
        EXPECT_TRUE(WaitUntil([&] { return Content(Nv(test.file)).size() == test.size; }))
            << Content(Nv(test.file)).size();
    }
}

// A version text that fills the 30-byte field holds no NUL: it is compared on its 30 bytes; a longer
// one panics.
// A version of thirty characters fills the version field; a longer one, from stored version values, is
// named and cut to the field: the core starts, and WARM the next time with what it kept.
TEST_F(NVRAMHandlerTest, AVersionOfThirtyCharactersStartsWarmAndALongerOneIsNamedAndCut)
{
    std::string ownType;
    {
        // The length of the own type decides how long the revision has to be, so a short-lived
        // core is asked for it first.
        NVRAMTestCore probe("NvProbe", 8);
        probe.Run([&] { ownType = VersionInfo::GetOwnType(); });
    }
    // Type, revision and the four characters behind it add up to exactly 30: a type of 6
    // characters would give a revision of 20.
    const std::string revision(30 - ownType.size() - 4, 'R');
    const Bytes written = {9, 8, 7, 6};
    for (const std::string& each : {revision, revision + "R"})
    {
        SCOPED_TRACE(each);
        FileSystemForcedLines lines;
        std::filesystem::remove_all(Flash("System"));
        // The first start is cold and leaves files, the second must recognise its own version in
        // them, also when it was cut.
        for (int start = 0; start < 2; ++start)
        {
            NVRAMHandlerProcess::resetFirstStartResult();
            StaticAndModule cores(each);
            cores.staticCore.Init(1, 6);
            EXPECT_EQ(start == 0, cores.staticCore.Handler().isColdStart());
            EXPECT_EQ(start == 0 ? DEFAULTS : written, cores.module.Read<Bytes>(cores.blocks.power));
            cores.module.Write(cores.blocks.power, written);
            cores.staticCore.DeInit(1, 6);
        }
        // The value's first byte stands directly behind the version, so the version takes its 30
        // bytes and nothing more.
        EXPECT_EQ(30u, Content(Nv("NV_POWER.bin")).find('\x09'));
        const Strings named = lines.Get();
        // The longer version is named once per start, and there are two starts.
        EXPECT_EQ(each.size() > revision.size() ? 2 : 0,
                  std::count(named.begin(), named.end(), "NVRAMHandler : Invalid version string length"));
    }
    EXPECT_TRUE(panics.Texts().empty());
}

// Callers write while the process saves: each save holds a whole image, and nothing races.
TEST_F(NVRAMHandlerTest, WritesWhileTheProcessSavesLeaveWholeImages)
{
    StaticAndModule cores;
    cores.staticCore.Init(1, 6);
    // Declared before the writer, which reads it and the cores by reference; the test may not end
    // before the writer has.
    std::atomic<bool> writing{true};
    FunctionProcess writer("NvWriter", [&] {
        NVRAMHandler* handler = NVRAMHandler::instanceForCore();
        for (uint8_t value = 0; writing.load(); ++value)
        {
            // Four equal bytes make a torn copy visible: a save that caught half of a write would
            // hold two different values. The counter wraps after 255, which does no harm.
            const Bytes bytes = {value, value, value, value};
            for (int32_t handle : {cores.blocks.immediate, cores.blocks.periodic, cores.blocks.power})
                (void)handler->write(handle, bytes.data(), bytes.size());
        }
    }, cores.module.core.block);
    // From the writer's first round on every block holds four equal bytes.
    ASSERT_TRUE(WaitUntil([&] { return cores.module.Read<Bytes>(cores.blocks.periodic) != DEFAULTS; }));
    // The defaults are four different bytes, so a save made before the writer's first round would
    // look torn. Both blocks are therefore awaited first.
    ASSERT_TRUE(WaitUntil([&] { return cores.module.Read<Bytes>(cores.blocks.power) != DEFAULTS; }));
    for (int save = 0; save < 20; ++save)
    {
        cores.staticCore.Run([] { NVRAMHandler::instanceForCore()->powerOff(); });
        // The save is carried out elsewhere, so its files are read only when no write is pending.
        ASSERT_TRUE(PendingWrites::WaitUntilNone(10000));
        for (const char* file : {"NV_POWER.bin", "NV_PERIODIC.bin"})
        {
            const std::string bytes = Content(Nv(file)).substr(30, 4);
            EXPECT_EQ(std::string(4, bytes[0]), bytes) << file;
        }
    }
    writing = false;
    // The writer has to leave its loop before the cores and the flag it refers to are destroyed.
    EXPECT_TRUE(WaitUntil([&] { return writer.Finished(); }));
}

// After the soft power switch the static core persists nothing until DEINIT phase 1; the switch's
// saves are pending writes until done.
TEST_F(NVRAMHandlerTest, ThePowerSwitchSavesEverythingAndThenTheStaticCorePersistsNothingUntilItsStop)
{
    // Installed before the cores, so that it catches the timer the handler's process starts.
    ManualTimers timers;
    StaticAndModule cores;
    NVRAMTestCore& staticCore = cores.staticCore;
    NVRAMTestCore& module = cores.module;
    const ModuleBlocks& blocks = cores.blocks;
    staticCore.Init(1, 6);
    const Bytes written = {9, 8, 7, 6};
    ASSERT_TRUE(module.Write(blocks.power, written));
    ASSERT_TRUE(module.Write(blocks.periodic, written));
    staticCore.Run([] { NVRAMHandler::powerOffAll(); });
    EXPECT_TRUE(PendingWrites::WaitUntilNone(10000));
    EXPECT_EQ(written[0], Content(Nv("NV_POWER.bin"))[30]);
    EXPECT_EQ(written[0], Content(Nv("NV_PERIODIC.bin"))[30]);

    const Bytes later = {3, 3, 3, 3};
    // The page is remembered after the switch; comparing it later shows that even the immediate
    // class no longer reaches its file.
    const std::string page = Content(Nv("NV_IMMEDIATE_0.bin"));
    for (int32_t handle : {blocks.immediate, blocks.periodic, blocks.power})
        EXPECT_TRUE(module.Write(handle, later));
    // Writes still take effect in memory, so callers notice nothing; only the way to the files is
    // closed.
    EXPECT_EQ(later, module.Read<Bytes>(blocks.immediate));
    // The periodic save runs and saves nothing.
    ASSERT_FALSE(timers.Timers().empty());
    // The first timer is the periodic save; the check of its time guards against picking another
    // one.
    const ManualTimers::Timer timer = timers.Timers().front();
    EXPECT_EQ(NVRAMHandlerProcess::SAVE_PERIOD_MS, timer.timeMs);
    OSUtil::Send(new TimeOverSignal(timer.cookie, timer.handle, timer.timeMs, 1), staticCore.Handler().getProcessPid());
    EXPECT_TRUE(PendingWrites::WaitUntilNone(10000));
    EXPECT_EQ(page, Content(Nv("NV_IMMEDIATE_0.bin")));
    EXPECT_EQ(written[0], Content(Nv("NV_PERIODIC.bin"))[30]);
    // The first DEINIT phase ends the suspension and saves, so the values written after the switch
    // are not lost.
    staticCore.DeInit(1, 1);
    EXPECT_EQ(later[0], Content(Nv("NV_POWER.bin"))[30]);
    EXPECT_EQ(later[0], Content(Nv("NV_PERIODIC.bin"))[30]);
    EXPECT_TRUE(panics.Texts().empty()) << panics.Texts().front();
}

// Every misuse panics in the caller with its text and changes nothing.
TEST_F(NVRAMHandlerTest, MisusesPanicWithTheirTexts)
{
    NVRAMTestCore staticCore("NvStatic", 2);
    NVRAMTestCore module("NvModule", 4);
    const int32_t handle = module.Allocate("Block", 4, DEFAULTS.data(), NVRAMHandler::CLASS_PERIODIC);
    // A name held already gets a handle but no place.
    const int32_t twice = module.Allocate("Block", 4, DEFAULTS.data(), NVRAMHandler::CLASS_PERIODIC);
    // A name is unique within its class and core. The same name in another class gets a place, and
    // so does that of the static core, whose entries carry their own core's name.
    const int32_t otherClass = module.Allocate("Block", 4, DEFAULTS.data(), NVRAMHandler::CLASS_POWER_FAIL);
    const int32_t fromStatic = staticCore.Allocate("Block", 4, DEFAULTS.data(), NVRAMHandler::CLASS_PERIODIC);
    EXPECT_EQ((std::vector<int32_t>{0, 1, 2, 3}), (std::vector<int32_t>{handle, twice, otherClass, fromStatic}));
    uint8_t bytes[5] = {};
    // Before the start there is no data to read, and classes other than 0, 1 and 2 give no handle.
    // Both are refused in the calling core.
    module.Run([&] {
        NVRAMHandler* handler = NVRAMHandler::instanceForCore();
        EXPECT_FALSE(handler->read(handle, bytes, 4));
        EXPECT_EQ(-1, handler->allocate("Bad", 4, nullptr, 3));
        EXPECT_EQ(-1, handler->allocate("Bad", 4, nullptr, -1));
    });
    // Phase 5 is enough: from there on reads and writes are allowed and allocations are not.
    staticCore.Init(1, 5);
    struct Case
    {
        const char* what;
        std::function<bool(NVRAMHandler&)> call;
        const char* panic;
    };
    const std::vector<Case> cases = {
        {"allocation after the start", [](NVRAMHandler& h) { return h.allocate("Late", 4, nullptr, 0) >= 0; },
         "NVRAMHandler : Alloc not longer allowed"},
        {"foreign handle", [&](NVRAMHandler& h) { return h.read(99, bytes, 4); }, "NVRAMHandler : Unexpected handle"},
        {"read too long", [&](NVRAMHandler& h) { return h.read(handle, bytes, 5); }, "too long"},
        {"write too long", [&](NVRAMHandler& h) { return h.write(handle, bytes, 5); }, "too long"},
        {"handle without place", [&](NVRAMHandler& h) { return h.read(twice, bytes, 4); }, "unexpected handle"},
    };
    for (const Case& test : cases)
    {
        SCOPED_TRACE(test.what);
        // The count is taken for each case, so the test proves that one call causes one panic,
        // whatever came before.
        const size_t before = panics.Texts().size();
        module.Run([&] { EXPECT_FALSE(test.call(*NVRAMHandler::instanceForCore())); });
        const Strings texts = panics.Texts();
        ASSERT_EQ(before + 1, texts.size());
        EXPECT_EQ(test.panic, texts.back());
    }
    // Fewer bytes read the leading ones; the static and the module core share handles and data.
    uint8_t two[2] = {};
    // A shorter length is no misuse: two bytes are asked for and the first two of 1, 2, 3, 4
    // arrive.
    module.Run([&] { EXPECT_TRUE(NVRAMHandler::instanceForCore()->read(handle, two, 2)); });
    EXPECT_EQ(DEFAULTS[1], two[1]);
    EXPECT_TRUE(module.Write(fromStatic, Bytes{7, 7, 7, 7}));
    EXPECT_EQ((Bytes{7, 7, 7, 7}), staticCore.Read<Bytes>(fromStatic));
    EXPECT_EQ(DEFAULTS, module.Read<Bytes>(otherClass));
}

TEST_F(NVRAMHandlerTest, BeforeTheStartReadsAndTheInvalidClassesPanic)
{
    NVRAMTestCore oem("NvOem", 8);
    // No INIT phase follows, so the block has a handle but its memory is not yet open.
    const int32_t handle = oem.Allocate("Block", 4, DEFAULTS.data(), NVRAMHandler::CLASS_PERIODIC);
    oem.Run([&] {
        NVRAMHandler* handler = NVRAMHandler::instanceForCore();
        uint8_t bytes[4] = {};
        EXPECT_FALSE(handler->read(handle, bytes, 4));
        EXPECT_FALSE(handler->write(handle, bytes, 4));
        EXPECT_EQ(-1, handler->allocate("Bad", 4, nullptr, 3));
    });
    EXPECT_EQ((Strings{"NVRAMHandler : Access not yet allowed", "NVRAMHandler : Access not yet allowed",
                       "NVRAMHandler : Invalid class"}),
              panics.Texts());
    // A block without handler waits for nothing.
    TestCore none("NvNone", 8);
    // This core did not create a handler, so the call returns false at once instead of waiting for
    // a start.
    none.Run([] { EXPECT_FALSE(NVRAMHandler::waitUntilStarted()); });
    oem.Run([] { EXPECT_TRUE(NVRAMHandler::waitUntilStarted()); });
}

// A core of type 7 keeps its memory in a folder named after its type and serial number and removes the
// folders of others; one of type 8 keeps it only while it runs.
TEST_F(NVRAMHandlerTest, TheOwnFolderCoreKeepsItsImageAndTheMemoryCoreAlwaysStartsCold)
{
    // The cleanup goes by the beginning of the name: a foreign folder and even a plain file
    // beginning with "NV_DQN" disappear, while another name in the same folder stays.
    Put(Flash("System/NV_DQN_OLD_1/NV_PERIODIC.bin"), "stale");
    Put(Flash("System/NV_DQNX"), "stale");
    Put(Flash("System/Other.txt"), "kept");
    const Bytes written = {9, 8, 7, 6};
    for (int start = 0; start < 2; ++start)
    {
        SCOPED_TRACE(start);
        // Without the reset, the second round would see the result of the first and not only the
        // files.
        NVRAMHandlerProcess::resetFirstStartResult();
        NVRAMTestCore remote("NvRemote", 7);
        NVRAMTestCore oem("NvOem", 8);
        std::string folder;
        // The type and serial number are asked for inside the core, as the folder name is built
        // from that core's values.
        remote.Run([&] { folder = "System/NV_DQN_" + VersionInfo::GetType() + "_" + VersionInfo::GetSerialNumber(); });
        // The block is of the immediate class, yet it is found in NV_PERIODIC.bin at 30: this core
        // keeps its entry in that one packed image.
        const int32_t kept = remote.Allocate("Kept", 4, DEFAULTS.data(), NVRAMHandler::CLASS_IMMEDIATE);
        const int32_t lost = oem.Allocate("Lost", 4, DEFAULTS.data(), NVRAMHandler::CLASS_POWER_FAIL);
        remote.Init(1, 6);
        oem.Init(1, 6);
        // In the first round there is no folder of its own, so the start is cold. In the second
        // the folder has survived the cleanup, and the value written before is read back.
        EXPECT_EQ(start == 0, remote.Handler().isColdStart());
        EXPECT_TRUE(oem.Handler().isColdStart());
        EXPECT_EQ(start == 0 ? DEFAULTS : written, remote.Read<Bytes>(kept));
        EXPECT_EQ(DEFAULTS, oem.Read<Bytes>(lost));
        remote.Write(kept, written);
        oem.Write(lost, written);
        remote.DeInit(1, 6);
        oem.DeInit(1, 6);
        EXPECT_EQ(written[0], Content(Flash(folder + "/NV_PERIODIC.bin"))[30]);
    }
    EXPECT_FALSE(std::filesystem::exists(Flash("System/NV_DQN_OLD_1")));
    EXPECT_FALSE(std::filesystem::exists(Flash("System/NV_DQNX")));
    EXPECT_EQ("kept", Content(Flash("System/Other.txt")));
}

// A type or serial number from the command line that would leave "System" or name no single folder
// gives no folder (named in a line): such a storage keeps its memory only while it runs.
TEST_F(NVRAMHandlerTest, AnOwnFolderNameThatCannotNameAFolderGivesNone)
{
    FileSystemForcedLines lines;
    // A name gives the folder "System/NV" followed by the name. Slashes, a backslash, a control
    // character and ".." are each refused with an empty result.
    const std::pair<std::string, std::string> cases[] = {
        {"_DQN_P5107K_DEAAB12345", "System/NV_DQN_P5107K_DEAAB12345"},
        {"_DQN_P5107K_../../x", ""},
        {"_DQN_P51/07K_1", ""},
        {"_DQN_P5107K_a\\b", ""},
        {"_DQN_P5107K_\x01", ""},
        {"_DQN_P5107K_..", ""},
    };
    for (const auto& [name, folder] : cases)
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(folder, NVRAMFolderStorage::folderOf(name));
    }
    // Five of the six names are refused, each with one line; the valid first name adds none.
    EXPECT_EQ(5u, lines.Get().size());
    EXPECT_EQ("NVRAMHandler : no folder for the storage _DQN_P5107K_../../x, its memory is kept only while it runs",
              lines.Get().front());
}

TEST_F(NVRAMHandlerTest, TheOwnFolderCoreStartsColdAfterAColdStaticCore)
{
    NVRAMTestCore staticCore("NvStatic", 2);
    staticCore.Init(1, 6);
    ASSERT_EQ(1, NVRAMHandlerProcess::firstStartResult());
    {
        // This core's stop leaves a complete image in its folder, so the next start would be warm
        // if it went by the file alone.
        NVRAMTestCore remote("NvRemote", 7);
        remote.Init(1, 6);
        remote.DeInit(1, 6);
    }
    // The result of the static core was not reset and still says cold, and that outweighs the
    // valid image.
    NVRAMTestCore remote("NvRemote", 7);
    remote.Init(1, 6);
    EXPECT_TRUE(remote.Handler().isColdStart());
}

// A file that cannot be written is named, and the next save writes it.
TEST_F(NVRAMHandlerTest, AnImageThatCannotBeWrittenIsNamedAndTheNextSaveWritesIt)
{
    FileSystemForcedLines lines;
    std::filesystem::create_directories(Nv("NV_POWER.bin"));  // a folder in the file's place
    NVRAMTestCore staticCore("NvStatic", 2);
    // The power-fail image is first written right after the start in phase 5, and the folder in
    // its place makes that attempt fail.
    staticCore.Init(1, 5);
    const Strings named = lines.Get();
    EXPECT_NE(named.end(), std::find(named.begin(), named.end(), "NVRAMHandler : cannot write System/NV/NV_POWER.bin"));
    std::filesystem::remove(Nv("NV_POWER.bin"));
    staticCore.Run([] { NVRAMHandler::instanceForCore()->powerOff(); });
    EXPECT_TRUE(PendingWrites::WaitUntilNone(10000));
    // No block is allocated, so the file consists of the 30 bytes of the version alone.
    EXPECT_EQ(30u, Content(Nv("NV_POWER.bin")).size());
}

TEST_F(NVRAMHandlerTest, TheDumpsPrintTheStartAndTheAllocationTable)
{
    FileSystemForcedLines lines;
    NVRAMTestCore oem("NvOem", 8);
    const uint8_t five = 5;
    // Allocated in the order "B", "A", and in two classes, to show that the table follows the
    // allocation while the addresses follow the names in one common image.
    oem.Allocate("B", 1, &five, NVRAMHandler::CLASS_POWER_FAIL);
    oem.Allocate("A", 2, nullptr, NVRAMHandler::CLASS_IMMEDIATE);
    oem.Init(1, 5);
    (void)lines.Take();
    oem.Run([] {
        NVRAMHandler::instanceForCore()->dumpStatistics();
        NVRAMHandler::instanceForCore()->dumpAllocations();
    });
    // "A" lies at 0x1e = 30 behind the version with 2 bytes, "B" at 0x20 = 32 with 1, so 33 bytes
    // are used and 31744 - 33 = 31711 are free. The entry allocated without defaults reads as
    // zeros.
    EXPECT_EQ((Strings{"NvOem_NVRAMHandlerProcess Status :", "started COLD",
                       "total bytes : 31744, used bytes : 33, free bytes : 31711",
                       "NvOem_NVRAMHandlerProcess Allocations :", "dumping storage type...",
                       "Name                        Size  Address Data", std::string(58, '-'),
                       "NvOem_B                        1  0x0020 0x05",
                       "NvOem_A                        2  0x001e 0x00 0x00"}),
              lines.Take());
}
}  // namespace
