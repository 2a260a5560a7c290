#include "ActiveSplitterSimulator.h"

#include "SlaveSimulatorFixture.h"
#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
const char* const TYPE = "P5113K";
const char* const SERIAL = "DE12312346";

using Bytes = std::vector<uint8_t>;

std::mutex forcedMutex;
std::vector<std::string> forcedLines;
void RecordForced(const char*, int, const std::string& text)
{
    std::lock_guard<std::mutex> guard(forcedMutex);
    forcedLines.push_back(text);
}

// The shell function, called as the shell calls it: the lines it traced.
std::vector<std::string> SimulateError(const std::string& arguments)
{
    const TraceFunction* function = nullptr;
    for (const TraceFunction* each : TraceRegistry::instance().getFunctions())
        if (std::string("ActiveSplitterSimulateError(Int16 ErrorCode)") == each->getUsage())
            function = each;
    EXPECT_NE(nullptr, function);
    if (function == nullptr)
        return {};
    {
        std::lock_guard<std::mutex> guard(forcedMutex);
        forcedLines.clear();
    }
    SetTraceForcedReceiver(&RecordForced);
    StringTokenizer tokens(arguments, ", ");
    EXPECT_EQ(TraceFunction::SUCCESS, function->call(tokens));
    SetTraceForcedReceiver(nullptr);
    std::lock_guard<std::mutex> guard(forcedMutex);
    return forcedLines;
}

// The splitter's electronics under test; the test gives the simulator's ticks.
class ActiveSplitterSimulatorTest : public SlaveSimulatorFixture
{
protected:
    ActiveSplitterSimulatorTest() : SlaveSimulatorFixture(TYPE, SERIAL, [] { return new ActiveSplitterSimulator; }) {}
};

TEST_F(ActiveSplitterSimulatorTest, TheDriveTheReadyPollAndTheConverterAreAnsweredAsTheFirmwareWould)
{
    const struct
    {
        const char* what;
        Bytes message;
        int ticks;
        std::vector<Bytes> answers;
    } steps[] = {
        {"the ready poll", {129, 0}, 0, {{129, 0, 1}}},
        {"another module command", {129, 3}, 0, {}},
        {"a ready poll with data, dropped", {129, 0, 1}, 0, {}},
        {"channels 2, 3 and 16 selected", {6, 0, 0, 1, 0, 0x0C}, 0, {{6, 0, 0, 1, 0, 0x0C}}},
        {"their readings, 0 beyond channel 15", {6, 1}, 0, {{6, 1, 0x8A, 0x3E, 0x0F, 0xA0, 0, 0}}},
        {"a move is echoed", {128, 1, 0, 0, 0x05, 0x28, 0, 0}, 0, {{128, 1, 0, 0, 0x05, 0x28, 0, 0}}},
        {"a move of the wrong length, dropped", {128, 1, 0, 0, 0x05, 0x28}, 0, {}},
        {"switching is not answered", {128, 2, 0, 250, 0x05, 0x28, 0x04, 0x38}, 1, {}},
        {"a switch of the wrong length, dropped", {128, 2, 0, 250}, 0, {}},
        {"stop", {128, 3}, 1, {}},
        {"another group", {130, 0}, 0, {}},
    };
    for (const auto& step : steps)
        EXPECT_EQ(step.answers, Answers(step.message, step.ticks)) << step.what;
}

TEST_F(ActiveSplitterSimulatorTest, ASimulatedErrorIsReportedByTheNextTickLittleEndianOnce)
{
    EXPECT_EQ(std::vector<std::string>{"ActiveSplitterSimulator: no ErrorCode received | call ActiveSplitterSimulateError(ErrorCode)"},
              SimulateError(""));
    EXPECT_EQ(std::vector<std::string>{"ActiveSplitterSimulator: no ErrorCode received | call ActiveSplitterSimulateError(ErrorCode)"},
              SimulateError("40000"));
    EXPECT_EQ(std::vector<Bytes>{}, Answers({128, 2, 0, 250, 0x05, 0x28, 0x04, 0x38}, 1));
    EXPECT_EQ(std::vector<std::string>{"ActiveSplitterSimulator: error 7 sent"}, SimulateError("7"));
    EXPECT_EQ((std::vector<Bytes>{{128, 4, 7, 0}}), Answers({129, 3}, 2));
    EXPECT_EQ(std::vector<std::string>{"ActiveSplitterSimulator: error -2 sent"}, SimulateError("-2"));
    EXPECT_EQ((std::vector<Bytes>{{128, 4, 0xFE, 0xFF}}), Answers({129, 3}, 1));

    // Once the simulator has ended, the function has no target.
    StopSimulator();
    EXPECT_EQ(std::vector<std::string>{"ActiveSplitterSimulator: no simulator, error 7 not sent"}, SimulateError("7"));
}
}  // namespace
