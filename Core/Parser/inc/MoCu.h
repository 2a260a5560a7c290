#pragma once

#include <cstdint>
#include <list>
#include <string>
#include <vector>

#include "CuBase.h"
#include "SignalHandle.h"

class IntervalTimer;
class TavokSig;
class TotabSignal;

// The MO socket of one controller: collects the answers of a list of actual-value queries once per
// interval and sends them as one monitor message. A new list or a stop takes effect with the next
// message, which the old list still fills (marked as the last before the change). Two units form the
// flow control: a message is sent only when one of them has come back.
//
// Threads: runs on the thread of its MoCuProcess; the queries run on their owners' threads and come
// back as signals.
class MoCu : public CuBase
{
public:
    enum State
    {
        IDLE = 0,
        CHANGE_PENDING = 1,
        MONITORING = 2,
    };
    // The parent word of a query of a collection: it marks the answers of queries.
    static TotabSignal* queryMarker();

    MoCu(int32_t controllerId, uint32_t socketId, int32_t tavokPid, uint16_t outSize, uint16_t inSize, int32_t poolSize);
    ~MoCu() override;

    // A sent monitor message has come back: its unit is free again.
    void handle(TavokSig* signal) override;
    // Makes the pool of units.
    void onOpen() override;
    // Stops monitoring and drops the list and the units.
    void onClose() override;

    // Monitors the queries of the MONI:INST command from its next message on.
    void startMonitoring(TotabSignal& command);
    void stopMonitoring();
    // Starts the collection of the next cycle unless one is in progress.
    void collectActuals();
    // Takes the answer of a query of the collection; an answer no longer awaited is dropped.
    void handleReceivedActual(TotabSignal& query);
    // The outputs of MONI:STAT?.
    void status(TotabSignal& command) const;

    State getState() const { return state; }

private:
    void sendMonitorData();
    void handlePendingRequest();
    void stopTimer();

    int32_t poolSize;
    State state = IDLE;
    IntervalTimer* timer = nullptr;
    int32_t interval = 1;
    uint32_t cycle = 0;
    SignalHandle<TotabSignal> active;
    uint32_t stamp = 0;
    std::string activeText;
    bool collecting = false;
    SignalHandle<TotabSignal> pending;
    std::string pendingText;
    int32_t pendingInterval = 1;
    std::vector<std::string> answers;
    std::list<SignalHandle<TavokSig>> pool;
    // The queries of the collection in progress, by position; sent away, so not owned here. A slot is
    // cleared when its answer has come.
    std::vector<const TotabSignal*> queries;
    int32_t awaited = 0;
};
