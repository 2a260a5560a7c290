#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "CuBase.h"
#include "SignalHandle.h"

class TavokSig;
class TraceCuProcess;

// One TR socket of a controller: carries the block's trace text to the controller, at most its credit
// of units unconfirmed, the rest queued up to a limit beyond which text is dropped with one notice;
// text from the controller is a trace-shell command.
//
// Threads: runs on the thread of its TraceCuProcess.
class TraceCu : public CuBase
{
public:
    static constexpr size_t MAX_PENDING = 1000;

    TraceCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize,
            int32_t credit, TraceCuProcess* process);
    ~TraceCu() override;

    // A command from the controller, a confirmation of a sent unit, or a transmit error.
    void handle(TavokSig* signal) override;
    // Routes the block's trace lines to the process and greets the controller.
    void onOpen() override;
    // Switches the block's trace output off when no other TR socket stays open; drops the queue.
    void onClose() override;

    // Sends the text in pieces of the out size.
    void sendText(const std::string& text);

    int32_t getCredit() const { return credit; }
    size_t getPendingCount() const { return pendingUnits.size(); }

private:
    void sendToTavok(SignalHandle<TavokSig> unit);

    std::deque<SignalHandle<TavokSig>> pendingUnits;
    TraceCuProcess* process;
    int32_t credit;
    int32_t creditTotal;
    bool tracesLost = false;
};
