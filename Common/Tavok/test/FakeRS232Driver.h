#pragma once

#include <cstdint>
#include <cstring>
#include <mutex>
#include <utility>
#include <vector>

#include "CallSite.h"
#include "Peripheral.h"
#include "RS232Driver.h"
#include "TagList.h"
#include "WaitUntil.h"

// A serial driver whose transfers the test completes: it keeps the read and the write in progress, and
// the test completes them through the peripheral's handlers, as the driver's own context would. An
// aborted transfer is completed at once with status 1, so a reset always finishes. It counts a read or
// write started while another is outstanding. The transport's process calls the driver operations, the
// test's thread completes; both under the lock.
class FakeRS232Driver : public RS232Driver
{
public:
    static constexpr uint32_t ABORTED_STATUS = 1;

    int32_t OpenUnit(uint32_t unit, uint32_t openWord, Peripheral* peripheral, uint32_t, bool) override
    {
        std::lock_guard<std::mutex> guard(lock);
        openedUnit = unit;
        openedWord = openWord;
        user = peripheral;
        return 1;
    }
    int32_t SetConfig(uint32_t, TagList* tags, bool) override
    {
        tags->toArray();
        std::vector<std::pair<uint32_t, uint32_t>> items;
        for (const TagList::Word* item = tags->getItems(); item[0] != 0; item += 2)
            items.emplace_back(static_cast<uint32_t>(item[0]), static_cast<uint32_t>(item[1]));
        tags->fromArray();
        std::lock_guard<std::mutex> guard(lock);
        config = items;
        return 1;
    }
    int32_t Read(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait) override
    {
        std::lock_guard<std::mutex> guard(lock);
        const int32_t result = std::exchange(nextReadResult, 1);
        if (result != 1)
            return result;
        overlaps += read.buffer != nullptr ? 1 : 0;
        read = {static_cast<uint8_t*>(buffer), *length};
        return RS232Driver::Read(unit, word, buffer, length, wait);
    }
    int32_t Write(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait) override
    {
        std::lock_guard<std::mutex> guard(lock);
        overlaps += write.buffer != nullptr ? 1 : 0;
        write = {static_cast<uint8_t*>(buffer), *length};
        return RS232Driver::Write(unit, word, buffer, length, wait);
    }
    int32_t AbortReceive(uint32_t unit) override
    {
        const Transfer aborted = take(read);
        if (aborted.buffer != nullptr)
            user->HandleRX(reinterpret_cast<uintptr_t>(aborted.buffer), 0, ABORTED_STATUS);
        return RS232Driver::AbortReceive(unit);
    }
    int32_t AbortTransmit(uint32_t unit) override
    {
        const Transfer aborted = take(write);
        if (aborted.buffer != nullptr)
            user->HandleTX(reinterpret_cast<uintptr_t>(aborted.buffer), 0, ABORTED_STATUS);
        return RS232Driver::AbortTransmit(unit);
    }

    // The next read is refused with this result.
    void RefuseNextRead(int32_t result)
    {
        std::lock_guard<std::mutex> guard(lock);
        nextReadResult = result;
    }

    // Waits until a read of length bytes is outstanding.
    bool WaitForRead(uint32_t length, CallSite where = CallSite::current())
    {
        return WaitUntil([&] { return Outstanding(read).length == length; }, "a read of " + std::to_string(length), where);
    }
    // Waits for a read of exactly these bytes and completes it with them.
    void CompleteRead(const std::vector<uint8_t>& bytes, CallSite where = CallSite::current())
    {
        if (!WaitForRead(static_cast<uint32_t>(bytes.size()), where))
            return;
        const Transfer done = take(read);
        std::memcpy(done.buffer, bytes.data(), bytes.size());
        user->HandleRX(reinterpret_cast<uintptr_t>(done.buffer), done.length, 0);
    }
    // Hands the bytes over one read of one byte at a time, as the transport reads while it waits for a
    // red card.
    void Feed(const std::vector<uint8_t>& bytes, CallSite where = CallSite::current())
    {
        for (uint8_t byte : bytes)
            CompleteRead({byte}, where);
    }
    // Waits for the outstanding read of that length and fails it with the status.
    void FailRead(uint32_t length, uint32_t status)
    {
        if (!WaitForRead(length))
            return;
        const Transfer done = take(read);
        user->HandleRX(reinterpret_cast<uintptr_t>(done.buffer), 0, status);
    }

    bool WaitForWrite(CallSite where = CallSite::current())
    {
        return WaitUntil([&] { return Outstanding(write).buffer != nullptr; }, "a write", where);
    }
    // Waits for a write, completes it with the status and answers its bytes.
    std::vector<uint8_t> CompleteWrite(uint32_t status = 0, CallSite where = CallSite::current())
    {
        if (!WaitForWrite(where))
            return {};
        const Transfer done = take(write);
        std::vector<uint8_t> bytes(done.buffer, done.buffer + done.length);
        user->HandleTX(reinterpret_cast<uintptr_t>(done.buffer), status == 0 ? done.length : 0, status);
        return bytes;
    }
    // A line event, reported by the driver.
    void Event(uint32_t code) { user->HandleEX(code); }

    Peripheral* User()
    {
        std::lock_guard<std::mutex> guard(lock);
        return user;
    }
    std::pair<uint32_t, uint32_t> Opened()
    {
        std::lock_guard<std::mutex> guard(lock);
        return {openedUnit, openedWord};
    }
    std::vector<std::pair<uint32_t, uint32_t>> Config()
    {
        std::lock_guard<std::mutex> guard(lock);
        return config;
    }
    int Overlaps()
    {
        std::lock_guard<std::mutex> guard(lock);
        return overlaps;
    }

private:
    struct Transfer
    {
        uint8_t* buffer = nullptr;
        uint32_t length = 0;
    };

    Transfer Outstanding(const Transfer& transfer)
    {
        std::lock_guard<std::mutex> guard(lock);
        return transfer;
    }
    Transfer take(Transfer& transfer)
    {
        std::lock_guard<std::mutex> guard(lock);
        return std::exchange(transfer, Transfer{});
    }

    std::mutex lock;
    Peripheral* user = nullptr;
    uint32_t openedUnit = ~0u;
    uint32_t openedWord = 0;
    std::vector<std::pair<uint32_t, uint32_t>> config;
    Transfer read;
    Transfer write;
    int32_t nextReadResult = 1;
    int overlaps = 0;
};
