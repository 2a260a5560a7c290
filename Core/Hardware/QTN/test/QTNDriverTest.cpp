/*
 * Tests the parts of QTNDriver that belong to a block rather than to a line: the time stamps, the
 * registration of one driver per block and the panic dump. ControllerBlock runs each step inside a
 * block, because the static calls of QTNDriver act on the block they are called from.
 * PanicRecorder collects the panic texts, so that a test can compare them and go on.
 */
#include "ControllerBlock.h"
#include "CoreConfiguration.h"
#include "FileSystemTestRoot.h"
#include "PanicRecorder.h"
#include "QTNDriver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include <string>
#include <vector>

namespace
{
// A driver that touches no line: the tests of the time stamps and the driver map need none.
class SilentDriver : public QTNDriver
{
public:
    void write(uint32_t, uint16_t) override {}
    // Shows all lines high, so no line looks pulled.
    void read(uint32_t, uint16_t& word) override { word = ALL_LINES; }
    void setBits(uint32_t, uint16_t) override {}
    void clearBits(uint32_t, uint16_t) override {}
    bool isHardware() const override { return false; }
    void start() override {}
    void stop() override {}
    bool startsPulse(uint16_t) const override { return true; }
};

struct Times
{
    int32_t start;
    int32_t stop1;
    int32_t stop2;
};

Times TimesIn(const ControllerBlock& core)
{
    Times times{};
    // The lambda fills the local struct by reference, so run must have finished before the return.
    core.run([&] { QTNDriver::getTimes(times.start, times.stop1, times.stop2); });
    return times;
}

// Two blocks share one global start. The first block's start sets it, and later starts of either
// block leave it alone until they are armed again.
TEST(QTNDriverTest, AStartWithAnotherDriverDisarmedKeepsTheGlobalStartAndRebasedStampsAreRelativeToIt)
{
    PanicRecorder panics;
    ControllerBlock first("QTNDriverTestFirst");
    ControllerBlock second("QTNDriverTestSecond");
    first.run([] { QTNDriver::registerForBlock(new SilentDriver()); });
    second.run([] { QTNDriver::registerForBlock(new SilentDriver()); });

    // Stop 0 is stamped before any start, which is what makes the rebased stop1 negative below.
    second.run([] { QTNDriver::recordStop(0); });  // before the remote start
    first.run([] { QTNDriver::recordStart(); });
    second.run([] {
        QTNDriver::recordStart();  // the first is disarmed: the global start stays the first's
        QTNDriver::recordStop(1);
        QTNDriver::rebaseTimes();
    });
    // The limit of 10000000 for ten seconds shows that the stamps count microseconds. It leaves a
    // slow machine room while still catching a stamp that was not rebased.
    constexpr int32_t TEN_SECONDS = 10000000;
    const Times rebased = TimesIn(second);
    EXPECT_GE(rebased.start, 0) << "stamped after the global start";
    EXPECT_LT(rebased.start, TEN_SECONDS);
    EXPECT_LT(rebased.stop1, 0) << "stamped before the global start";
    EXPECT_GT(rebased.stop1, -TEN_SECONDS);
    EXPECT_GE(rebased.stop2, rebased.start);
    first.run([] {
        QTNDriver::recordStart();  // disarmed: keeps its stamp
        QTNDriver::rebaseTimes();
    });
    EXPECT_EQ(0, TimesIn(first).start) << "the first's start is the global start";

    // Just the stop indexes 0 and 1 exist, so 2 must panic.
    first.run([] { QTNDriver::recordStop(2); });
    EXPECT_EQ((std::vector<std::string>{"unexpected index"}), panics.Texts());
    first.run([] { QTNDriver::destroyForBlock(); });
    second.run([] { QTNDriver::destroyForBlock(); });
}

TEST(QTNDriverTest, ABlockHoldsOneDriverAndOnlyTheProgramsFirstIsTheHardwareOne)
{
    PanicRecorder panics;
    ControllerBlock core("QTNDriverTestMap");
    // Makes createForBlock build a driver that is not the hardware one, so the test needs no
    // device.
    QTNDriver::setHardwareNext(false);
    // The second round proves that destroyForBlock frees the block's place: a driver left behind
    // would add a panic text to the list compared at the end.
    for (int round = 0; round < 2; ++round)
    {
        core.run([] {
            QTNDriver::createForBlock();
            EXPECT_FALSE(QTNDriver::isHardwareCurrent());
        });
        core.run([] { QTNDriver::destroyForBlock(); });
    }
    core.run([] {
        QTNDriver::registerForBlock(new SilentDriver());
        auto* second = new SilentDriver();
        QTNDriver::registerForBlock(second);
        // The refused driver was not taken over, so it still belongs to the test.
        delete second;
        QTNDriver::destroyForBlock();
        // The first call removes the registered driver; this one finds none and gives the second
        // expected text.
        QTNDriver::destroyForBlock();
    });
    EXPECT_EQ((std::vector<std::string>{"QTNDriver already registered for this block", "Block not found"}),
              panics.Texts());
}
// The panic dump: the calendar time, the global start and one line per block with its stamps, then a
// wait of 5000 ms before the panic.
TEST(QTNDriverTest, TheDumpWritesThePanicFileWaitsAndPanics)
{
    FileSystemTestRoot root;
    PanicRecorder panics;
    std::unique_ptr<CoreConfiguration> configuration;
    // The configuration is created inside the block when it initialises and is destroyed inside
    // the same block at the end.
    ControllerBlock core("QTNDriverTestDump", [&](InitSignal&) {
        configuration = std::make_unique<CoreConfiguration>("QTNDriverTestDump");
        configuration->SetType(4);
    });
    core.run([] { QTNDriver::registerForBlock(new SilentDriver()); });
    const auto before = std::chrono::steady_clock::now();
    core.run([] { QTNDriver::dumpAndPanic(); });
    EXPECT_GE(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(5000));
    ASSERT_EQ(1u, panics.Texts().size());
    std::string text;
    // The dump may lie in any folder below the root, so the file is searched by name.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root.Folder()))
    {
        if (entry.path().filename() == "QTNPanic.txt")
        {
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream content;
            content << in.rdbuf();
            text = content.str();
        }
    }
    // A block without a start or stop shows -1 for each of its three stamps.
    EXPECT_TRUE(std::regex_match(text, std::regex("now : [0-9]+\n"
                                                  "global start : [0-9]+\\.[0-9]{3}\n"
                                                  " [^\n]*:[^\n]* : start : -1, stop 1 : -1, stop 2 : -1\n")))
        << text;
    core.run([&] {
        QTNDriver::destroyForBlock();
        configuration.reset();
    });
}
}  // namespace
