#pragma once

#include "ProcessTestSupport.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// A valve drive for the valve's tests, in place of the CAN-slave proxy: it notes each request as
// "<command>: <data bytes in hex>" and answers the query (command 4) with a present drive, unless told to
// stay silent, and an init or switch (commands 0 and 1) at once with the position asked for.
class DriveStandIn
{
public:
    explicit DriveStandIn(const char* name);
    ~DriveStandIn();

    int32_t Pid() const { return process->pid; }
    void SetSilent(bool value) { silent = value; }
    // While holding, the drive answers nothing and keeps its answers to inits and switches.
    void SetHolding(bool value) { holding = value; }
    // The error byte of the answers to inits and switches from now on; 0 for none.
    void SetError(uint8_t value) { error = value; }
    // Sends the kept answers.
    void ReleaseHeld();
    bool WaitForCount(size_t count);
    std::vector<std::string> Requests();

private:
    void onSignal(SigBase* signal);

    RecordingProcess recorder;
    std::mutex mutex;
    std::vector<std::string> requests;
    std::atomic<bool> silent{false};
    std::atomic<bool> holding{false};
    std::atomic<uint8_t> error{0};
    struct Held
    {
        int32_t to;
        uint8_t group;
        uint8_t command;
        uint8_t high;
        uint8_t low;
    };
    std::vector<Held> held;
    std::unique_ptr<ScopedProcess> process;
};
