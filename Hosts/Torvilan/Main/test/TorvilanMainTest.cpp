/*
 * Covers three separate pieces of the main: which bottle two valve channels select, which core
 * versions have the pump's tag, and the panic on a timer the main never set. The first is a plain
 * static function. The second reads the process-wide version information, so every text is set up,
 * asked and taken down again in a process of its own. The third starts a main in a core and
 * collects its panics.
 */
#include "TorvilanMain.h"

#include "SlaveCoreTestSupport.h"
#include "CoreConfiguration.h"
#include "FileSystemTestRoot.h"
#include "FunctionProcess.h"
#include "OSUtil.h"
#include "OSUtilBlock.h"
#include "OSUtilSignal.h"
#include "PanicRecorder.h"
#include "SlaveCoreTestSupport.h"
#include "TimeOverSignal.h"
#include "TraceTestSupport.h"
#include "VersionInfo.h"
#include "VersionInfoImplementationLocal.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
// Only zero or not zero counts. Channel A at 0 gives bottle 0 whatever B is, as in (0, 1); A alone
// gives 1, as in (2, 0); both together give 2, as in (3, 7).
TEST(TorvilanMainTest, TheSelectionValvesChannelsSelectTheBottle)
{
    const struct
    {
        uint8_t channelA;
        uint8_t channelB;
        int bottle;
    } cases[] = {{0, 0, 0}, {0, 1, 0}, {1, 0, 1}, {2, 0, 1}, {1, 1, 2}, {3, 7, 2}};
    // The casts print the channels as numbers; a uint8_t would be written as a character.
    for (const auto& each : cases)
        EXPECT_EQ(each.bottle, TorvilanMain::selectedBottle(each.channelA, each.channelB))
            << int(each.channelA) << "," << int(each.channelB);
}

// The version information of a core whose core version text is given.
class CoreVersion final : public VersionInfoImplementationLocal
{
public:
    // The text is assigned in the body, after the base has been constructed, so it replaces
    // whatever the base put there.
    explicit CoreVersion(const std::string& text) : VersionInfoImplementationLocal(false) { coreVersionText = text; }
};

TEST(TorvilanMainTest, ThePumpsTagNeedsACoreRevisionOf00102OrLaterAndATooShortTextNamesNone)
{
    // The version information writes its file below a root of the test's own.
    const FileSystemTestRoot root;
    const struct
    {
        const char* text;
        bool revision;
    } cases[] = {{"P5107K 001.02", true}, {"P5107K 001.03", true}, {"P5107K 002.00", true}, {"P5107K 001.01", false},
                 {"P5107K 001", false}, {"P5107K", false}, {"", false},
                 // A hosted slave's text, the revision it announced: its core's revision is the second.
                 {"009.01-001.02", true}, {"009.01-001.01", false}};
    // One block serves all rows; it is killed only after the last runner has finished.
    const int32_t block = OSUtil::CreateBlock("TorvilanVersionCore", 0, "", true);
    for (const auto& each : cases)
    {
        // A false here is also the expected answer of several rows, so the runner's end is checked
        // separately from the answer.
        bool answered = false;
        FunctionProcess runner(
            "TorvilanVersionRunner",
            [&] {
                VersionInfo::Init(VersionInfo::CORE_MAIN);
                // Init leaves an implementation in place. It is taken out and deleted before the
                // one with the given text is added.
                delete VersionInfo::RemoveImplementation();
                (void)VersionInfo::AddImplementation(new CoreVersion(each.text), VersionInfo::CORE_MAIN);
                answered = hasPumpTagRevision();
                // Undoes Init, so that the next row starts afresh.
                VersionInfo::Deinit();
            },
            block);
        // The runner writes to a local by reference, so the loop must not go on before it has
        // finished.
        EXPECT_TRUE(WaitUntil([&] { return runner.Finished(); }));
        EXPECT_EQ(each.revision, answered) << each.text;
    }
    OSUtil::KillBlock(block);
}
TEST(TorvilanMainTest, AnExpiryOfATimerTheMainDidNotSetIsABrokenInvariant)
{
    EXPECT_EQ(std::vector<std::string>{"unexpected cookie"},
              PanicsOfAnExpiryTheMainDidNotSet<TorvilanMain>("TorvilanMainTestCore"));
}
}  // namespace
