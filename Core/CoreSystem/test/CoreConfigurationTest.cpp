/*
 * Checks the CoreConfiguration record of a core: its start values, what Validate demands for each
 * core type, and how a block's processes find their record. Bodies run through InBlock as
 * processes of a chosen block, because the static lookups depend on the caller's block. Problems
 * show up as texts in the PanicRecorder, which lets the code run on after a panic and gathers them
 * over a whole test, so later checks have to allow for earlier texts.
 */
#include "AppTestProcess.h"
#include "CoreConfiguration.h"
#include "CoreTestSupport.h"
#include "FileSystemTestRoot.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "VersionInfo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace
{
// Runs the bodies in processes of a block of its own.
class CoreConfigurationTest : public ::testing::Test
{
protected:
    CoreConfigurationTest() : block(OSUtil::CreateBlock("CoreConfigurationTestBlock", 0, "", true)) {}
    ~CoreConfigurationTest() override { OSUtil::KillBlock(block); }

    // Block 0 stands for the fixture's own block; tests with a second block pass its id.
    void InBlock(const std::function<void()>& body, int32_t inBlock = 0) { RunAsProcess(body, inBlock != 0 ? inBlock : block); }

    PanicRecorder panics;
    int32_t block;
};
}  // namespace

TEST_F(CoreConfigurationTest, ValidateAsksForWhatTheCoreTypeNeeds)
{
    // Each row gives a core type, the functions installed and the panics expected in order. Type 6
    // with neither function gets two, so Validate goes on after the first; 0, 9 and -1 get just
    // the type panic, even when no function is set.
    const struct
    {
        int32_t type;
        bool familyFunction;
        bool typeCheckFunction;
        std::vector<std::string> panics;
    } cases[] = {
        {1, false, false, {}},
        {2, false, false, {}},
        {3, false, false, {"No type check function set"}},
        {3, false, true, {}},
        {5, true, false, {"No type check function set"}},
        {4, true, true, {}},
        {6, false, true, {"No family function set"}},
        // The family function is looked at first.
        {6, false, false, {"No family function set", "No type check function set"}},
        {7, true, false, {"No type check function set"}},
        {8, true, true, {}},
        {0, true, true, {"Invalid core type"}},
        {9, true, true, {"Invalid core type"}},
        {-1, false, false, {"Invalid core type"}},
    };
    for (const auto& each : cases)
    {
        // The recorder keeps the texts of earlier rows, so each row compares just what was added
        // after this count.
        const size_t before = panics.Texts().size();
        InBlock([&] {
            CoreConfiguration configuration("TestCore");
            configuration.SetType(each.type);
            if (each.familyFunction)
                configuration.setFamilyFunction([](const std::string&, bool, bool) { return std::string("4710"); });
            if (each.typeCheckFunction)
                configuration.setTypeCheckFunction([](const std::string&) { return true; });
            configuration.Validate();
        });
        const std::vector<std::string> texts = panics.Texts();
        EXPECT_EQ(each.panics, std::vector<std::string>(texts.begin() + static_cast<long>(before), texts.end()))
            << "type " << each.type;
    }
}

TEST_F(CoreConfigurationTest, InterruptsUsedButNotOpenFailValidation)
{
    InBlock([&] {
        CoreConfiguration configuration("TestCore");
        // Type 2 needs neither function, so the interrupt check is the one thing that can panic
        // here.
        configuration.SetType(2);
        EXPECT_FALSE(configuration.UsesInterrupts());
        configuration.SetUsesInterrupts();
        configuration.Validate();
        EXPECT_EQ(std::vector<std::string>{"Interrupts not open"}, panics.Texts());
        configuration.SetInterruptsOpen(true);
        EXPECT_TRUE(configuration.InterruptsOpen());
        configuration.Validate();
        // Still 1, the text from the first Validate: with the interrupts open the second call adds
        // nothing.
        EXPECT_EQ(1u, panics.Texts().size());
    });
}

TEST_F(CoreConfigurationTest, FreshRecordHoldsItsStartValues)
{
    InBlock([] {
        CoreConfiguration configuration("P5162K_Local");
        EXPECT_EQ("P5162K_Local", configuration.GetName());
        EXPECT_EQ(0, configuration.GetType());
        EXPECT_FALSE(configuration.UsesInterrupts());
        EXPECT_FALSE(configuration.InterruptsOpen());
        EXPECT_FALSE(configuration.AbortChecksOff());
        // 524288 is 512 * 1024.
        EXPECT_EQ(524288u, configuration.GetResultStorageSize());
        // Nothing installed: no model belongs to the core and it has no family.
        EXPECT_FALSE(configuration.CheckType("P5162K"));
        EXPECT_EQ("", configuration.GetFamily());
        configuration.setTypeCheckFunction([](const std::string& model) { return model == "P5162K"; });
        EXPECT_TRUE(configuration.CheckType("P5162K"));
        EXPECT_FALSE(configuration.CheckType("P5163K"));
    });
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(CoreConfigurationTest, EveryBlockFindsItsOwnRecord)
{
    const int32_t otherBlock = OSUtil::CreateBlock("CoreConfigurationOtherBlock", 0, "", true);
    std::unique_ptr<CoreConfiguration> own;
    std::unique_ptr<CoreConfiguration> other;
    // The record is entered for the block of the process that constructs it, so each one is made
    // inside the block it is meant for.
    InBlock([&] { own = std::make_unique<CoreConfiguration>("Own"); });
    InBlock([&] { other = std::make_unique<CoreConfiguration>("Other"); }, otherBlock);
    InBlock([&] {
        EXPECT_TRUE(CoreConfiguration::Exists());
        EXPECT_EQ(own.get(), CoreConfiguration::Current());
        EXPECT_FALSE(CoreConfiguration::AbortChecksRelaxed());
        own->SetAbortChecksOff();
        EXPECT_TRUE(CoreConfiguration::AbortChecksRelaxed());
    });
    // Switching the checks off in the first block must not reach this one, whose record still has
    // them on.
    InBlock([&] {
        EXPECT_EQ(other.get(), CoreConfiguration::Current());
        EXPECT_FALSE(CoreConfiguration::AbortChecksRelaxed());
    }, otherBlock);
    // A record destroyed from another block's thread leaves that block's record alone.
    InBlock([&] { own.reset(); }, otherBlock);
    InBlock([&] { EXPECT_EQ(other.get(), CoreConfiguration::Current()); }, otherBlock);
    InBlock([&] { EXPECT_FALSE(CoreConfiguration::Exists()); });
    InBlock([&] { other.reset(); }, otherBlock);
    EXPECT_TRUE(panics.Texts().empty());
    OSUtil::KillBlock(otherBlock);
}

TEST_F(CoreConfigurationTest, FlagsSetWhileAnotherProcessOfTheCoreReadsThemArriveInOrder)
{
    std::unique_ptr<CoreConfiguration> configuration;
    std::unique_ptr<AppTestProcess> reader;
    InBlock([&] {
        // The record has to exist before the reader runs: in a block without one
        // AbortChecksRelaxed answers true, and the reader's loop would end at once.
        configuration = std::make_unique<CoreConfiguration>("TestCore");
        reader = std::make_unique<AppTestProcess>("FlagReader");
    });
    std::atomic<bool> reading{false};
    std::atomic<bool> sawEarlierFlags{false};
    std::atomic<bool> finished{false};
    reader->onSignal = [&](SigBase* signal) {
        signal->free();
        reading = true;
        // Reads as every abort signal's check does, while the core's builder sets the flags.
        while (!CoreConfiguration::AbortChecksRelaxed())
            std::this_thread::yield();
        // Read after the loop has seen the last flag, so each value set before that flag must be
        // visible here, though no lock is taken.
        sawEarlierFlags = configuration->GetType() == 2 && configuration->UsesInterrupts() &&
                          configuration->InterruptsOpen();
        finished = true;
        return true;
    };
    reader->Start();
    OSUtil::Send(new AppTestSig(1), reader->GetPid());
    // The setters wait until the reader is in its handler, so that they really run against a
    // concurrent reader.
    ASSERT_TRUE(WaitUntil([&] { return reading.load(); }));
    configuration->SetType(2);
    configuration->SetUsesInterrupts();
    configuration->SetInterruptsOpen(true);
    // Must stay the last of the four calls, as the reader takes this flag as the sign that the
    // other values are there.
    configuration->SetAbortChecksOff();
    ASSERT_TRUE(WaitUntil([&] { return finished.load(); }));
    EXPECT_TRUE(sawEarlierFlags);
    // The reader goes first, since its handler uses the configuration.
    reader.reset();
    configuration.reset();
    EXPECT_TRUE(panics.Texts().empty());
}

TEST_F(CoreConfigurationTest, BlockWithoutRecord)
{
    InBlock([&] {
        EXPECT_FALSE(CoreConfiguration::Exists());
        // Neither this nor Exists panics without a record; the single text expected below comes
        // from Current, which also answers null.
        EXPECT_TRUE(CoreConfiguration::AbortChecksRelaxed());
        EXPECT_EQ(nullptr, CoreConfiguration::Current());
    });
    EXPECT_EQ(std::vector<std::string>{"Block not found"}, panics.Texts());
}

TEST_F(CoreConfigurationTest, TheHundredAndFirstRecordPanics)
{
    InBlock([&] {
        std::vector<std::unique_ptr<CoreConfiguration>> records;
        // Fills the table with "Core0" to "Core99", all made in one block: the limit counts
        // records, not different blocks.
        for (int index = 0; index < 100; ++index)
            records.push_back(std::make_unique<CoreConfiguration>("Core" + std::to_string(index)));
        EXPECT_TRUE(panics.Texts().empty());
        records.push_back(std::make_unique<CoreConfiguration>("Core100"));
        EXPECT_EQ(std::vector<std::string>{"Too many blocks"}, panics.Texts());
        // The one that found no room is in no entry.
        records.pop_back();
        EXPECT_EQ((std::vector<std::string>{"Too many blocks", "Block not found"}), panics.Texts());
    });
}

TEST_F(CoreConfigurationTest, FamilyFunctionLearnsWhatTheSerialNumberSays)
{
    FileSystemTestRoot root;
    // The first flag tells whether the third character is a letter, the second whether the last
    // five digits reach 55000: "DE12354999" just misses it and "DE1AB55000" meets it. "DEA2355000"
    // has the digits too, but with a letter in third place the second flag stays false.
    const struct
    {
        const char* serial;
        bool letterAtThird;
        bool atLeast55000;
    } cases[] = {
        {"DEABC12345", true, false},
        {"DE1AB55000", false, true},
        {"DE12399999", false, true},
        {"DE12354999", false, false},
        {"DEA2355000", true, false},
    };
    InBlock([] { VersionInfo::Init(VersionInfo::CORE_MAIN); });
    for (const auto& each : cases)
    {
        InBlock([&] {
            ASSERT_TRUE(VersionInfo::SetType("P5107K"));
            ASSERT_TRUE(VersionInfo::SetSerialNumber(each.serial)) << each.serial;
            CoreConfiguration configuration("P5107K_Local");
            std::tuple<std::string, bool, bool> given;
            // Stores its arguments when GetFamily calls it, so the check below sees what the
            // configuration worked out from the type and serial number.
            configuration.setFamilyFunction([&](const std::string& type, bool letterAtThird, bool atLeast55000) {
                given = {type, letterAtThird, atLeast55000};
                return std::string("4730");
            });
            EXPECT_EQ("4730", configuration.GetFamily());
            EXPECT_EQ(std::make_tuple(std::string("P5107K"), each.letterAtThird, each.atLeast55000), given) << each.serial;
        });
    }
    // Undoes the Init above in the same block, once the last case is through.
    InBlock([] { VersionInfo::Deinit(); });
    EXPECT_TRUE(panics.Texts().empty());
}
