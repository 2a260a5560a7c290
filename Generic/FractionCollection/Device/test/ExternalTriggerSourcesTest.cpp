#include "ExternalTriggerSources.h"
#include "FileSystemTestRoot.h"
#include "FractionCollectionExternalTriggerSourcesDeadVolume.h"
#include "FractionCollectionGPIO.h"
#include "FractionCollectionPeakDetector.h"
#include "NVRAMTestCore.h"
#include "OSUtilClock.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{
constexpr int32_t PEAK = 1;
constexpr int32_t PEAK_2 = 2;
using Block = std::array<uint8_t, ExternalTriggerSources::BLOCK_SIZE>;

// A hosted core with the peak detectors' list, its block allocated before the INIT phases run and its
// table read at their end; the memory (written at once) outlasts a restart in the same root.
class SourcesCore : public NVRAMTestCore
{
public:
    explicit SourcesCore(const std::function<void(SourcesCore&)>& beforeInit = nullptr)
        : NVRAMTestCore("DeadVolumeCore", 7, "01.00", FirstStart::DECIDED_ANEW)
    {
        Run([&] {
            sources = std::make_unique<ExternalTriggerSources>();
            sources->onInitRegistration(PEAK, 0, false);
        });
        if (beforeInit)
            beforeInit(*this);
        Init(1, 6);
        Run([&] { sources->onInitReady(PEAK_2); });
    }
    ~SourcesCore()
    {
        Run([&] { sources.reset(); });
        DeInit(1, 6);
    }
    SourcesCore(const SourcesCore&) = delete;
    SourcesCore& operator=(const SourcesCore&) = delete;

    void With(const std::function<void(ExternalTriggerSources&)>& body)
    {
        Run([&] { body(*sources); });
    }
    // The list's block, the only one the core allocates.
    Block Stored() { return Read<Block>(0); }

    std::unique_ptr<ExternalTriggerSources> sources;
};

std::vector<std::string> Listed(SourcesCore& core, double offset = 0.0)
{
    std::vector<std::string> lines;
    core.With([&](ExternalTriggerSources& sources) { lines = sources.listExtTrSrcsDeadVol(PEAK, offset); });
    return lines;
}

// A slot of the block: name and little-endian float.
void PutSlot(Block& block, size_t slot, const std::string& name, float volume)
{
    uint8_t* at = block.data() + slot * ExternalTriggerSources::SLOT_SIZE;
    std::memcpy(at, name.data(), name.size());
    uint32_t bits = 0;
    std::memcpy(&bits, &volume, sizeof bits);
    for (int byte = 0; byte < 4; ++byte)
        at[ExternalTriggerSources::NAME_FIELD + byte] = static_cast<uint8_t>(bits >> (8 * byte));
}
}  // namespace

TEST(ExternalTriggerSourcesTest, TheTableComesBackAfterARestartAsRecordsOfTheGivenKindWithFloatVolumes)
{
    FileSystemTestRoot root;
    {
        SourcesCore core;
        core.With([](ExternalTriggerSources& sources) {
            EXPECT_EQ(0, sources.setDeadVolume(PEAK, "P5112K:QXRTM00124", 0.1));
            EXPECT_EQ(0, sources.setDeadVolume(PEAK, "A1234B:CD12345678", 250.0));
        });
        const Block stored = core.Stored();
        // In name order: the first slot holds "A1234B:CD12345678", its terminator, then 250.0f little endian.
        EXPECT_EQ(0, std::memcmp(stored.data(), "A1234B:CD12345678\0", 18));
        EXPECT_EQ((std::vector<uint8_t>{0x00, 0x00, 0x7a, 0x43}),
                  std::vector<uint8_t>(stored.begin() + 18, stored.begin() + 22));
        EXPECT_EQ(0, std::memcmp(stored.data() + 22, "P5112K:QXRTM00124", 17));
        EXPECT_TRUE(std::all_of(stored.begin() + 44, stored.end(), [](uint8_t byte) { return byte == 0; }));
    }
    SourcesCore core;
    EXPECT_EQ((std::vector<std::string>{"{\"DVol\":\"250.000\",\"TSrc\":\"A1234B:CD12345678\",\"Type\":2}",
                                        "{\"DVol\":\"0.100\",\"TSrc\":\"P5112K:QXRTM00124\",\"Type\":2}"}),
              Listed(core));
    core.With([](ExternalTriggerSources& sources) {
        const auto* record = sources.findDeadVolume("P5112K:QXRTM00124");
        ASSERT_NE(nullptr, record);
        EXPECT_EQ(static_cast<double>(0.1f), record->getDeadVolume());
        EXPECT_EQ(PEAK_2, record->getKind());
    });
}

TEST(ExternalTriggerSourcesTest, ASixthNameDropsTheLeastRecentlyUsedRecordAndAnEqualValueWritesNothing)
{
    FileSystemTestRoot root;
    SourcesCore core;
    const int64_t start = OSUtil::GetTime();
    core.With([&](ExternalTriggerSources& sources) {
        for (int32_t n = 1; n <= 5; ++n)
        {
            OSUtil::SetTime(start + n);
            (void)sources.setDeadVolume(PEAK, "SRC" + std::to_string(n), n);
        }
        // The first one used again: the second is now the least recently used.
        OSUtil::SetTime(start + 10);
        ASSERT_NE(nullptr, sources.findDeadVolume("SRC1"));
        EXPECT_EQ(0, sources.setDeadVolume(PEAK, "SRC1", 1.0));
        OSUtil::SetTime(start + 11);
        EXPECT_EQ(0, sources.setDeadVolume(PEAK, "SRC6", 6.0));
        EXPECT_EQ(5u, sources.deadVolumeCount());
        EXPECT_EQ(nullptr, sources.findDeadVolume("SRC2"));
        EXPECT_NE(nullptr, sources.findDeadVolume("SRC1"));
        // Names compare exactly.
        EXPECT_EQ(nullptr, sources.findDeadVolume("src1"));
        EXPECT_EQ(0, sources.deleteDeadVolume(PEAK, "src1"));
        EXPECT_EQ(5u, sources.deadVolumeCount());
    });
    OSUtil::SetTime(start);
    // A changed block is what a write leaves: an equal value leaves an outside change of the block alone.
    Block marked = core.Stored();
    marked[ExternalTriggerSources::BLOCK_SIZE - 1] = 0x5a;
    ASSERT_TRUE(core.Write(0, marked));
    core.With([](ExternalTriggerSources& sources) { (void)sources.setDeadVolume(PEAK, "SRC3", 3.0); });
    EXPECT_EQ(0x5a, core.Stored()[ExternalTriggerSources::BLOCK_SIZE - 1]);
    core.With([](ExternalTriggerSources& sources) { (void)sources.setDeadVolume(PEAK, "SRC3", 3.5); });
    // The last byte is the high byte of the fifth record's volume (SRC6, 6.0f).
    EXPECT_EQ(0x40, core.Stored()[ExternalTriggerSources::BLOCK_SIZE - 1]);
    core.With([](ExternalTriggerSources& sources) { EXPECT_EQ(0, sources.deleteAllDeadVolumes(PEAK)); });
    EXPECT_EQ(Block{}, core.Stored());
}

TEST(ExternalTriggerSourcesTest, AListedVolumeLosesTheOffsetButZeroStaysZero)
{
    FileSystemTestRoot root;
    SourcesCore core;
    core.With([](ExternalTriggerSources& sources) {
        (void)sources.setDeadVolume(PEAK, "A", 0.0);
        (void)sources.setDeadVolume(PEAK, "B", 70.5);
    });
    EXPECT_EQ((std::vector<std::string>{"{\"DVol\":\"0.000\",\"TSrc\":\"A\",\"Type\":1}",
                                        "{\"DVol\":\"50.500\",\"TSrc\":\"B\",\"Type\":1}"}),
              Listed(core, 20.0));
}

// A block written by another program or damaged: five slots are read at most, a name never beyond its
// slot, and a name met twice keeps its first record.
TEST(ExternalTriggerSourcesTest, ADamagedBlockGivesAtMostFiveRecordsWithNamesWithinTheirSlots)
{
    FileSystemTestRoot root;
    {
        SourcesCore core;
        Block block{};
        std::memset(block.data(), 'X', block.size());
        PutSlot(block, 1, "TWICE", 1.0f);
        block[22 + 5] = 0;
        PutSlot(block, 2, "TWICE", 2.0f);
        block[44 + 5] = 0;
        ASSERT_TRUE(core.Write(0, block));
    }
    SourcesCore core;
    core.With([](ExternalTriggerSources& sources) {
        EXPECT_EQ(2u, sources.deadVolumeCount());
        ASSERT_NE(nullptr, sources.findDeadVolume("TWICE"));
        EXPECT_EQ(1.0, sources.findDeadVolume("TWICE")->getDeadVolume());
        EXPECT_NE(nullptr, sources.findDeadVolume(std::string(ExternalTriggerSources::NAME_LENGTH, 'X')));
    });
}

TEST(ExternalTriggerSourcesTest, SourcesAreFoundByKeyAndByNameIgnoringCaseAndKeepTheirFirstKey)
{
    FileSystemTestRoot root;
    SourcesCore core;
    core.With([](ExternalTriggerSources& sources) {
        sources.addSource(-1, 7, PEAK, "P5112K:QXRTM00123");
        sources.addSource(-1, 7, PEAK_2, "OTHER");
        sources.addSource(-1, 3, PEAK_2, "A1234B:CD12345678");
        sources.addSource(-1, 9, 4, "NOT_A_SOURCE");
        EXPECT_EQ(2u, sources.sourceCount());
        EXPECT_EQ("P5112K:QXRTM00123", sources.findSource(7)->getName());
        EXPECT_EQ(7, sources.findSourceByName("p5112k:qxrtm00123")->getKey());
        EXPECT_EQ(3, sources.getExternalTriggerSource(1)->getKey());
        EXPECT_EQ(nullptr, sources.getExternalTriggerSource(3));
        EXPECT_EQ("\n\n    ExternalTriggerSource: A1234B:CD12345678 (PeakDetection_2)\n        RSID:       3"
                  "\n    ExternalTriggerSource: P5112K:QXRTM00123 (PeakDetection)\n        RSID:       7",
                  sources.toString());
        EXPECT_EQ(0, sources.removeSource(7));
        EXPECT_FALSE(sources.hasSourceByName("P5112K:QXRTM00123"));
    });
}

// A list that keeps its table in the settings registry: a write replaces the entry's vector, in name
// order, and a list that starts later reads it back as records of its kind.
TEST(ExternalTriggerSourcesTest, InTheSettingsRegistryTheTableIsAVectorOfSourcesAndVolumes)
{
    {
        ExternalTriggerSources sources;
        sources.onInitRegistration(3, 0, true);
        sources.onInitReady(3);
        EXPECT_EQ(0u, sources.deadVolumeCount());
        (void)sources.setDeadVolume(3, "QTN_PEAKTRIGGER_2", 12.5);
        (void)sources.setDeadVolume(3, "QTN_PEAKTRIGGER_1", 0.25);
    }
    ExternalTriggerSources again;
    again.onInitRegistration(3, 0, true);
    again.onInitReady(3);
    EXPECT_EQ((std::vector<std::string>{"{\"DVol\":\"0.250\",\"TSrc\":\"QTN_PEAKTRIGGER_1\",\"Type\":3}",
                                        "{\"DVol\":\"12.500\",\"TSrc\":\"QTN_PEAKTRIGGER_2\",\"Type\":3}"}),
              again.listExtTrSrcsDeadVol(3, 0.0));
    // The peak detectors' entry is another one.
    ExternalTriggerSources peaks;
    peaks.onInitRegistration(PEAK, 0, true);
    peaks.onInitReady(PEAK_2);
    EXPECT_EQ(0u, peaks.deadVolumeCount());
    EXPECT_EQ(0, again.deleteAllDeadVolumes(3));
    ExternalTriggerSources emptied;
    emptied.onInitRegistration(3, 0, true);
    emptied.onInitReady(3);
    EXPECT_EQ(0u, emptied.deadVolumeCount());
}
