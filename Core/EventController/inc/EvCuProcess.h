#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CuProcess.h"
#include "SignalHandle.h"

class DeInitSignal;
class DiagBuffer;
class EvCu;
class EventSignal;
class GPInfoSignal;
class InitSignal;
class StateEventSignal;
class TotabSignal;

// The process "EvCuProcess" of a block: takes every event of the block, records it in the diagnostic
// buffers, keeps the last three error texts for "~ERR?" and the events that controllers connecting later
// must still learn, and hands each event to the "EV" unit of every controller connection it is meant
// for. With the block's EventController it runs the start-up handshake: the connections learn through
// EC 10 that start-up is done, then get the current state events and the kept events.
//
// Threads: all its state and its units belong to its own thread; events, requests and answers come as
// signals.
class EvCuProcess : public CuProcess
{
public:
    static constexpr int32_t TOKEN_ERRORS = 11614;
    static constexpr int32_t REPLY_UNKNOWN_TOKEN = 503;
    static constexpr uint32_t MAX_UNCONFIRMED = 255;
    // The events held while the connections wait for their state events, at most.
    static constexpr size_t MAX_HELD = 255;
    // The events that open and close an error period in "ERR2".
    static constexpr int32_t EVENT_ERROR = 102;
    static constexpr int32_t EVENT_NO_ERROR = 107;
    // Store modes of an event.
    static constexpr int32_t STORE_NONE = 0;
    static constexpr int32_t STORE_APPEND = 1;
    static constexpr int32_t STORE_REPLACE = 2;
    static constexpr int32_t STORE_REMOVE = 3;

    EvCuProcess();
    ~EvCuProcess() override;

    void sigHandler(SigBase* signal) override;
    // Phase 1: the EventController's pid; phase 2: the buffers. "~ERR?" is a row of the misc main's table.
    void DefaultInitHandler(InitSignal* signal) override;
    // Phase 5: the kept events and the buffers go.
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    // A first buffer that holds one event line with its terminator.
    bool acceptBufferSizes(uint16_t outSize, uint16_t inSize) override;
    CuBase* createCu(int32_t controllerId, uint32_t socketId, uint16_t outSize, uint16_t inSize) override;

    bool isStartupDone() const { return startupDone; }
    // Asks the EventController for EC 10 (REQUEST_STARTUP_STATE) or for the state events of the socket
    // (REQUEST_STATE_EVENTS); nothing before INIT phase 1 or after DEINIT phase 5.
    void sendRequest(int32_t requestId, uint32_t socketId);


private:
    void handleEventSignal(EventSignal* event);
    void handleStateEventSignal(StateEventSignal* event);
    void handleGPInfoSignal(GPInfoSignal* answer);
    void handleTotabSignal(TotabSignal* command);
    void startupEvent();
    // Counts one answer of the handshake; the last one completes it.
    void stateEventsAnswered();
    // Start-up is done: a connection that has not had EC 10 gets it, then every connection the events
    // held during the handshake that are meant for it.
    void completeStartup();
    void applyStoreMode(const EventSignal& event);
    void removeStored(const EventSignal& event);
    void recordEvent(const EventSignal& event);
    void recordError(const EventSignal& event);
    std::vector<EvCu*> units() const;

    std::vector<SignalHandle<EventSignal>> storedEvents;
    // The events that are not stored and came after EC 10 while the handshake ran, in their order.
    std::vector<SignalHandle<EventSignal>> heldEvents;
    std::unique_ptr<DiagBuffer> errBuffer;
    std::unique_ptr<DiagBuffer> err2Buffer;
    std::unique_ptr<DiagBuffer> sttBuffer;
    std::unique_ptr<DiagBuffer> nfoBuffer;
    std::unique_ptr<DiagBuffer> lmtBuffer;
    int32_t eventControllerPid = 0;
    bool startupDone = false;
    int32_t stateEventRequests = 0;
    std::string lastError;
    std::string previousError;
    std::string earlierError;
    bool err2Armed = false;
};
