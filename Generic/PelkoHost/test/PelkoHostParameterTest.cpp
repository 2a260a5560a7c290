#include "ChildProcess.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

// The parameter handler of the whole program from outside: instructions typed into the debug shell
// of the first dynamic core go through its parser to the handler and the parameter's owner; a value a
// host set is kept in the core's NV memory across a restart of the program on the same root folder.
namespace
{
constexpr int START_WAIT_MS = 30000;
constexpr int ANSWER_WAIT_MS = 10000;
// The block of the first dynamic core (main, registry and static core come first).
constexpr int FIRST_CORE_BLOCK = 4;

std::unique_ptr<ChildProcess> StartHost(const TestFolder& root)
{
    auto host = std::make_unique<ChildProcess>(PELKO_HOST_PROGRAM,
                                               std::vector<std::string>{"/ROOTDIR", root.Path(), "/NOCAP", "/AUTOSTART"});
    EXPECT_TRUE(host->WaitForOutputLine("Status: ", START_WAIT_MS)) << host->Output() << host->ErrorOutput();
    host->Type("bshell " + std::to_string(FIRST_CORE_BLOCK));
    host->Type("ton");
    return host;
}

void StopHost(std::unique_ptr<ChildProcess>& host)
{
    host->Signal(SIGTERM);
    EXPECT_NE(-1, host->WaitForEnd(START_WAIT_MS));
    host.reset();
}

// Types the instruction and waits for the shell's answer line.
bool Answers(ChildProcess& host, const std::string& line, const std::string& answer)
{
    host.Type("parse " + line);
    return host.WaitForErrorText(answer + "\n", ANSWER_WAIT_MS);
}

TEST(PelkoHostParameterTest, AStopTimeSetByAHostIsQueriedFromTheHandlerAndSurvivesARestart)
{
    TestFolder root("PelkoHostParameters");
    std::unique_ptr<ChildProcess> host = StartHost(root);
    EXPECT_TRUE(Answers(*host, "STPT?", "RA0000 STPT 0.00")) << host->ErrorOutput();
    EXPECT_TRUE(Answers(*host, "STPT 2.50", "RA0000 STPT 2.50")) << host->ErrorOutput();
    EXPECT_TRUE(Answers(*host, "STPT?", "RA0000 STPT 2.50")) << host->ErrorOutput();
    EXPECT_TRUE(Answers(*host, "PARA:HOME", "RE0309 PARA:HOME")) << host->ErrorOutput();
    StopHost(host);

    host = StartHost(root);
    EXPECT_TRUE(Answers(*host, "STPT?", "RA0000 STPT 2.50")) << host->ErrorOutput();
    EXPECT_TRUE(Answers(*host, "PARA:DFLT", "RA0000 PARA:DFLT")) << host->ErrorOutput();
    EXPECT_TRUE(Answers(*host, "STPT?", "RA0000 STPT 0.00")) << host->ErrorOutput();
    StopHost(host);
}
}  // namespace
