#pragma once

#include <cstdint>
#include <memory>

// The payload of a transfer that moves in pieces: an owned buffer of a fixed length and the position
// of the next piece. Pieces never reach past the length.
//
// Threads: part of a transfer signal, owned with it by one process at a time.
class TransferBuffer
{
public:
    TransferBuffer();
    // A copy of length bytes (zeros when bytes is null).
    TransferBuffer(const uint8_t* bytes, uint16_t length);
    ~TransferBuffer();
    TransferBuffer(TransferBuffer&&) = default;
    TransferBuffer& operator=(TransferBuffer&&) = default;

    // Copies up to count bytes from the position on; answers the number copied (0 without buffer).
    uint8_t Read(uint8_t* destination, uint32_t count, uint16_t length);
    // Writes up to count bytes at the position, making a buffer of length bytes first when there is
    // none; answers the number written.
    uint8_t Write(const uint8_t* source, uint32_t count, uint16_t length);
    // Takes ownership of bytes; the position stays.
    void Reset(uint8_t* bytes) { buffer.reset(bytes); }
    uint8_t* Get() const { return buffer.get(); }
    uint16_t Position() const { return position; }

private:
    std::unique_ptr<uint8_t[]> buffer;
    uint16_t position;
};
