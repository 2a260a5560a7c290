#pragma once

#include "ChildProcess.h"
#include "PipePath.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>

#include <unistd.h>

// The bus hub started from outside on a pipe of the test's own, so that the instances of the program
// that a test puts on it share their bus with no other test's. Used on the test's thread.
constexpr int HUB_WAIT_MS = 30000;

inline std::unique_ptr<ChildProcess> StartHub(const std::string& pipe)
{
    auto hub = std::make_unique<ChildProcess>(VELTO_HUB, std::vector<std::string>{"/PIPE", pipe});
    EXPECT_TRUE(hub->WaitForOutputLine("VeltoHub: listening on " + PipePath(pipe), HUB_WAIT_MS))
        << hub->ErrorOutput();
    return hub;
}

inline void StopHub(std::unique_ptr<ChildProcess>& hub)
{
    hub->Signal(SIGTERM);
    EXPECT_NE(-1, hub->WaitForEnd(HUB_WAIT_MS));
    hub.reset();
}

// A hub on a pipe of its own, named after the caller and this process, stopped when the object goes. A
// group of programs on it derives from it, or is declared after it: they end before their hub does. When
// the test has failed, its lines are shown first: whether it dropped a program that had fallen behind
// ("VeltoHub: client N dropped: ...").
class OwnHub
{
public:
    explicit OwnHub(const std::string& name) : pipe(name + "-" + std::to_string(::getpid())), hub(StartHub(pipe)) {}
    ~OwnHub()
    {
        if (::testing::Test::HasFailure())
        {
            (void)hub->WaitForOutputText("\x01", 200);
            ADD_FAILURE() << "the hub's output:\n" << hub->Output();
        }
        StopHub(hub);
    }
    OwnHub(const OwnHub&) = delete;
    OwnHub& operator=(const OwnHub&) = delete;

    std::string pipe;
    std::unique_ptr<ChildProcess> hub;
};
