#include "Assertion.h"
#include "CmdLineParams.h"
#include "CoreConfiguration.h"
#include "CoreFactory.h"
#include "CoreManagementInitSignals.h"
#include "OSUtilClock.h"
#include "OSUtilProcessInfo.h"
#include "StaticCoreBase.h"
#include "StaticCoreMain.h"
#include "StaticCoreManager.h"
#include "StaticCoreTestSupport.h"
#include "StderrMessages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const std::string RULE(69, '#');

// Whether text is pattern with a decimal digit at every "#" of the pattern.
bool Matches(const std::string& text, const std::string& pattern)
{
    if (text.size() != pattern.size())
        return false;
    for (size_t index = 0; index < text.size(); ++index)
    {
        const bool digit = text[index] >= '0' && text[index] <= '9';
        if (pattern[index] == '#' ? !digit : text[index] != pattern[index])
            return false;
    }
    return true;
}

std::string Hex8(int32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", static_cast<uint32_t>(value));
    return text;
}

// The assertion file of one program run, in a root folder of its own.
class AssertionFileTest : public ::testing::Test
{
protected:
    AssertionFileTest() : block(OSUtil::CreateBlock("AssertionTestBlock", 0, "", true)) {}
    ~AssertionFileTest() override { OSUtil::KillBlock(block); }

    std::string Path() const { return server.root.Host(StaticCoreBase::ASSERTION_FILE); }

    TraceServerFixture server;
    int32_t block;
};
}  // namespace

// Both kinds of report in one run: the first one writes the file, byte for byte; any later one writes
// nothing, also when the file has gone meanwhile.
TEST_F(AssertionFileTest, FirstReportOfTheRunWritesTheFileOnce)
{
    StderrMessages errors;
    int32_t pid = 0;
    RunInBlock(block, [&] {
        CoreConfiguration configuration("TestCore");
        pid = OSUtil::GetCurrentPid();
        StaticCoreBase::WriteAssertionBufferPC(nullptr, 1, "PANIC", "ignored");
        StaticCoreBase::WriteAssertionBufferPC("file.cpp", 1, nullptr, "ignored");
        StaticCoreBase::WriteAssertionBufferPC("src/Some.cpp", 42, "PANIC", "it broke");
    });
    const std::vector<std::string> lines = FileLines(Path());
    ASSERT_GE(lines.size(), 11u);
    const std::vector<std::string> head(lines.begin(), lines.begin() + 3);
    EXPECT_EQ((std::vector<std::string>{"", RULE, "PANIC occured"}), head);
    EXPECT_TRUE(Matches(lines[3], "####-##-## ##:##:##")) << lines[3];
    const std::vector<std::string> from(lines.begin() + 4, lines.begin() + 7);
    EXPECT_EQ((std::vector<std::string>{"PANIC handler called from", "  file:    src/Some.cpp", "  line:    42"}), from);
    // The call stack, when the host could tell it, comes between the line and the message.
    if (lines.size() > 11)
    {
        EXPECT_EQ("  callstack:", lines[7]);
    }
    const std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ((std::vector<std::string>{"  msg: \"it broke\"", "  process: StaticTestRunner (" + Hex8(pid) + ")",
                                        "  block:   TestCore (" + Hex8(block) + ")", RULE}),
              tail);
    EXPECT_NE(std::string::npos, errors.Text().find("PANIC occured: report written to " + Path() + "\n"));

    std::filesystem::remove(Path());
    RunInBlock(block, [] { StaticCoreBase::WriteAssertionBufferPC("other.cpp", 7, "ASSERTION", nullptr); });
    EXPECT_FALSE(std::filesystem::exists(Path()));
}

// An assertion file that cannot be made (a folder holds its name) is passed over: nothing is written,
// nothing crashes, and the caller goes on.
TEST_F(AssertionFileTest, AFileThatCannotBeMadeIsPassedOver)
{
    StderrMessages errors;
    std::filesystem::create_directories(Path());
    RunInBlock(block, [] { StaticCoreBase::WriteAssertionBufferPC("src/Some.cpp", 42, "PANIC", "it broke"); });
    EXPECT_TRUE(std::filesystem::is_directory(Path()));
    EXPECT_TRUE(std::filesystem::is_empty(Path()));
}

// A failed assertion under the core's assertion handler: kind "ASSERTION", no message, a block without
// core configuration; the caller goes on.
TEST_F(AssertionFileTest, AssertionHandlerWritesTheFileAndTheCallerGoesOn)
{
    setAssertionHandler(&StaticCoreBase::AssertionHandler);
    bool wentOn = false;
    int line = 0;
    RunInBlock(block, [&] {
        line = __LINE__ + 1;
        ASSERT(1 + 1 == 3);
        wentOn = true;
    });
    setAssertionHandler(nullptr);
    EXPECT_TRUE(wentOn);
    const std::vector<std::string> lines = FileLines(Path());
    ASSERT_GE(lines.size(), 10u);
    EXPECT_EQ("ASSERTION occured", lines[2]);
    EXPECT_EQ("ASSERTION handler called from", lines[4]);
    EXPECT_EQ(std::string("  file:    ") + __FILE__, lines[5]);
    EXPECT_EQ("  line:    " + std::to_string(line), lines[6]);
    EXPECT_EQ("  block:   -unknown- (" + Hex8(block) + ")", lines[lines.size() - 2]);
    for (const std::string& each : lines)
        EXPECT_NE(0u, each.rfind("  msg:", 0)) << each;
}

namespace
{
CoreFactory* MakeFactory()
{
    return new CoreFactory(StaticCoreMain::CORE_TYPE);
}
}  // namespace

// Release firmware: the reports of failed assertions reach the misc base at most once in 10 s, as text
// lines of the assertion list; every assertion counts as handled.
TEST(ReportingAssertionHandler, ReportsReachTheMiscBaseAtMostOnceInTenSeconds)
{
    TraceServerFixture server;
    PanicRecorder panics;
    StaticCoreTestHooks hooks;
    SetCmdLineParams("prog /NOCAP");
    const int32_t block = OSUtil::CreateBlock("StaticCoreBlock", 0, "StaticCore", true);
    CoreManager* manager = createStaticCoreManager("StaticCoreManager", block, &MakeFactory, "PxxzzK");
    manager->launch();
    ASSERT_TRUE(WaitUntil([&] { return manager->isReady(); }));
    ASSERT_TRUE(RequestPhase<CoreManagementInitSignal>(*manager, 6));

    setAssertionHandler(&StaticCoreBase::ReportingAssertionHandler);
    const int64_t start = 1800000000;
    const int offsets[] = {0, 5, 10, 11, 20, 22};
    std::vector<int> lines;
    int wentOn = 0;
    int32_t pid = 0;
    RunInBlock(block, [&] {
        pid = OSUtil::GetCurrentPid();
        for (int offset : offsets)
        {
            OSUtil::SetTime(start + offset);
            lines.push_back(__LINE__ + 1);
            ASSERT(offset < 0);
            ++wentOn;
        }
    });
    setAssertionHandler(nullptr);
    EXPECT_EQ(6, wentOn);

    const std::string list = server.root.Host("FLASH/System/AssertionList.txt");
    // 5 and 10 s after the first report nothing, 11 s after it the second, 9 s after that nothing.
    ASSERT_TRUE(WaitUntil([&] { return FileLines(list).size() == 3; }));
    const std::vector<std::string> reported = FileLines(list);
    char pidText[16];
    std::snprintf(pidText, sizeof pidText, "%X", static_cast<uint32_t>(pid));
    const std::vector<std::pair<int64_t, int>> expected = {
        {start, lines[0]}, {start + 11, lines[3]}, {start + 22, lines[5]}};
    for (size_t index = 0; index < expected.size(); ++index)
    {
        // The sequence number of the second is the only part that varies.
        const std::string pattern = std::to_string(expected[index].first) + ".###(000) " + __FILE__ + "  line " +
                                    std::to_string(expected[index].second) + ", pid 0x" + pidText;
        EXPECT_TRUE(Matches(reported[index], pattern)) << reported[index];
    }
    EXPECT_FALSE(std::filesystem::exists(server.root.Host(StaticCoreBase::ASSERTION_FILE)));

    ASSERT_TRUE(RequestPhase<CoreManagementDeInitSignal>(*manager, 6));
    delete manager;
    OSUtil::KillBlock(block);
    SetCmdLineParams("");
    EXPECT_TRUE(panics.Texts().empty());
}
