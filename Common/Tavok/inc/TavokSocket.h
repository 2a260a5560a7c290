#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

class ControllerRecord;
class TavokSig;

// The module's end of one connection that a controller holds open to a command unit. It joins the
// external side (the controller's transport) and the internal side (the command unit, or the bus
// transport towards the serving module), passes every unit between them under a credit flow control
// in both directions ("triggers"), and queues units that may not yet be passed on.
//
// Threads: set up, closed and deleted by the command handler's process; started by the dispatcher's
// process as it registers the socket, and called by it until unregistration. The hand-over is ordered by the registration
// signals; the controller's heartbeat words are atomics.
class TavokSocket
{
public:
    // Kinds of command unit, taken from the end of the name.
    enum CuKind : int32_t
    {
        CU_NONE = 0,
        CU_IN = 1,
        CU_EV = 2,
        CU_LI = 3,
        CU_MO = 4,
        CU_DI = 5,
        CU_TR = 6,
    };

    TavokSocket(uint8_t internalCount, uint8_t externalCount);
    virtual ~TavokSocket();
    TavokSocket(const TavokSocket&) = delete;
    TavokSocket& operator=(const TavokSocket&) = delete;

    // A unit for this socket: chooses the side and the kind and calls one of the handlers below.
    void handleUnit(TavokSig* unit);
    // A flow-control entry for this socket.
    virtual void handleTriggers(uint8_t count, uint32_t sid) = 0;
    // Called by the dispatcher as it registers the socket, on its process.
    virtual void start() = 0;
    // Called after the dispatcher has unregistered the socket.
    virtual void close(bool quiet) = 0;
    // One line for the socket lists.
    virtual std::string describe() const;

    void setName(const std::string& value);
    void setCid(int32_t value) { cid = value; }
    void setScrambling(bool value) { scrambling = value; }
    void setPids(int32_t externalPid, int32_t internalPid);
    void setSids(uint32_t externalSid, uint32_t internalSid);
    void attachController(ControllerRecord* record);

    // Drops every queued unit, with a trace line per non-empty queue; the counters stay.
    void clear();

    const std::string& getName() const { return name; }
    int32_t getCuKind() const { return cuKind; }
    bool isControlSocket() const { return isControl; }
    int32_t getCid() const { return cid; }
    uint32_t getExtSid() const { return extSid; }
    uint32_t getIntSid() const { return intSid; }
    int32_t getExtPid() const { return extPid; }
    int32_t getIntPid() const { return intPid; }
    int32_t getExtTx() const { return extTx; }
    int32_t getExtRx() const { return extRx; }
    int32_t getIntTx() const { return intTx; }
    int32_t getIntRx() const { return intRx; }
    // Units waiting in a queue; -1 for a queue that is not present.
    int externalQueueLength() const;
    int internalQueueLength() const;

protected:
    using Queue = std::deque<TavokSig*>;

    virtual void externalData(TavokSig* unit) = 0;
    virtual void internalData(TavokSig* unit) = 0;
    virtual void externalDone(TavokSig* unit) = 0;
    virtual void internalDone(TavokSig* unit) = 0;
    virtual void externalTransmitError(TavokSig* unit) = 0;
    virtual void internalTransmitError(TavokSig* unit) = 0;
    // Whether the unit comes from the socket's internal side.
    virtual bool isInternal(const TavokSig& unit) const = 0;

    // Send queued units to their addressees while there is credit for them.
    void flushExternalQueue();
    void flushInternalQueue();
    // Send one flow-control entry of n triggers to the side; answer n.
    int32_t grantExternalTriggers(uint8_t n);
    int32_t grantInternalTriggers(uint8_t n);
    // Traffic from the controller: its tick count starts again.
    void resetTicks();
    void resetHeartbeatDue();
    // The counters and queue lengths as the lists print them, after the socket's ids.
    std::string countersText() const;
    // A remote socket's internal side is the bus transport towards the serving module.
    virtual bool isRemote() const = 0;
    // "local" or "remote", as the warnings name the socket.
    const char* label() const { return isRemote() ? "remote" : "local"; }
    // A data unit without receive credit on its side: warned and deleted; false. True when it may pass.
    bool hasReceiveCredit(bool internal, TavokSig* unit);
    // A unit passed on from the controller to the internal side, or back, taking one receive credit.
    void passToInternal(TavokSig* unit);
    void passToExternal(TavokSig* unit);
    // A unit its side could not send: warned and deleted; no credit comes back.
    void dropTransmitError(bool internal, TavokSig* unit);
    // A unit of an unknown kind: warned and deleted.
    void dropInvalidStatus(TavokSig* unit);
    // A flow-control entry for a side without a queue.
    void warnInvalidTriggers(const char* side, uint8_t count, uint32_t sid) const;
    // The data trace of a unit in the given direction (" >> " or " << ") for the traced kinds.
    void traceData(bool remote, const char* direction, const TavokSig& unit) const;

    std::unique_ptr<Queue> internalQueue;
    std::unique_ptr<Queue> externalQueue;
    uint8_t externalCount;
    uint8_t internalCount;
    int32_t extTx = 0;
    int32_t extRx = 0;
    int32_t intTx = 0;
    int32_t intRx = 0;
    ControllerRecord* controller = nullptr;
    std::atomic<uint16_t>* heartbeatDue = nullptr;
    int32_t extPid = -1;
    int32_t intPid = -1;
    uint32_t extSid = 0xFFFCFFFFu;
    uint32_t intSid = 0xFFFCFFFFu;
    int32_t cid = -1;
    std::string name;
    int32_t cuKind = CU_NONE;
    bool isControl = false;
    bool scrambling = false;

private:
    static void flush(Queue* queue, int32_t& credit);
    static int32_t grant(uint32_t sid, int32_t pid, int32_t& counter, uint8_t n);
};
