#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <vector>

class SyncSignal;
class TotabSignal;

// One input line of the connector (pins 0 to 7 are GPI0 to GPI7). It keeps the waits that commands
// place on the line and completes them on edges and level reports, times them out by the 100 ms tick,
// answers level queries, reports edges as events and to subscribed remote sockets, and keeps edge
// reporting switched on in the hardware only while a wait, a subscriber or the events flag needs it.
//
// Used on the connector process's thread only.
class GpioInputPin
{
public:
    // Wait kinds; edges are RISING and FALLING, level reports HIGH and LOW.
    static constexpr uint32_t HIGH = 0;
    static constexpr uint32_t LOW = 1;
    static constexpr uint32_t RISING = 2;
    static constexpr uint32_t FALLING = 3;
    static constexpr uint32_t WAIT_KINDS = 4;
    static constexpr int32_t TICK_MS = 100;
    static constexpr int32_t ERROR_WAIT_TIMED_OUT = 62;
    static constexpr int32_t EVENT_RISING = 11100;
    static constexpr int32_t EVENT_FALLING = 11101;

    // remotePid: the remote-service broker that takes the subscribers' edge reports.
    GpioInputPin(int32_t pin, int32_t remotePid);
    virtual ~GpioInputPin();
    GpioInputPin(const GpioInputPin&) = delete;
    GpioInputPin& operator=(const GpioInputPin&) = delete;

    int32_t number() const { return pin; }

    // A wait of the kind that sends completion (may be null) when it ends; a time-out of 0 never ends it.
    void addWait(uint32_t kind, SyncSignal* completion, int64_t timeoutMs);
    // Completes every wait of the kind.
    void stopWaits(uint32_t kind);
    // With the method flag set, completes every wait.
    void abortWaits();
    // 0 without waits of the kind; else the smallest positive remaining time, or -1 when none has one.
    int64_t shortestRemaining(uint32_t kind) const;
    bool hasWaits() const;

    void edge(uint32_t kind);
    void levelReport(uint32_t kind);
    // Takes query and answers it with the line's level once it is known; every pending query is answered.
    void queryLevel(TotabSignal* query);

    void setEvents(bool on);
    bool events() const { return eventsOn; }
    void setMethod(bool on) { method = on; }
    void subscribe(uint16_t socket);
    void unsubscribe(uint16_t socket);
    bool isReporting() const { return reporting; }

    // Every 100 ms: waits whose time has run out report an error and go, without completing.
    void tick();

protected:
    virtual void setEdgeReporting(bool on) = 0;
    // Asks the hardware for the line's level, which comes back through levelReport.
    virtual void requestLevel() = 0;

private:
    struct Wait
    {
        SyncSignal* completion;
        // -1: no time-out.
        int64_t remainingMs;
    };

    void completeAll(uint32_t kind);
    void decideReporting();

    int32_t pin;
    int32_t remotePid;
    bool method = true;
    std::array<std::vector<Wait>, WAIT_KINDS> waits;
    std::vector<TotabSignal*> pendingQueries;
    bool reporting = false;
    bool eventsOn = false;
    std::set<uint16_t> subscribers;
};
