// The brokers of two programs on one hub: the provider's program joins after the client's, whose broker
// asks it for the service the client uses; the client then connects to the provider, sends a wrapper and
// a remote signal of its own class, both come back, and it disconnects.
#include "ChildProcess.h"
#include "PipePath.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

namespace
{
constexpr int START_WAIT_MS = 20000;
const std::string PROVIDER_ID = "P5160K:DEAAB00011";

std::unique_ptr<ChildProcess> StartNode(const TestFolder& roots, const std::string& pipe, const std::string& serial,
                                        bool provider)
{
    const std::string root = roots.Path() + "/" + serial;
    std::filesystem::create_directories(root);
    std::vector<std::string> arguments{"/ROOTDIR", root, "/PIPE", pipe, "/TYPE", "P5160K", "/SERIAL", serial};
    if (provider)
        arguments.push_back("/PROVIDER");
    return std::make_unique<ChildProcess>(REMOTE_SERVICE_NODE, arguments);
}

// The socket id of the client's answer number k to "connect"; -1 when it does not come.
long ConnectAnswer(ChildProcess& client, int k)
{
    const std::string tail = " for " + std::to_string(k) + "\n";
    if (!client.WaitForOutputText(tail, START_WAIT_MS))
        return -1;
    std::smatch match;
    const std::string text = client.Output();
    return std::regex_search(text, match, std::regex("rsid ([0-9]+)" + tail)) ? std::stol(match[1]) : -1;
}

TEST(RemoteHubTest, AProviderJoiningLaterIsAskedForTheServiceAndItsClientConnectsExchangesAndDisconnects)
{
    const std::string pipe = "RemoteHub-" + std::to_string(getpid());
    ChildProcess hub(VELTO_HUB, {"/PIPE", pipe});
    ASSERT_TRUE(hub.WaitForOutputLine("VeltoHub: listening on " + PipePath(pipe), START_WAIT_MS));
    const TestFolder roots("RemoteHub");
    std::unique_ptr<ChildProcess> client = StartNode(roots, pipe, "DEAAB00012", false);
    ASSERT_TRUE(client->WaitForOutputLine("started", START_WAIT_MS)) << client->ErrorOutput();
    std::unique_ptr<ChildProcess> provider = StartNode(roots, pipe, "DEAAB00011", true);
    // The client's broker asks the new node for the service and reports it offered.
    ASSERT_TRUE(client->WaitForOutputLine("offered " + PROVIDER_ID, START_WAIT_MS))
        << client->Output() << client->ErrorOutput() << provider->Output() << provider->ErrorOutput();

    client->Type("connect " + PROVIDER_ID);
    const long rsid = ConnectAnswer(*client, 1);
    ASSERT_GT(rsid, 0) << client->Output() << client->ErrorOutput();

    client->Type("wrapper");
    EXPECT_TRUE(client->WaitForOutputLine("wrapper back", START_WAIT_MS)) << client->Output();
    client->Type("signal");
    EXPECT_TRUE(client->WaitForOutputLine("signal back 305419896", START_WAIT_MS)) << client->Output();
    client->Type("disconnect");
    EXPECT_TRUE(client->WaitForOutputLine("disconnected", START_WAIT_MS)) << client->Output();

    for (ChildProcess* node : {client.get(), provider.get()})
    {
        node->Type("quit");
        EXPECT_EQ(0, node->WaitForEnd(START_WAIT_MS)) << node->Output() << node->ErrorOutput();
    }
    hub.Signal(SIGTERM);
    EXPECT_NE(-1, hub.WaitForEnd(5000));
}
}  // namespace
