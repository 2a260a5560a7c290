#include "MultiCoreManagement.h"

#include "StringTokenizer.h"
#include "TraceForced.h"
#include "TraceFunction.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace
{
std::mutex linesLock;
std::vector<std::string> lines;
void recordLine(const char*, int, const std::string& text)
{
    std::lock_guard<std::mutex> guard(linesLock);
    lines.push_back(text);
}

// The forced trace lines written while it lives.
class ForcedLines
{
public:
    ForcedLines()
    {
        lines.clear();
        SetTraceForcedReceiver(&recordLine);
    }
    ~ForcedLines() { SetTraceForcedReceiver(nullptr); }
    std::vector<std::string> Get()
    {
        std::lock_guard<std::mutex> guard(linesLock);
        return lines;
    }
};

// The arguments of a shell call "Name(argumentText)".
StringTokenizer CallArguments(const std::string& argumentText)
{
    return StringTokenizer("(" + argumentText + ")", " (),");
}
}  // namespace

TEST(MultiCoreManagementTest, SlaveIdsOfCommandLine)
{
    const struct
    {
        const char* line;
        std::vector<std::string> ids;
    } cases[] = {
        {"prog", {}},
        {"prog /SLAVE", {}},
        {"prog /slave p5112k:ab12345678", {"P5112K:AB12345678"}},
        {"prog /SLAVE A:1 /TITLE x /SLAVE B:2", {"A:1", "B:2"}},
        {"prog /SLAVE,C:3", {"C:3"}},
        {"prog /SLAVEX D:4 /SLAVE", {}},
        {"prog /SLAVE /SLAVE E:5", {"/SLAVE", "E:5"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.ids, SlaveIdsOfCommandLine(c.line)) << c.line;
}

TEST(MultiCoreManagementTest, SlaveCommandsParseTheirId)
{
    const struct
    {
        bool start;
        const char* arguments;
        std::vector<std::string> lines;
    } cases[] = {
        {true, "", {"CoreManagementStartSlave: no ID string"}},
        {false, "", {"CoreManagementStopSlave: no ID string"}},
        {true, "\"P5112K\"", {}},
        {true, "\"P5112K:1:2\"", {}},
        {true, "\"P5112K:ABCDE12345\"",
         {"CoreManagementStartSlave: instrument bus not available, slave P5112K:ABCDE12345 not started"}},
        {false, "\"P5112K ABCDE12345\"",
         {"CoreManagementStopSlave: instrument bus not available, slave P5112K ABCDE12345 not stopped"}},
        {true, "\"P5101K:XYABC12345\"",
         {"CoreManagement::ClientInfo(): the firmware does not run, P5101K_XYABC12345 ignored"}},
        {false, "\"P5101K:XYABC12345\"",
         {"CoreManagement::ClientInfo(): the firmware does not run, P5101K_XYABC12345 ignored"}},
        // Type and serial must have the forms of a product and a serial number.
        {true, "\"P5112K:../../x\"", {"CoreManagementStartSlave: invalid slave id P5112K:../../x"}},
        {true, "\"P5112K:AB123\"", {"CoreManagementStartSlave: invalid slave id P5112K:AB123"}},
        {false, "\"../../:ABCDE12345\"", {"CoreManagementStopSlave: invalid slave id ../../:ABCDE12345"}},
        // A slave in its resident firmware: the product number with "-R".
        {true, "\"P5107K-R:ABCDE12345\"",
         {"CoreManagementStartSlave: instrument bus not available, slave P5107K-R:ABCDE12345 not started"}},
        {true, "\"P5107K-X:ABCDE12345\"", {"CoreManagementStartSlave: invalid slave id P5107K-X:ABCDE12345"}},
        {true, "\"P5107K-RR:ABCDE12345\"", {"CoreManagementStartSlave: invalid slave id P5107K-RR:ABCDE12345"}},
    };
    for (const auto& c : cases)
    {
        ForcedLines forced;
        StringTokenizer arguments = CallArguments(c.arguments);
        const int result = c.start ? CoreManagementStartSlave(arguments) : CoreManagementStopSlave(arguments);
        EXPECT_EQ(TraceFunction::SUCCESS, result) << c.arguments;
        EXPECT_EQ(c.lines, forced.Get()) << c.arguments;
    }
}
