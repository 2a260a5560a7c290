#pragma once

#include "PartStandIn.h"
#include "ProcessTestSupport.h"
#include "SystemStmBlock.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class PurgePump;

// The module's purge pump, the real process, in a block with the system definition and the module's
// event objects: the pump's commands, triggers and internal events run through the event controller's
// rules and machines. Stand-ins are the CAN-slave proxy (it notes the pump's hardware messages, which the
// test answers, or it answers them itself), the selection valve (it answers the pump's switch requests),
// the remote service (it sends the partners' requests and notes their replies and the pump's notices), the
// main and an abort sender. The INIT phases to the controller's preparation have run and the pump is present.
class PumpBlock
{
public:
    // A stand-in that notes each signal it is given as the text handle makes of it; handle also disposes
    // of the signal.
    class StandIn
    {
    public:
        using Handle = std::function<std::string(SigBase* signal)>;
        StandIn(const char* name, Handle handle);
        ~StandIn();
        int32_t Pid() const;
        Texts Lines();
        // Waits until there are count lines.
        bool WaitFor(size_t count);

    private:
        Handle handle;
        RecordingProcess recorder;
        std::mutex mutex;
        Texts lines;
        std::unique_ptr<ScopedProcess> process;
    };

    PumpBlock();
    ~PumpBlock();

    int32_t Pid() const;
    // The hardware's reply to the pump's command: "<command> <steps> <strokes> <flow>" as noted, draw and
    // eject error as given.
    void Reply(uint8_t command, int32_t steps, int32_t strokes, int32_t flow, int32_t drawError = 0,
               int32_t ejectError = 0);
    // A partner's request through the remote service; the reply comes back to the service's stand-in.
    void Remote(uint16_t command, uint16_t volume = 0, uint16_t seconds = 0, uint16_t flow = 0);
    // An abort's end, which the pump gives back to the abort sender.
    void AbortEnd();
    // The pump's rank as "ACT:PPMP?" answers it.
    int32_t Rank();

    // The selection valve fails the next switch requests.
    std::atomic<bool> failSwitch{false};
    // The hardware answers each command with a payload itself, at once and without errors, as the
    // simulated pump does on the time seam; the seam time of its waits adds up here.
    std::atomic<bool> answerMoves{false};
    std::atomic<int64_t> seamMs{0};
    StandIn hardware;
    StandIn ssv;
    StandIn aborts;
    PartStandIn remote{"TorvilanRemoteService"};
    PartStandIn main{"TorvilanMain"};

private:
    // A hardware message of the pump as noted: its command, then steps, strokes and flow when it carries
    // them.
    std::string Message(SigBase* signal);
    void AnswerAtOnce(uint8_t command, const uint8_t* bytes);

    // Made in the block's constructor (declared before it); ended and deleted before the block.
    PurgePump* pump = nullptr;

public:
    // Goes first: the block ends before the stand-ins it sends to.
    SystemStmBlock core;
};
