#pragma once

#include <cstdint>

#include "SigBase.h"

// One block of bytes for the telnet client (the prompt, or bytes received from the client), with the
// connection it belongs to. The signal owns its buffer (allocated with new[]) and frees it when it is
// destroyed. Only the thread that holds it touches it: its maker until it is sent, then its receiver.
class TelnetShellSig : public SigBase
{
    TYPED_OBJECT(TelnetShellSig)

public:
    TelnetShellSig();
    TelnetShellSig(const TelnetShellSig&) = delete;
    ~TelnetShellSig() override;

    // Takes the buffer (new[]) of length bytes over; a buffer held before is freed.
    void attachBuffer(uint8_t* buffer, int32_t length);
    // Hands the buffer and its length to the caller, who frees the buffer, and clears the signal's. Without
    // a buffer: a panic, and none with length 0.
    void detachBuffer(uint8_t*& buffer, int32_t& length);

    void setConnection(uint8_t index) { connection = index; }
    uint8_t getConnection() const { return connection; }

private:
    uint8_t* buffer;
    int32_t length;
    uint8_t connection;
};
