#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "AppProcess.h"

class CanSlaveAppDataSig;
class DiagBuffer;
class EventSignal;
class FractionCollectionHWIFSig;
class TotabSignal;

// The outlet valve of the fraction box, the process "FractionBoxValve": 11 collection ports and the waste
// port 12. It keeps the port status (bit n while port n is open, bit 13 while flushing; the waste open at
// the start) and the volumes of the ports ("VOL1" to "VOL11", "VOL?"), purges the ports of "PURGE:PORTS" one after another for the purge time each and then opens
// the waste, flushes for the flush time ("FLUSH:TIME", also half a second after each purge step) and opens
// and closes single ports in service mode, all of which the event controller's rules switch on and off,
// and answers the valve's commands. Its commands go to the box's firmware as messages of group
// 129 with a big-endian 32-bit value.
//
// It executes the hardware requests of the block's fraction collection: positions select the port of the
// next fraction, a fraction begin opens it and a fraction end that closes the valve opens the waste.
//
// Made by the box's main; its handlers run on its own thread.
class FractionBoxValve : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP = 129;
    static constexpr int32_t TOKEN_BASE = 57200;
    static constexpr int32_t TOKEN_PORTS = TOKEN_BASE;
    static constexpr int32_t TOKEN_PURGE = TOKEN_BASE + 1;
    static constexpr int32_t TOKEN_VOLUMES_QUERY = TOKEN_BASE + 2;
    static constexpr int32_t TOKEN_FLUSH_LEFT = TOKEN_BASE + 3;
    static constexpr int32_t TOKEN_PURGE_LEFT = TOKEN_BASE + 4;
    static constexpr int32_t TOKEN_OPEN = TOKEN_BASE + 5;
    static constexpr int32_t TOKEN_CLOSE = TOKEN_BASE + 6;
    static constexpr int32_t TOKEN_FLUSH = TOKEN_BASE + 7;
    static constexpr int32_t TOKEN_SERVICE = TOKEN_BASE + 8;
    static constexpr int32_t TOKEN_SERVICE_QUERY = TOKEN_BASE + 9;
    static constexpr int32_t TOKEN_PURGE_TIME = TOKEN_BASE + 10;
    static constexpr int32_t TOKEN_PURGE_TIME_QUERY = TOKEN_BASE + 11;
    static constexpr int32_t TOKEN_PURGE_PORTS = TOKEN_BASE + 12;
    static constexpr int32_t TOKEN_PURGE_PORTS_QUERY = TOKEN_BASE + 13;
    static constexpr int32_t TOKEN_FLUSH_TIME = TOKEN_BASE + 14;
    static constexpr int32_t TOKEN_FLUSH_TIME_QUERY = TOKEN_BASE + 15;
    // "VOL1" to "VOL11": the set token of port n is TOKEN_VOLUME + 2 (n - 1), its query the next.
    static constexpr int32_t TOKEN_VOLUME = TOKEN_BASE + 16;
    static constexpr uint32_t PORTS = 11;
    static constexpr int32_t EVENT_PURGE_ON = 127;
    static constexpr int32_t EVENT_PURGE_OFF = 128;
    static constexpr int32_t EVENT_FLUSH_ON = 129;
    static constexpr int32_t EVENT_FLUSH_OFF = 130;
    static constexpr int32_t EVENT_SERVICE_ON = 131;
    static constexpr int32_t EVENT_SERVICE_OFF = 132;
    static constexpr int32_t TRIGGER_PURGE_DONE = 537;
    static constexpr int32_t TRIGGER_FLUSH_AUTO = 539;
    static constexpr int32_t TRIGGER_FLUSH_DONE = 542;
    static constexpr int32_t TRIGGER_SERVICE_ON = 545;
    static constexpr int32_t TRIGGER_SERVICE_OFF = 546;
    static constexpr int32_t REPLY_NOT_IN_SERVICE = 27042;
    static constexpr uint32_t WASTE_OPEN = 4096;

    FractionBoxValve();
    ~FractionBoxValve() override;

    void sigHandler(SigBase* signal) override;
    void DefaultInitHandler(InitSignal* signal) override;
    void DefaultDeInitHandler(DeInitSignal* signal) override;

private:
    void handleEvent(const EventSignal& event);
    void handleAnswer(const CanSlaveAppDataSig& answer);
    void handleCommand(TotabSignal& command);
    // The fraction collection's hardware requests; false for another signal.
    bool handleRequest(SigBase* signal);
    void answer(FractionCollectionHWIFSig* request, int32_t reply);
    void sendBedConfiguration();
    void sendPortConfiguration(uint32_t port);
    int32_t switchPort(TotabSignal& command, uint8_t valveCommand);
    void send(uint8_t command, uint32_t value);
    // Traces the text behind the valve's name and enters the same line in the "FBOX" buffer.
    void note(const std::string& text);
    void flushEnded(const char* text);
    void purgeAnswered(uint32_t port);
    void timeOver(uint32_t cookie);
    void startAutoFlush();

    int32_t canSlaveProxyPid = -1;
    int32_t fractionCollectionPid = -1;
    // The request that waits for the slave's answer to a collect command.
    FractionCollectionHWIFSig* pending = nullptr;
    uint32_t targetPort = 0;
    bool inactive = false;
    bool serviceMode = false;
    bool flushing = false;
    int64_t flushStart = 0;
    uint32_t flushTime = 3;
    // The next automatic flush, told apart from the ones before it by its cookie.
    bool autoFlushArmed = false;
    uint32_t autoFlushCookie = 0;
    bool purging = false;
    int64_t purgeStart = 0;
    // The port whose purge step timer runs; 0 when none (a forgotten timer is ignored when it fires).
    uint32_t purgeStepPort = 0;
    uint32_t purgeTime = 10;
    uint32_t firstPurgePort = 1;
    uint32_t lastPurgePort = 11;
    bool purgeOffRequested = false;
    bool purgeOutstanding = false;
    uint32_t ports = WASTE_OPEN;
    // The volumes of the ports 1 to 11; a change is sent to the fraction collection once it has the bed.
    std::array<int32_t, PORTS> volumes{};
    bool bedConfigured = false;
    std::unique_ptr<DiagBuffer> log;
};
