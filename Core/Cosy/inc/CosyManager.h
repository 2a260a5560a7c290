#pragma once

#include <cstdint>
#include <string>

#include "AppProcess.h"

class StartInternalSignal;

// The sequencer manager of a block, the process "Cosy": the owner of the block's sequencer lists,
// which starts and stops them for controllers and other modules. It holds no lists yet, so every list
// that a module asks to start is unknown: the request is answered through its end notification with
// 901, and error event 301 names the list number; a stop request for it is dropped. It makes and
// removes the block's modify-info agent.
//
// The manager enters itself for its block at construction; its handlers run on its own thread.
class CosyManager : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 19;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr int32_t REPLY_LIST_UNKNOWN = 901;
    static constexpr int32_t REPLY_ABORTING = 919;
    static constexpr int32_t ERROR_LIST_UNKNOWN = 301;

    CosyManager();
    // Leaves the block's entry.
    ~CosyManager() override;

    void sigHandler(SigBase* signal) override;
    // INIT phase 2 makes the block's modify-info agent.
    void DefaultInitHandler(InitSignal* signal) override;
    // Removes the agent it made.
    void onThreadEnd() override;

    // The manager of the calling block; 0 when it has none.
    static int32_t managerPidOfBlock();

private:
    void onStartInternal(StartInternalSignal* signal);
    // 919 while an abort runs, 901 for a list that does not exist.
    int32_t checkExistAndStopped(const std::string& name) const;
    // Raises the error event of a refused start: 301 with the list number for 901.
    static int32_t reportStartError(int32_t code, int32_t number);

    // The block the manager is entered for.
    const int32_t block;
    bool agentMade = false;
};
