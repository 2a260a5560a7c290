/*
 * Looks up the OSMonitorEnable trace function by its usage text and calls it with argument
 * strings, checking that a nonzero number switches OSMonitor on and that 0 changes nothing.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "OSMonitor.h"
#include "StringTokenizer.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"

namespace
{
// Matches the whole usage text, and gives nullptr when no registered function has it.
TraceFunction* registeredFunction(const std::string& usage)
{
    std::vector<TraceFunction*> functions = TraceRegistry::instance().getFunctions();
    auto found = std::find_if(functions.begin(), functions.end(),
                              [&usage](TraceFunction* function) { return function->getUsage() == usage; });
    return found == functions.end() ? nullptr : *found;
}

int call(TraceFunction& function, const std::string& arguments)
{
    // Blank, parentheses and comma are delimiters, so "(7)" leaves the token 7 and "()" leaves
    // none, which must be a parameter error.
    StringTokenizer tokens(arguments, " (),", 0);
    return function.call(tokens);
}
}  // namespace

TEST(OSMonitorTest, TheShellCommandOnlySwitchesTheMonitorOn)
{
    TraceFunction* enable = registeredFunction("OSMonitorEnable(on/off)");
    ASSERT_NE(enable, nullptr);
    EXPECT_NE(TraceRegistry::instance().findScope("OSMonitor"), nullptr);

    EXPECT_EQ(call(*enable, "()"), TraceFunction::PARAMETER_ERROR);
    // The state is compared with its earlier value, not with false, because the monitor may
    // already be on.
    bool before = OSMonitor::IsEnabled();
    EXPECT_EQ(call(*enable, "(0)"), TraceFunction::SUCCESS);
    EXPECT_EQ(OSMonitor::IsEnabled(), before);
    EXPECT_EQ(call(*enable, "(7)"), TraceFunction::SUCCESS);
    EXPECT_TRUE(OSMonitor::IsEnabled());
    EXPECT_EQ(call(*enable, "(0)"), TraceFunction::SUCCESS);
    EXPECT_TRUE(OSMonitor::IsEnabled());

    // The host measures neither reading.
    EXPECT_EQ(OSMonitor::GetProcessorLoad(), 0u);
    EXPECT_EQ(OSMonitor::GetHeapInUse(), 0u);
}
