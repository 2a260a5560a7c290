#pragma once

#include <cstdint>

#include "FwUpdateProc.h"

// The owner of the firmware-update process: the FwUpdateProc object and its OS process
// "FwUpdateProcess" (stack 8192, priority 25), which belongs to the block of the process that makes the
// handle and starts suspended. Used by the thread that made it.
class FwUpdateHandle
{
public:
    static constexpr const char* PROCESS_NAME = "FwUpdateProcess";
    static constexpr uint32_t STACK_SIZE = 8192;
    static constexpr int PRIORITY = 25;

    // reportPid: the receiver of the state reports (-1: none).
    explicit FwUpdateHandle(int32_t reportPid, FwUpdateProc::WaitFunction wait = {});
    // Kills the process, waiting without limit, then deletes the object.
    ~FwUpdateHandle();
    FwUpdateHandle(const FwUpdateHandle&) = delete;
    FwUpdateHandle& operator=(const FwUpdateHandle&) = delete;

    void start();
    int32_t getPid() const { return pid; }
    // Sends one piece and waits until the process has parsed it.
    void sendData(const uint8_t* data, uint16_t length);
    void sendReset();
    // Sets the level directly, not through the process's queue.
    void setSuperuserLevel(int level) { process.setSuperuserLevel(level); }

private:
    FwUpdateProc process;
    int32_t pid;
};
