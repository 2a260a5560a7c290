#include "RunningHost.h"
#include "ShellFunctionList.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

// The trace scopes of the running program, seen from the debug shell right after the start: the scopes
// that their owners build on the first call of an accessor are listed and can be switched on at once.
TEST(PelkoHostTraceScopesTest, ScopesBehindAccessorsAreListedAndSwitchedOnRightAfterTheStart)
{
    TestFolder root("PelkoHostTraceScopes");
    RunningHost host(root, 97);
    ASSERT_TRUE(host.Ready());
    ChildProcess& program = host.Program();
    const size_t from = program.ErrorOutput().size();
    for (const char* line : {"list HybridCan", "set ParserRangeCheck stream", "list ParserRangeCheck", "flist none"})
        program.Type(line);
    ASSERT_TRUE(program.WaitForErrorTextAfter("COMMAND TraceServer: flist none", from)) << program.ErrorOutput();
    const std::string output = program.ErrorOutput().substr(from);
    EXPECT_TRUE(std::regex_search(ShellAnswer(output, "list HybridCan"), std::regex("\n +[0-9]+ HybridCan +0x")))
        << output;
    EXPECT_TRUE(std::regex_search(ShellAnswer(output, "list ParserRangeCheck"),
                                  std::regex("\n +[0-9]+ ParserRangeCheck +0x00010001")))
        << output;
}
