#include "ChildProcess.h"
#include "RunningHost.h"
#include "TavokPeer.h"
#include "TestAddress.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <memory>
#include <string>
#include <thread>

// A controller that connects to port 9100 at the first moment the program lets it, long before the
// program's ready line, and sends its connection request at once, gets its control sockets: the request
// is answered once the module takes controllers, never dropped.
TEST(PelkoHostFirstConnectTest, AControllerConnectingAtTheFirstMomentGetsItsControlSockets)
{
    TestFolder root("PelkoHostFirstConnect");
    const std::string address = TestAddress(17);
    ChildProcess host(PELKO_HOST_PROGRAM, RunningHost::Arguments(root, address, RunningHost::SERIAL, {}));
    ASSERT_TRUE(host.Started());

    // Until the port listens each attempt is refused at once.
    std::unique_ptr<TavokPeer> controller;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RunningHost::START_WAIT_MS);
    do
    {
        controller = std::make_unique<TavokPeer>(address);
        std::this_thread::yield();
    } while (!controller->Connected() && std::chrono::steady_clock::now() < deadline);
    ASSERT_TRUE(controller->Connected()) << "port 9100 never listened";
    controller->Send(TAVOK_REDCARD);

    // The program's outputs are read until it is ready, so that it never waits on them; the answer is
    // read then, within the controller's receive wait.
    ASSERT_TRUE(host.WaitForOutputLine("Status: ", RunningHost::START_WAIT_MS)) << host.Output() << host.ErrorOutput();
    const std::string answer = controller->ConnectionAnswer();
    ASSERT_EQ(12u, answer.size()) << "no control sockets: " << ::testing::PrintToString(answer);
    EXPECT_EQ(std::string("\x00\x0C\xFF\xFF\xFF\xFF", 6), answer.substr(0, 6));

    host.Signal(SIGTERM);
    EXPECT_NE(-1, host.WaitForEnd(RunningHost::END_WAIT_MS)) << "the program did not end";
}
