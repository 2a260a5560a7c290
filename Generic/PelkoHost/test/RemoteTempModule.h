#pragma once

#include "ChildProcess.h"
#include "TestFolder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// A further module on the hub of a test, beside the programs there: a stand-in with a bus node and its
// broker that offers the remote temperature "RemoteTemp", accepts every connection and answers every
// request with the temperature it is given (hundredths of a degree). It goes when the object goes, or
// before when the test lets it leave. Used on the test's thread.
class RemoteTempModule
{
public:
    static constexpr int WAIT_MS = 30000;
    static constexpr char TYPE[] = "G1234A";

    RemoteTempModule(const TestFolder& root, const std::string& pipe, const std::string& serial)
        : id(std::string(TYPE) + ":" + serial),
          node(std::make_unique<ChildProcess>(
              REMOTE_TEMP_NODE,
              std::vector<std::string>{"/ROOTDIR", root.Path(), "/PIPE", pipe, "/TYPE", TYPE, "/SERIAL", serial}))
    {
        started = node->WaitForOutputLine("started", WAIT_MS);
        EXPECT_TRUE(started) << node->Output() << node->ErrorOutput();
    }
    ~RemoteTempModule() { Leave(); }
    RemoteTempModule(const RemoteTempModule&) = delete;
    RemoteTempModule& operator=(const RemoteTempModule&) = delete;

    bool Started() const { return started; }
    // Its module id on the bus ("TYPE:SERIAL").
    const std::string& Id() const { return id; }
    ChildProcess& Node() { return *node; }

    // The temperature of its answers from now on.
    bool Answer(int32_t hundredths)
    {
        const std::string line = "answer " + std::to_string(hundredths);
        node->Type(line);
        return node->WaitForOutputLine(line, WAIT_MS);
    }
    // Whether a client has connected, within the bound.
    bool AwaitConnection() { return node->WaitForOutputText("connected ", WAIT_MS); }
    // Whether its request number n has come, within the bound.
    bool AwaitRequest(uint64_t n, int timeoutMs = WAIT_MS)
    {
        return node->WaitForOutputLine("request " + std::to_string(n), timeoutMs);
    }
    // The number of requests it has answered, of what has been read of its output ("started" comes first).
    uint64_t Requests() const
    {
        const std::string& text = node->Output();
        const size_t last = text.rfind("\nrequest ");
        return last == std::string::npos ? 0 : std::stoull(text.substr(last + 9));
    }
    // Leaves the bus: the stand-in ends. Its exit status, -1 when it did not end in time.
    int Leave()
    {
        if (left)
            return status;
        left = true;
        node->Type("quit");
        status = node->WaitForEnd(WAIT_MS);
        EXPECT_EQ(0, status) << node->Output() << node->ErrorOutput();
        return status;
    }

private:
    std::string id;
    std::unique_ptr<ChildProcess> node;
    bool started = false;
    bool left = false;
    int status = -1;
};
