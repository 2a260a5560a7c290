#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "Mutex.h"

class DiagBuffer;

// The diagnosis process's record of one named counter: a value compared with a limit (0: none) and a
// total that grows with it but is preset apart. Each change checks the limit, raising event 'F' of the
// counter's event number (code 2: reached with parameter 1, left with 0; code 3: limit taken away), and
// reports the numbers to the owner (CounterReplySignal) when the counter was registered with a cookie.
// A counter with history records value and total as they were before each preset that changes them.
// This base keeps everything in RAM. Sums wrap as unsigned 32-bit numbers, kept signed.
//
// Every caller holds lock() around each call; FlashCntDesc's flush takes it itself.
class CntDesc
{
public:
    // ownerPid -1: no reports.
    CntDesc(const std::string& name, int32_t kind, int32_t history, int32_t eventNumber, int32_t cookie,
            int32_t ownerPid);
    virtual ~CntDesc();
    CntDesc(const CntDesc&) = delete;
    CntDesc& operator=(const CntDesc&) = delete;

    // Registers the diagnosis process for the events of the counter's tag.
    virtual void subscribe();
    // Start-up wait for a tag; waited is the milliseconds that every descriptor of the start shares.
    virtual void prepare(uint32_t& waited);
    // Start-up of the storage.
    virtual void init();
    virtual void get(int32_t& value, int32_t& total, int32_t& limit);
    virtual void add(int32_t n);
    virtual void setTotal(int32_t n);
    virtual void setValue(int32_t n);
    virtual void setLimit(int32_t n);

    const std::string& getName() const { return name; }
    int32_t getKind() const { return kind; }
    DiagBuffer* getHistoryBuffer() const { return historyBuffer.get(); }
    // Deletes the history buffer's handle; the buffer stays with the diagnosis process.
    void dropHistoryBuffer();

    Mutex& lock() const RETURN_CAPABILITY(mutex) { return mutex; }

    // a + b as unsigned 32-bit numbers.
    static int32_t wrappedSum(int32_t a, int32_t b);

protected:
    // After every change: the limit events, then the report.
    void limitCheck();
    // At start, from the kept numbers: the limit state taken as it is, reported as event 'F' code 2.
    void announceLimit(int32_t visibleValue);
    void event(int32_t parameter, int32_t code) const;
    void report();
    void historyEntry(int32_t oldValue, int32_t oldTotal);

    int32_t value = 0;
    int32_t total = 0;
    int32_t limit = 0;

private:
    std::string name;
    int32_t kind;
    bool limitReached = false;
    int32_t eventNumber;
    std::unique_ptr<DiagBuffer> historyBuffer;
    int32_t cookie;
    int32_t ownerPid;
    mutable Mutex mutex;
};
