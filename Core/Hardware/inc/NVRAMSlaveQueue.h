#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "Mutex.h"

class CanSlaveAppDataSig;
class DiagBuffer;
class InitSignal;
class IntervalTimer;
class RunnableObject;

// The link of a hosted bus slave's memory to the slave's bus master: the handler's process of a core
// of type 6 talks through the core's "CanSlaveProxy" with messages of group 2. Reads wait for their
// answer; writes are queued and sent one at a time, each after the answer to the one before, and a read
// first waits until every queued write has been answered, so only one request is on the bus at a time.
// A request whose answer does not come within the answer wait fails with a forced line: a read answers
// false, a write is dropped and the next request goes out. The handler's process looks at the write on
// the bus with a timer of its own (its cookie WRITE_WATCH_COOKIE), a read while it waits.
// At the start it fetches the slave's last panic and reset texts from the master into "PANIC" and
// "RESET".
//
// Reads, the answers and the phase work run in the owner's thread; components' threads queue writes.
// The queue and the connection have their own lock.
class NVRAMSlaveQueue
{
public:
    static constexpr uint8_t GROUP = 2;
    // The requests: the 3780-byte area, the panic and reset records, the 16384-byte flash area.
    static constexpr uint8_t READ_AREA = 0;
    static constexpr uint8_t WRITE_AREA = 1;
    static constexpr uint8_t READ_PANIC = 2;
    static constexpr uint8_t READ_RESET = 3;
    static constexpr uint8_t READ_FLASH = 4;
    static constexpr uint8_t WRITE_FLASH = 5;
    static constexpr uint8_t ERASE_FLASH = 6;
    // The most data bytes of one request.
    static constexpr int32_t PIECE = 128;
    static constexpr int32_t RECORD_SIZE = 128;
    static constexpr int32_t ANSWER_WAIT_MS = 5000;
    static constexpr int32_t CONNECT_ATTEMPTS = 5;
    static constexpr int32_t CONNECT_WAIT_MS = 1000;
    // The cookie of the timer that looks at the write on the bus, apart from the storages' indexes.
    static constexpr uint32_t WRITE_WATCH_COOKIE = 0xFFFFFFFFu;
    // The answer wait in use; tests shorten it (SetAnswerWait) and put it back (ResetAnswerWait).
    static int32_t AnswerWait();
    static void SetAnswerWait(int32_t ms);
    static void ResetAnswerWait();

    // owner: the handler's process, which receives the answers; ownerPid its pid.
    NVRAMSlaveQueue(RunnableObject& owner, int32_t ownerPid);
    ~NVRAMSlaveQueue();
    NVRAMSlaveQueue(const NVRAMSlaveQueue&) = delete;
    NVRAMSlaveQueue& operator=(const NVRAMSlaveQueue&) = delete;

    // Reads length bytes (at most PIECE) at offset of the command's area into destination, once every
    // queued write is answered or has failed. False without connection, on a time-out, or when the
    // answer to the request carries another length (traced); answers to other requests are traced and
    // dropped.
    bool read(uint8_t command, int32_t offset, uint8_t* destination, int32_t length);
    // Queues the write of the bytes at offset in pieces of PIECE (an erase: length 0) and sends the first
    // request at once when nothing is on the bus. Without connection nothing happens.
    void write(uint8_t command, int32_t offset, const uint8_t* data, int32_t length);
    // An answer of the master (taken): it ends the request at the head of the queue when it matches it
    // in command, offset and length, and the next request goes out; any other is traced and dropped.
    void handleAnswer(CanSlaveAppDataSig* answer);
    // The watch timer's expiry: the write on the bus that has waited the answer wait fails, with a
    // forced line, and the next request goes out.
    void dropUnansweredWrite();
    void initPhase(const InitSignal& signal);
    void deInitPhase(int32_t phase);

    bool isConnected() const;
    // The requests queued, the one on the bus first.
    size_t queuedRequests() const;
    // The diagnosis buffers, from INIT phase 2 to DEINIT phase 5 (null outside).
    const DiagBuffer* panicBuffer() const { return panic.get(); }
    const DiagBuffer* resetBuffer() const { return reset.get(); }
    const DiagBuffer* revsBuffer() const { return revs.get(); }

private:
    struct Request
    {
        uint8_t command;
        uint16_t offset;
        std::vector<uint8_t> data;
        uint8_t length;
        // When the request went on the bus (milliseconds of the clock); 0 before.
        uint32_t sentAt = 0;
    };

    void send(const Request& request) const;
    void sendHeadUnlessBusy() REQUIRES(lock);
    // How much longer the write on the bus may wait for its answer.
    static int32_t waitLeft(const Request& request);
    // Waits for the answer to the read request and copies its data; answers of other requests are
    // dropped meanwhile.
    bool awaitRead(const Request& request, uint8_t* destination);
    // Waits for an answer of the master; null on a time-out.
    static CanSlaveAppDataSig* awaitAnswer(int32_t timeoutMs);
    void connect();
    void fetchRecord(uint8_t command, DiagBuffer& buffer);

    RunnableObject& owner;
    const int32_t ownerPid;
    int32_t proxyPid = -1;
    std::unique_ptr<DiagBuffer> panic;
    std::unique_ptr<DiagBuffer> reset;
    std::unique_ptr<DiagBuffer> revs;
    // From the connection to DEINIT phase 5; set and killed on the owner's thread.
    IntervalTimer* watch = nullptr;

    mutable Mutex lock;
    bool connected GUARDED_BY(lock) = false;
    // A read is on the bus: queued writes wait for its answer.
    bool reading GUARDED_BY(lock) = false;
    // Unless a read is on the bus, the front request is on it too.
    std::deque<Request> queue GUARDED_BY(lock);
};
