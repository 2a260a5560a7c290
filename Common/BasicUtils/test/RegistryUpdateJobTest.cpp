#include <gtest/gtest.h>

#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CARegistry.h"
#include "PanicRecorder.h"
#include "RegistryTestSupport.h"
#include "TraceForced.h"
#include "TraceTestSupport.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <string>
#include <vector>

namespace
{
CARegEntry entryA(CAVariant(0), "JobTestGroup", "A");
CARegEntry entryB(CAVariant(0), "JobTestGroup", "B");
CARegEntry entryText(CAVariant("x"), "JobTestGroup", "Text");
CARegEntry entryOther(CAVariant(1.5), "JobTestOther", "D");
CARegEntry pair(CAVariant(VARIANT_OBJECT), "JobTestPair", "Pair");
CARegEntry flag(CAVariant(true), "JobTestKinds", "Flag");
CARegEntry count(CAVariant(1u), "JobTestKinds", "Count");
CARegEntry other(CAVariant(0), "JobTestKinds", "Other");
CARegEntry warnedInt(CAVariant(0), "JobTestWarnedA", "Int");
CARegEntry warnedFloat(CAVariant(1.0), "JobTestWarnedB", "Float");

typedef std::map<const CARegEntry*, CAVariant> GroupChanges;

// The job's changes of one group as (key, JSON text) pairs.
std::map<std::string, std::string> Texts(const GroupChanges& changes)
{
    std::map<std::string, std::string> texts;
    for (const auto& [entry, value] : changes)
    {
        std::string json;
        value.ToJSON(json);
        texts[entry->GetKey()] = json;
    }
    return texts;
}

// Puts every entry of these tests back to its default for the core, so that a test may run again in
// the same program.
void ResetCore(const std::string& core)
{
    for (CARegEntry* entry : {&entryA, &entryB, &entryText, &entryOther})
        entry->SetForCore(entry->GetDefault(), core);
}

// Sets the value for the core through a job of its own (no registry process runs in these tests).
void Store(CARegEntry& entry, const CAVariant& value)
{
    CARegUpdateJob job;
    job.Set(entry, value);
}
}  // namespace

TEST(RegistryUpdateJobTest, AnEntryWithoutValueForTheCoreAnswersItsDefault)
{
    RunInCore("JobCoreDefault", true, [] {
        EXPECT_TRUE(entryText.Get() == CAVariant("x"));
        EXPECT_EQ(std::string::npos, entryText.Text().find("<JobCoreDefault>"));
    });
}

TEST(RegistryUpdateJobTest, SettingTheCurrentValueLeavesTheJobEmpty)
{
    RunInCore("JobCoreSame", true, [] {
        CARegUpdateJob job;
        job.Set(entryA, CAVariant(0));
        job.Set(entryText, CAVariant("x"));
        EXPECT_TRUE(job.GetChanges().empty());
        EXPECT_EQ(std::string::npos, entryA.Text().find("<JobCoreSame>"));
    });
}

TEST(RegistryUpdateJobTest, ANewGroupCarriesEveryValueOfTheCoreThatDiffersFromItsDefault)
{
    RunInCore("JobCoreGroup", true, [] {
        ResetCore("JobCoreGroup");
        Store(entryB, CAVariant(5));
        CARegUpdateJob job;
        EXPECT_EQ("JobCoreGroup", job.GetCoreName());
        job.Set(entryA, CAVariant(1));
        ASSERT_EQ(1u, job.GetChanges().size());
        EXPECT_EQ((std::map<std::string, std::string>{{"A", "1"}, {"B", "5"}}),
                  Texts(job.GetChanges().at("JobTestGroup")));
        // Readers of the core see the new value at once, before any file is written.
        EXPECT_TRUE(entryA.Get() == CAVariant(1));
        EXPECT_TRUE(entryA.GetForCore("") == CAVariant(0));
    });
}

TEST(RegistryUpdateJobTest, ValuesBackAtTheirDefaultsLeaveTheGroupWithoutThem)
{
    RunInCore("JobCoreBack", true, [] {
        ResetCore("JobCoreBack");
        Store(entryB, CAVariant(5));
        CARegUpdateJob job;
        job.Set(entryA, CAVariant(1));
        job.Set(entryA, CAVariant(0));
        job.Set(entryText, CAVariant("y"));
        job.Set(entryText, CAVariant("z"));
        job.Set(entryOther, CAVariant(2.5));
        job.Set(entryOther, CAVariant(1.5));
        ASSERT_EQ(2u, job.GetChanges().size());
        EXPECT_EQ((std::map<std::string, std::string>{{"B", "5"}, {"Text", "\"z\""}}),
                  Texts(job.GetChanges().at("JobTestGroup")));
        // Still sent, so that the file is rewritten without the value.
        EXPECT_TRUE(job.GetChanges().at("JobTestOther").empty());
    });
}

TEST(RegistryUpdateJobTest, JobsOfTwoCoresKeepTheirValuesApart)
{
    RunInCore("JobCoreOne", true, [] { Store(entryOther, CAVariant(7.0)); });
    RunInCore("JobCoreTwo", true, [] { Store(entryOther, CAVariant(8.0)); });
    EXPECT_TRUE(entryOther.GetForCore("JobCoreOne") == CAVariant(7.0));
    EXPECT_TRUE(entryOther.GetForCore("JobCoreTwo") == CAVariant(8.0));
}

TEST(RegistryUpdateJobTest, WithoutARegistryProcessValuesChangeInMemoryOnly)
{
    FileSystemTestRoot root(true);
    ASSERT_EQ(-1, CARegistry::GetProcessId());
    RunInCore("JobCoreNoProcess", true, [] { Store(entryA, CAVariant(3)); });
    EXPECT_TRUE(entryA.GetForCore("JobCoreNoProcess") == CAVariant(3));
    EXPECT_FALSE(root.HostExists("FLASH/JobCoreNoProcess"));
    EXPECT_FALSE(root.HostExists("FLASH/Registry"));
}

TEST(RegistryUpdateJobTest, WithoutARegistryProcessAWarningSaysTheChangesAreNotWritten)
{
    TraceServerFixture server;
    TraceTestBlock block("RegistryWarnBlock");
    ASSERT_EQ(-1, CARegistry::GetProcessId());
    block.Run([] { TraceServer::ExecuteCommand("set Warnings stream"); });
    const std::string marker = "registry warning test marker";
    block.Run([&] {
        {
            // Only values equal to the current ones: nothing to write, nothing to warn about.
            CARegUpdateJob job;
            job.Set(warnedInt, CAVariant(0));
        }
        {
            CARegUpdateJob job;
            job.Set(warnedInt, CAVariant(4));
            job.Set(warnedFloat, CAVariant(2.5));
        }
        TRACE_FORCE_STREAM(marker);
    });
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<std::string> lines = block.Lines();
        return std::find(lines.begin(), lines.end(), marker) != lines.end();
    }));
    std::vector<std::string> warnings;
    for (const std::string& line : block.Lines())
        if (line.starts_with("WARNING"))
            warnings.push_back(line);
    // The block's directory, which the trace test block takes from its name, is the core.
    const std::string tail = "> for core <RegistryWarnBlock> are kept in memory only, not written to file";
    EXPECT_EQ((std::vector<std::string>{
                  "WARNING: registry process not running: changes of group <JobTestWarnedA" + tail,
                  "WARNING: registry process not running: changes of group <JobTestWarnedB" + tail}),
              warnings);
    // The values themselves did change in memory.
    EXPECT_TRUE(warnedInt.GetForCore("RegistryWarnBlock") == CAVariant(4));
    EXPECT_TRUE(warnedFloat.GetForCore("RegistryWarnBlock") == CAVariant(2.5));
    block.Run([] {
        CARegUpdateJob job;
        job.Set(warnedInt, CAVariant(0));
        job.Set(warnedFloat, CAVariant(1.0));
    });
}

TEST(RegistryUpdateJobTest, AJobInASlaveCorePanicsAndGoesOnWithTheBlockDirectory)
{
    PanicRecorder panics;
    RunInCore("JobSlaveCore", false, [] {
        CARegUpdateJob job;
        EXPECT_EQ("JobSlaveCore", job.GetCoreName());
    });
    EXPECT_EQ(std::vector<std::string>{"No RegEntries allowed for slaves"}, panics.Texts());
}

TEST(RegistryUpdateJobTest, AJobOutsideABlockWithInformationUsesTheUnnamedCore)
{
    CARegUpdateJob job;
    EXPECT_EQ("", job.GetCoreName());
}

TEST(RegistryUpdateJobTest, ReadersNeverSeeAValueHalfChangedByAJob)
{
    std::atomic<bool> stop{false};
    FunctionProcess writer("RegistryTestWriter", [&] {
        for (int round = 1; !stop; ++round)
        {
            CAVariant value(VARIANT_OBJECT);
            value["x"] = round;
            value["y"] = round;
            CARegUpdateJob job;
            job.Set(pair, value);
        }
    });
    for (int read = 0; read < 5000; ++read)
    {
        const CAVariant value = pair.Get();
        ASSERT_TRUE(value.Find("x") == value.Find("y")) << read;
    }
    stop = true;
}

TEST(RegistryUpdateJobTest, VariantEqualityKeepsTheNewOrTheCurrentValueOnTheLeft)
{
    // An unsigned value on the left equals a truth value of the same number; a truth value on the left
    // equals no number.
    RunInCore("JobCoreKinds", true, [] {
        for (CARegEntry* entry : {&flag, &count, &other})
            entry->SetForCore(entry->GetDefault(), "JobCoreKinds");
        {
            CARegUpdateJob job;
            job.Set(flag, CAVariant(1u));
            EXPECT_TRUE(job.GetChanges().empty());
            EXPECT_EQ(VARIANT_BOOLEAN, flag.Get().GetKind());
        }
        count.SetForCore(CAVariant(true), "JobCoreKinds");
        CARegUpdateJob job;
        job.Set(other, CAVariant(4));
        EXPECT_EQ((std::map<std::string, std::string>{{"Count", "true"}, {"Other", "4"}}),
                  Texts(job.GetChanges().at("JobTestKinds")));
        job.Set(count, CAVariant(true));
        job.Set(other, CAVariant(0u));
        EXPECT_EQ((std::map<std::string, std::string>{{"Count", "true"}}), Texts(job.GetChanges().at("JobTestKinds")));
    });
}
