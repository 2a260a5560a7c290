#pragma once

#include <cstdint>

#include "LanSendBacklog.h"
#include "LanUnitCutter.h"
#include "RunnableObject.h"

// The receiver of one LAN connection (process "LanIn_" + slot): on its start signal it reads the
// connection in blocks of up to 4096 bytes, cuts them into protocol units and sends each to the
// dispatcher, until the connection ends; then it tells the LAN transport and idles until it is killed.
// It also ends the connection when the stream holds an invalid frame length, or when no connection
// request has come within the connection-request time-out. The receiver hands on the units of a read
// only once the stack has taken those of the read before (a LanSyncSig behind them), and reads only
// while the connection's sender holds at most its backlog limit of units: what a controller sends
// faster than the module serves it, or without reading the answers, waits in the TCP window, not in the
// module (at most one read's units in the stack and one read here).
//
// Threads: its handler runs on its own process's thread; the transport makes, kills and deletes it.
class LanIn : public RunnableObject
{
public:
    LanIn(int32_t socket, uint8_t slot, int32_t transportPid, int32_t dispatcherPid, uint32_t requestTimeoutMs,
          const LanSendBacklog& sendBacklog);

    void sigHandler(SigBase* signal) override;

private:
    void receiveUntilClosed();
    // Sends the mark behind the units just sent.
    void sendMark() const;
    // Waits until the mark sent last is back; a point where the caller may be ended.
    void awaitMark() const;
    // One read: without limit once a connection request has come, else at most until its deadline (0
    // with timedOut set when that passes).
    int32_t receive(uint8_t* buffer, int32_t size, int32_t& error, bool& timedOut);

    const int32_t socket;
    const uint8_t slot;
    const int32_t transportPid;
    const int32_t dispatcherPid;
    const uint32_t requestTimeoutMs;
    uint32_t startMs = 0;
    bool connectionRequested = false;
    LanUnitCutter cutter;
    const LanSendBacklog& sendBacklog;
};
