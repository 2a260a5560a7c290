#include "ChildProcess.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>

// The command-protocol stack of the static core, from outside: after START its command handler and
// dispatcher run and answer their shell lists; "/NOCAP" leaves them without controller transports.
TEST(PelkoHostProtocolTest, StackRunsAndAnswersItsShellLists)
{
    TestFolder root("PelkoHostProtocol");
    ChildProcess host(PELKO_HOST_PROGRAM, {"/ROOTDIR", root.Path(), "/NOCAP", "/AUTOSTART"});
    ASSERT_TRUE(host.Started());
    ASSERT_TRUE(host.WaitForOutputLine("Status: ")) << host.Output() << host.ErrorOutput();

    host.Type("call TavokIds()");
    EXPECT_TRUE(host.WaitForErrorText("----- LIST OF IDS -----\n\n0 local id(s) used\n0 remote id(s) used"))
        << host.ErrorOutput();
    host.Type("call TavokModules()");
    EXPECT_TRUE(host.WaitForErrorText("----- LIST OF MODULES -----\n\n")) << host.ErrorOutput();
    host.Type("call TavokSockets()");
    EXPECT_TRUE(host.WaitForErrorText("----- LIST OF SOCKETS -----")) << host.ErrorOutput();

    host.Signal(SIGTERM);
    host.WaitForEnd();
}
