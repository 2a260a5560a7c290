#pragma once

#include "BiosDriver.h"

#include <cstdint>

// The serial driver "RS232" of the PC. There is no serial line behind it: it accepts a transmit and a
// receive request and their aborts, answers each with success and keeps the last of each, so that its
// user (and a test) can read them back. No byte moves and no transfer ever completes by itself. The other
// driver operations are the bios operations of BiosDriver.
//
// Buffers are kept by their address only and never touched, so a null buffer is taken like any other.
// Its operations run on the calling thread and take no lock: its user makes the calls one at a time.
class RS232Driver : public BiosDriver
{
public:
    RS232Driver() : BiosDriver("RS232", 0) {}
    ~RS232Driver() override = default;

    // Transmit: keeps the buffer and the length (0 without a length) and clears the transmit abort.
    int32_t Write(uint32_t, uint32_t, void* buffer, uint32_t* length, bool) override
    {
        keep(mTransmit, buffer, length);
        return 1;
    }

    // Receive: keeps the buffer and the length (0 without a length) and clears the receive abort.
    int32_t Read(uint32_t, uint32_t, void* buffer, uint32_t* length, bool) override
    {
        keep(mReceive, buffer, length);
        return 1;
    }

    virtual int32_t AbortTransmit(uint32_t)
    {
        mTransmit.aborted = true;
        return 1;
    }

    virtual int32_t AbortReceive(uint32_t)
    {
        mReceive.aborted = true;
        return 1;
    }

    // The last receive request: its buffer address and length, and a status that is always 0.
    virtual void GetReceiveRequest(uintptr_t& buffer, uint32_t& length, uint32_t& status) const
    {
        report(mReceive, buffer, length, status);
    }

    // The last transmit request: its buffer address and length, and a status that is always 0.
    virtual void GetTransmitRequest(uintptr_t& buffer, uint32_t& length, uint32_t& status) const
    {
        report(mTransmit, buffer, length, status);
    }

    virtual bool ReceiveAborted() const { return mReceive.aborted; }
    virtual bool TransmitAborted() const { return mTransmit.aborted; }

private:
    struct Request
    {
        uintptr_t buffer = 0;
        uint32_t length = 0;
        bool aborted = false;
    };

    static void keep(Request& request, void* buffer, const uint32_t* length)
    {
        request.buffer = reinterpret_cast<uintptr_t>(buffer);
        request.length = length != nullptr ? *length : 0;
        request.aborted = false;
    }

    static void report(const Request& request, uintptr_t& buffer, uint32_t& length, uint32_t& status)
    {
        buffer = request.buffer;
        length = request.length;
        status = 0;
    }

    Request mTransmit;
    Request mReceive;
};
