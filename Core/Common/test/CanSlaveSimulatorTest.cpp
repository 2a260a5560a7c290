#include "CanSlaveSimulator.h"
#include "CanSlaveSimulatorBase.h"

#include "PanicRecorder.h"
#include "SlaveCoreTestSupport.h"
#include "ManualTimers.h"
#include "TimeOverSignal.h"
#include "VeltoRouterDataSig.h"
#include "VeltoSlaveSimulator.h"
#include "VersionInfo.h"
#include "OSUtilProcessInfo.h"
#include "PendingWrites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <random>

namespace
{
const char* const TYPE = "P5101K";
const char* const SERIAL = "DE12312345";

using Bytes = std::vector<uint8_t>;

Bytes Text(const std::string& text, bool zero = true)
{
    Bytes bytes(text.begin(), text.end());
    if (zero)
        bytes.push_back(0);
    return bytes;
}

Bytes Join(Bytes first, const Bytes& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Bytes of a fixed pseudo-random sequence.
Bytes Random(size_t size)
{
    std::mt19937 engine(2027);
    Bytes bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(engine());
    return bytes;
}

Bytes Cut(Bytes bytes, size_t size)
{
    bytes.resize(size);
    return bytes;
}

// The lines among lines that name path.
size_t Naming(const std::vector<std::string>& lines, const std::string& path)
{
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&](const std::string& line) { return line.find(path) != std::string::npos; }));
}

// A host's object for an application group: it echoes command 1 and counts its ticks.
class EchoSimulator : public CanSlaveSimulatorBase
{
public:
    void handleMessage(uint8_t group, uint8_t command, const uint8_t* data, uint8_t length) override
    {
        if (group == 130 && command == 1)
            (void)sendMessage(group, command, data, length);
    }
};

// A hosted slave core with its simulator, the slave's simulator process on the bus and the bus router
// played by the test: requests reach the slave's simulator as the router's transfers, answers come back
// to the router. Timers are the test's; the flash waits are recorded.
class CanSlaveSimulatorTest : public ::testing::Test
{
protected:
    CanSlaveSimulatorTest()
    {
        VeltoStartSlave(std::string(TYPE) + ":" + SERIAL);
        slavePid = VeltoFindSlaveSimulator(VersionInfo::MakeUniqueId(TYPE, SERIAL));
        Start();
    }
    ~CanSlaveSimulatorTest() override
    {
        simulator.Stop();
        VeltoStopSlave(std::string(TYPE) + ":" + SERIAL);
    }

    void Start()
    {
        simulator.Make([this] {
            return new CanSlaveSimulator(TYPE, SERIAL, [this](uint32_t ms) {
                std::lock_guard<std::mutex> guard(waitLock);
                waits.push_back(ms);
            });
        });
        simulator.Init(1);
        simulator.Init(2);
    }
    void Restart()
    {
        simulator.Stop();
        Start();
    }
    // The host path of the slave's file with suffix.
    std::string FilePath(const std::string& suffix) const
    {
        return server.root.Root() + "NVRAM/" + TYPE + "_" + SERIAL + suffix;
    }
    // Starts again over the slave's stored files (a folder in place of each of none) and answers the lines
    // of the start.
    std::vector<std::string> StartOver(const std::map<std::string, std::optional<Bytes>>& files)
    {
        simulator.Stop();
        std::filesystem::remove_all(server.root.Root() + "NVRAM");
        std::filesystem::create_directories(server.root.Root() + "NVRAM");
        for (const auto& [suffix, bytes] : files)
        {
            if (!bytes)
                std::filesystem::create_directories(FilePath(suffix));
            else
                std::ofstream(FilePath(suffix), std::ios::binary)
                    .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        }
        (void)LinesUntilMarker(core, "before the start");
        Start();
        return LinesUntilMarker(core, "after the start");
    }

    // A message to the slave, as the bus delivers it.
    void Request(uint8_t group, uint8_t command, const Bytes& data)
    {
        const Bytes payload = Join({group, command}, data);
        OSUtil::SendAs(new VeltoRouterDataSig(2, 1, 1, payload.data(), static_cast<uint16_t>(payload.size())),
                       slavePid, router.pid);
    }
    // The next message of the slave on the bus: group, command, data; empty when none comes.
    Bytes Answer()
    {
        SignalHandle<VeltoRouterDataSig> answer = router.Take<VeltoRouterDataSig>();
        if (answer == nullptr)
            return {};
        EXPECT_EQ(5u, answer->GetChannel());
        return Bytes(answer->GetBuffer(), answer->GetBuffer() + answer->GetLength());
    }
    Bytes Ask(uint8_t group, uint8_t command, const Bytes& data)
    {
        Request(group, command, data);
        return Answer();
    }
    void Ticks(int count)
    {
        for (int tick = 0; tick < count; ++tick)
            OSUtil::Send(new TimeOverSignal(0, nullptr, CanSlaveSimulator::TICK_MS, 0), simulator->GetPid());
    }
    Bytes FileBytes(const std::string& suffix)
    {
        std::ifstream file(server.root.Root() + "NVRAM/" + TYPE + "_" + SERIAL + suffix, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    std::vector<uint32_t> Waits()
    {
        std::lock_guard<std::mutex> guard(waitLock);
        return waits;
    }

    TraceServerFixture server;
    ManualTimers timers;
    KeepingProcess router{"VeltoRouterProcess"};
    int32_t slavePid = -1;
    TraceTestBlock core{"SlaveCoreBlock"};
    ProcessInCore<CanSlaveSimulator> simulator{core};
    std::mutex waitLock;
    std::vector<uint32_t> waits;
};

TEST_F(CanSlaveSimulatorTest, ANewSlaveAnswersTheDefaultsOfItsVersionRecord)
{
    const struct
    {
        uint8_t index;
        Bytes value;
    } cases[] = {
        {0, Text("B.06.20")},   {1, Text("0001")}, {4, Text("")},  {9, {0}},
        {11, Text("Pxxxx-65000, MFG=XYZ, SER=0001")}, {12, Text("TARGET=SLAVE")}, {14, {1}}, {15, {1}},
    };
    for (const auto& each : cases)
        EXPECT_EQ(Join({5, 1, each.index}, each.value), Ask(5, 1, {each.index})) << int(each.index);
    EXPECT_EQ(2048u, FileBytes("_VersionInfo.bin").size());
}

TEST_F(CanSlaveSimulatorTest, AVersionWriteIsEchoedAndSurvivesARestart)
{
    const Bytes write = Join({11}, Text("BOARD-2"));
    EXPECT_EQ(Join({5, 0}, write), Ask(5, 0, write));
    Restart();
    EXPECT_EQ(Join({5, 1, 11}, Text("BOARD-2")), Ask(5, 1, {11}));
    // The host's identity is taken without an answer.
    Request(5, 2, {0, 0, 0, 7});
    EXPECT_EQ(Join({5, 1, 12}, Text("TARGET=SLAVE")), Ask(5, 1, {12}));
}

// A stored record is read when each of its texts ends within its field and is printable and its revisions
// are revisions; a bad one, and one of another size or a folder, is named once and the record holds its
// defaults, which are written in its place.
TEST_F(CanSlaveSimulatorTest, ABadStoredVersionRecordIsNamedOnceAndTheRecordHoldsItsDefaults)
{
    const std::string suffix = "_VersionInfo.bin";
    const Bytes defaults = FileBytes(suffix);
    ASSERT_EQ(2048u, defaults.size());
    // A good record: its board identity and revisions changed.
    Bytes good = defaults;
    std::copy_n("BOARD-2", 8, good.begin() + 11 * 128);
    std::copy_n("B.07.01", 8, good.begin());
    std::copy_n("009.01-001.03", 14, good.begin() + 2 * 128);
    Bytes badRevision = defaults;
    badRevision[2 * 128 + 1] = ' ';
    Bytes unended = defaults;
    std::fill_n(unended.begin() + 7 * 128, 128, 'x');
    Bytes control = defaults;
    control[12 * 128 + 3] = '\x07';
    const struct
    {
        const char* name;
        std::optional<Bytes> file;
        const char* reason;  // none: the record is read
    } cases[] = {
        {"random", Random(2048), "its field 0 holds no text"},
        {"0xFF", Bytes(2048, 0xFF), "its field 0 holds no text"},
        {"cut", Cut(good, 1000), "it holds 1000 of the 2048 bytes (cut)"},
        {"longer", Join(good, {0}), "it holds more than the 2048 bytes"},
        {"empty", Bytes(), "it is empty"},
        {"folder", std::nullopt, "it is a folder"},
        {"text not ended in its field", unended, "its field 7 holds no text"},
        {"control character", control, "its field 12 holds no text"},
        {"resident revision with a blank", badRevision, "its field 2 holds no revision"},
        {"good", good, nullptr},
    };
    const std::string path = FilePath(suffix);
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        const std::vector<std::string> lines = StartOver({{suffix, each.file}});
        // The defaults cannot be written over a folder: that is named too.
        const bool folder = !each.file;
        EXPECT_EQ((each.reason != nullptr ? 1u : 0u) + (folder ? 1u : 0u), Naming(lines, path));
        if (each.reason != nullptr)
        {
            const std::string line = "VersionRecordSlaveSimulator: " + path + " is not read, " + each.reason +
                                     "; the record holds its defaults";
            EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
        }
        if (folder)
        {
            const std::string line = "VersionRecordSlaveSimulator : cannot write " + path;
            EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
        }
        const bool read = each.reason == nullptr;
        EXPECT_EQ(Join({5, 1, 0}, Text(read ? "B.07.01" : "B.06.20")), Ask(5, 1, {0}));
        EXPECT_EQ(Join({5, 1, 2}, Text(read ? "009.01-001.03" : "B.06.20")), Ask(5, 1, {2}));
        EXPECT_EQ(Join({5, 1, 11}, Text(read ? "BOARD-2" : "Pxxxx-65000, MFG=XYZ, SER=0001")), Ask(5, 1, {11}));
        EXPECT_EQ(Join({5, 1, 14}, {1}), Ask(5, 1, {14}));
        if (each.file)
        {
            EXPECT_EQ(read ? good : defaults, FileBytes(suffix));
        }
    }
}

// The NVRAM and the NVFLASH are read when their files hold their images whole, an NVRAM beginning with
// the slave's version text or the zero of a fresh memory, an NVFLASH erased or with a bank that ends in
// its signature block; a bad file is named once and its image starts fresh: the NVRAM zero, the NVFLASH
// erased.
TEST_F(CanSlaveSimulatorTest, ABadStoredNvramOrNvflashIsNamedOnceAndItsImageStartsFresh)
{
    Bytes nvram(3780, 0);
    std::copy_n("P5101KB.06.200001", 17, nvram.begin());
    nvram[0x100] = 0xA5;
    Bytes full(3780, 0);
    std::fill_n(full.begin(), 30, 'V');  // a version text that fills its field
    full[0x100] = 0xA5;
    Bytes fresh(3780, 0);
    fresh[0x100] = 0xA5;
    // Flash areas as the slave's memory leaves them: a bank in use ends in its signature block.
    const Bytes signature = {0xA5, 0xA5, 0x5A, 0x5A, 32, 0, 0, 0};
    Bytes nvflash(16384, 0xFF);
    nvflash[0x100] = 0xA5;
    std::copy(signature.begin(), signature.end(), nvflash.begin() + 8184);
    Bytes bank0 = Random(16384);
    bank0[0x100] = 0xA5;
    std::copy(signature.begin(), signature.end(), bank0.begin() + 8184);
    Bytes bank1 = bank0;
    std::copy(signature.begin(), signature.end(), bank1.begin() + 8192 + 8184);
    bank1[8184] = 0xFF;
    Bytes wrongBlock = bank0;
    wrongBlock[8184 + 4] = 31;
    const struct
    {
        const char* name;
        const char* suffix;
        std::optional<Bytes> file;
        const char* reason;  // none: the image is read
        uint8_t fresh;       // a byte of the fresh image
    } cases[] = {
        {"NVRAM random", "_NVRAM.bin", Random(3780), "its version field holds no text", 0},
        {"NVRAM 0xFF", "_NVRAM.bin", Bytes(3780, 0xFF), "its version field holds no text", 0},
        {"NVRAM cut", "_NVRAM.bin", Cut(nvram, 300), "it holds 300 of the 3780 bytes (cut)", 0},
        {"NVRAM longer", "_NVRAM.bin", Join(nvram, {0}), "it holds more than the 3780 bytes", 0},
        {"NVRAM empty", "_NVRAM.bin", Bytes(), "it is empty", 0},
        {"NVRAM folder", "_NVRAM.bin", std::nullopt, "it is a folder", 0},
        {"NVRAM good", "_NVRAM.bin", nvram, nullptr, 0},
        {"NVRAM good, its version filling its field", "_NVRAM.bin", full, nullptr, 0},
        {"NVRAM good and fresh", "_NVRAM.bin", fresh, nullptr, 0},
        {"NVFLASH cut", "_NVFLASH.bin", Cut(nvflash, 8192), "it holds 8192 of the 16384 bytes (cut)", 0xFF},
        {"NVFLASH longer", "_NVFLASH.bin", Join(nvflash, {0xFF}), "it holds more than the 16384 bytes", 0xFF},
        {"NVFLASH empty", "_NVFLASH.bin", Bytes(), "it is empty", 0xFF},
        {"NVFLASH folder", "_NVFLASH.bin", std::nullopt, "it is a folder", 0xFF},
        {"NVFLASH random", "_NVFLASH.bin", Random(16384), "it is neither erased nor holds a signed bank", 0xFF},
        {"NVFLASH zero", "_NVFLASH.bin", Bytes(16384, 0), "it is neither erased nor holds a signed bank", 0xFF},
        {"NVFLASH signature without its 32", "_NVFLASH.bin", wrongBlock, "it is neither erased nor holds a signed bank",
         0xFF},
        {"NVFLASH good", "_NVFLASH.bin", nvflash, nullptr, 0xFF},
        {"NVFLASH erased", "_NVFLASH.bin", Bytes(16384, 0xFF), nullptr, 0xFF},
        {"NVFLASH bank 0 signed", "_NVFLASH.bin", bank0, nullptr, 0xFF},
        {"NVFLASH bank 1 signed", "_NVFLASH.bin", bank1, nullptr, 0xFF},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        const bool flash = std::string(each.suffix) == "_NVFLASH.bin";
        const std::string path = FilePath(each.suffix);
        const std::vector<std::string> lines = StartOver({{each.suffix, each.file}});
        EXPECT_EQ(each.reason != nullptr ? 1u : 0u, Naming(lines, path));
        if (each.reason != nullptr)
        {
            const std::string line = "NvramSlaveSimulator: " + path + " is not read, " + each.reason +
                                     (flash ? "; the NVFLASH starts erased" : "; the NVRAM starts afresh");
            EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), line)) << line;
        }
        const uint8_t command = flash ? 4 : 0;
        // A byte of the image: the file's when it was read.
        const auto at = [&](size_t offset) { return each.reason == nullptr ? (*each.file)[offset] : each.fresh; };
        EXPECT_EQ(Bytes({2, command, 0x01, 0x00, 2, at(0x100), at(0x101)}), Ask(2, command, {0x01, 0x00, 2}));
        EXPECT_EQ(Bytes({2, command, 0x00, 0x00, 1, at(0)}), Ask(2, command, {0x00, 0x00, 1}));
        // The other file is missing: its image is fresh, unnamed.
        EXPECT_EQ(Bytes({2, uint8_t(4 - command), 0x01, 0x00, 1, flash ? uint8_t(0) : uint8_t(0xFF)}),
                  Ask(2, uint8_t(4 - command), {0x01, 0x00, 1}));
    }
    // The orderly stop saved the fresh images over a bad file: the next start names none.
    (void)StartOver({{"_NVRAM.bin", Random(3780)}});
    Restart();
    EXPECT_EQ(0u, Naming(LinesUntilMarker(core, "after the restart"), FilePath("_NVRAM.bin")));
}

TEST_F(CanSlaveSimulatorTest, AnNvramWriteReachesTheFileWithTheFiftiethTickOrAnOrderlyStop)
{
    EXPECT_EQ(Bytes({2, 1, 0x01, 0x02, 3}), Ask(2, 1, {0x01, 0x02, 3, 0xA1, 0xA2, 0xA3}));
    EXPECT_EQ(Bytes({2, 0, 0x01, 0x00, 4, 0, 0, 0xA1, 0xA2}), Ask(2, 0, {0x01, 0x00, 4}));
    Ticks(49);
    EXPECT_EQ(Bytes({2, 0, 0x01, 0x02, 1, 0xA1}), Ask(2, 0, {0x01, 0x02, 1}));
    EXPECT_TRUE(FileBytes("_NVRAM.bin").empty());
    Ticks(1);
    // The save writes both images, one after the other.
    EXPECT_TRUE(WaitUntil([&] {
        return FileBytes("_NVRAM.bin").size() == 3780 && FileBytes("_NVFLASH.bin").size() == 16384;
    }));
    EXPECT_EQ(0xA3, FileBytes("_NVRAM.bin").at(0x0104));

    EXPECT_EQ(Bytes({2, 5, 0x00, 0x10, 2}), Ask(2, 5, {0x00, 0x10, 2, 0x55, 0x66}));
    // The bank's signature block, as the slave's memory writes it.
    EXPECT_EQ(Bytes({2, 5, 0x1F, 0xF8, 8}), Ask(2, 5, {0x1F, 0xF8, 8, 0xA5, 0xA5, 0x5A, 0x5A, 32, 0, 0, 0}));
    Restart();
    EXPECT_EQ(Bytes({2, 4, 0x00, 0x10, 2, 0x55, 0x66}), Ask(2, 4, {0x00, 0x10, 2}));
    EXPECT_EQ(Bytes({2, 0, 0x01, 0x04, 1, 0xA3}), Ask(2, 0, {0x01, 0x04, 1}));
}

// A save that cannot write a file names it once for the whole run of failed saves; the image keeps the
// answered change, and the first save that can write the file again puts it there. A later failure is
// named again.
TEST_F(CanSlaveSimulatorTest, AFileThatCannotBeSavedIsNamedOnceAndTheNextSaveWritesItsImage)
{
    const std::string path = FilePath("_NVRAM.bin");
    const std::string line = "NvramSlaveSimulator : cannot write " + path;
    // A folder in the place of the save's temporary file: the file cannot be written.
    const auto blocked = [&](bool block) {
        if (block)
            std::filesystem::create_directories(path + ".tmp");
        else
            std::filesystem::remove(path + ".tmp");
    };
    // Saves count saves; the read after them answers once they are done.
    const auto saves = [&](int count, const char* marker) {
        Ticks(50 * count);
        EXPECT_FALSE(Ask(2, 0, {0x01, 0x00, 1}).empty());
        return LinesUntilMarker(core, marker);
    };
    blocked(true);
    (void)LinesUntilMarker(core, "before the saves");
    ASSERT_EQ(Bytes({2, 1, 0x01, 0x00, 1}), Ask(2, 1, {0x01, 0x00, 1, 0xA7}));
    std::vector<std::string> lines = saves(3, "after three failed saves");
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), line));
    EXPECT_EQ(0u, Naming(lines, FilePath("_NVFLASH.bin")));
    EXPECT_TRUE(FileBytes("_NVRAM.bin").empty());
    EXPECT_EQ(Bytes({2, 0, 0x01, 0x00, 1, 0xA7}), Ask(2, 0, {0x01, 0x00, 1}));

    blocked(false);
    EXPECT_EQ(0u, Naming(saves(1, "after a save with room"), path));
    ASSERT_EQ(3780u, FileBytes("_NVRAM.bin").size());
    EXPECT_EQ(0xA7, FileBytes("_NVRAM.bin").at(0x100));

    blocked(true);
    lines = saves(2, "after a new failure");
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), line));
    blocked(false);
}

// A version write that cannot be saved is still echoed and read back; its file is named once for the run
// of failed writes, and the first write after it can be saved again puts the whole record there.
TEST_F(CanSlaveSimulatorTest, AVersionRecordThatCannotBeSavedIsNamedOnceAndTheNextWriteSavesIt)
{
    const std::string path = FilePath("_VersionInfo.bin");
    const std::string line = "VersionRecordSlaveSimulator : cannot write " + path;
    std::filesystem::create_directories(path + ".tmp");  // the save's temporary file cannot be made
    (void)LinesUntilMarker(core, "before the writes");
    for (const char* board : {"BOARD-2", "BOARD-3"})
        EXPECT_EQ(Join({5, 0, 11}, Text(board)), Ask(5, 0, Join({11}, Text(board))));
    EXPECT_EQ(Join({5, 1, 11}, Text("BOARD-3")), Ask(5, 1, {11}));
    const std::vector<std::string> lines = LinesUntilMarker(core, "after two failed writes");
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), line));
    std::filesystem::remove(path + ".tmp");
    EXPECT_EQ(Join({5, 0, 12}, Text("TARGET=X")), Ask(5, 0, Join({12}, Text("TARGET=X"))));
    Restart();
    EXPECT_EQ(Join({5, 1, 11}, Text("BOARD-3")), Ask(5, 1, {11}));
    EXPECT_EQ(Join({5, 1, 12}, Text("TARGET=X")), Ask(5, 1, {12}));
}

TEST_F(CanSlaveSimulatorTest, AnsweredChangesArePendingWritesUntilTheNextSave)
{
    // In turn: the erase of sector 0 undoes the flash write before it.
    const struct
    {
        const char* name;
        uint8_t command;
        Bytes request;
        const char* file;
        uint8_t saved;
    } cases[] = {
        {"NVRAM write", 1, {0x00, 0x20, 1, 0x5A}, "_NVRAM.bin", 0x5A},
        {"NVFLASH write", 5, {0x00, 0x20, 1, 0x5A}, "_NVFLASH.bin", 0x5A},
        {"sector erase", 6, {0x00, 0x00, 0}, "_NVFLASH.bin", 0xFF},
    };
    for (const auto& each : cases)
    {
        ASSERT_TRUE(PendingWrites::WaitUntilNone(60000)) << each.name;
        ASSERT_FALSE(Ask(2, each.command, each.request).empty()) << each.name;
        EXPECT_FALSE(PendingWrites::WaitUntilNone(0)) << each.name;
        Ticks(50);
        EXPECT_TRUE(PendingWrites::WaitUntilNone(60000)) << each.name;
        const Bytes file = FileBytes(each.file);
        ASSERT_GT(file.size(), 0x20u) << each.name;
        EXPECT_EQ(each.saved, file[0x20]) << each.name;
    }
    // A read changes nothing to save.
    ASSERT_FALSE(Ask(2, 0, {0x00, 0x20, 1}).empty());
    EXPECT_TRUE(PendingWrites::WaitUntilNone(0));
}

TEST_F(CanSlaveSimulatorTest, AnEraseFillsTheWholeSectorOfItsAddress)
{
    const Bytes ones(11, 0x11);
    ASSERT_EQ(Bytes({2, 5, 0x03, 0xFC, 11}), Ask(2, 5, Join({0x03, 0xFC, 11}, ones)));  // 1020..1030
    ASSERT_EQ(Bytes({2, 5, 0x07, 0xF8, 11}), Ask(2, 5, Join({0x07, 0xF8, 11}, ones)));  // 2040..2050
    EXPECT_EQ(Bytes({2, 6, 0x05, 0xDC, 0}), Ask(2, 6, {0x05, 0xDC, 0}));                 // 1500: sector 1
    EXPECT_EQ(Join({2, 4, 0x03, 0xFC, 11}, {0x11, 0x11, 0x11, 0x11, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}),
              Ask(2, 4, {0x03, 0xFC, 11}));
    EXPECT_EQ(Join({2, 4, 0x07, 0xF8, 11}, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x11, 0x11, 0x11}),
              Ask(2, 4, {0x07, 0xF8, 11}));
}

TEST_F(CanSlaveSimulatorTest, PanicTextAndResetReasonFillTheRequestedLength)
{
    Bytes padded = Text("dummy panic message");
    padded.resize(30, 0);
    EXPECT_EQ(Join({2, 2, 0, 0, 30}, padded), Ask(2, 2, {0, 0, 30}));
    EXPECT_EQ(Join({2, 3, 0, 0, 5}, Text("dummy", false)), Ask(2, 3, {0, 0, 5}));
    // More than a message holds: cut to 250.
    Bytes reason = Text("dummy reset reason");
    reason.resize(250, 0);
    EXPECT_EQ(Join({2, 3, 0, 0, 250}, reason), Ask(2, 3, {0, 0, 255}));
}

TEST_F(CanSlaveSimulatorTest, FanAndFlashProgrammingAnswer)
{
    EXPECT_EQ(Bytes({8, 0, 2, 0x00, 0x1E}), Ask(8, 0, {2, 0, 0}));
    EXPECT_EQ(Bytes({7, 0, 0}), Ask(7, 0, {0, 0, 0, 0}));
    EXPECT_EQ(Bytes({7, 1, 0}), Ask(7, 1, {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ((std::vector<uint32_t>{100, 1}), Waits());
}

TEST_F(CanSlaveSimulatorTest, RequestsOutsideTheDataModelAndUnknownCommandsAreTracedNotAnswered)
{
    const struct
    {
        uint8_t group;
        uint8_t command;
        Bytes data;
        const char* line;
    } cases[] = {
        {2, 0, {0x0E, 0x74, 101}, "NvramSlaveSimulator: request outside the image, cmd 0 address 3700 length 101"},
        {2, 4, {0x40, 0x00, 1}, "NvramSlaveSimulator: request outside the image, cmd 4 address 16384 length 1"},
        {2, 1, {0x0E, 0xC3, 2, 1, 2}, "NvramSlaveSimulator: request outside the image, cmd 1 address 3779 length 2"},
        {2, 6, {0x40, 0x00, 0}, "NvramSlaveSimulator: request outside the image, cmd 6 address 16384 length 0"},
        {2, 0, {0, 0}, "NvramSlaveSimulator: request too short, cmd 0"},
        {5, 1, {16}, "VersionRecordSlaveSimulator: read outside the record, length 1"},
        {5, 0, Join({3}, Bytes(129, 'x')), "VersionRecordSlaveSimulator: write outside the record, length 130"},
        {2, 7, {0, 0, 1}, "unexpected command"},
        {5, 3, {0}, "unexpected command"},
        {7, 2, {}, "unexpected command"},
        {8, 1, {0}, "unexpected command"},
        {9, 0, {1, 2, 3}, nullptr},
    };
    for (const auto& each : cases)
    {
        Request(each.group, each.command, each.data);
        // Handled in order: the next answer is the one of the valid request after it.
        EXPECT_EQ(Bytes({8, 0, 1, 0x00, 0x1E}), Ask(8, 0, {1, 0, 0})) << int(each.group) << " " << int(each.command);
        const std::vector<std::string> lines = LinesUntilMarker(core, "marker");
        if (each.line != nullptr)
        {
            EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(), each.line)) << each.line;
        }
    }
    EXPECT_EQ(0u, router.Count<VeltoRouterDataSig>());
}

TEST_F(CanSlaveSimulatorTest, AHostsObjectRegisteredInTheCoreIsAskedAfterTheBuiltInOnes)
{
    core.Run([] { CanSlaveSimulator::Register(new EchoSimulator()); });
    EXPECT_EQ(Bytes({130, 1, 'a', 'b'}), Ask(130, 1, {'a', 'b'}));
    PanicRecorder panics;
    RunInTraceBlock(OSUtil::MAIN_BLOCK, [] { CanSlaveSimulator::Register(new EchoSimulator()); });
    EXPECT_EQ((std::vector<std::string>{"Block not found"}), panics.Texts());
}

TEST(CanSlaveSimulatorBaseTest, WithoutTheSlavesSimulatorProcessNothingIsSent)
{
    EchoSimulator outside;
    const uint8_t data = 0;
    EXPECT_EQ(-1, outside.sendMessage(130, 1, &data, 1));
}
}  // namespace
