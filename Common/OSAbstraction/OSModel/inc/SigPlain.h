#pragma once

#include "SigBase.h"

// The typed face of a plain signal buffer of the queues: a buffer whose first 4 bytes are its signal
// number (30000 or more), the payload following. The wrapper owns its buffer; sending it posts the
// buffer itself and frees the wrapper, and the receiver gets the buffer in a new SigPlain. Only the
// thread that holds it touches it: its maker until it is sent, then its receiver.
class SigPlain : public SigBase {
    TYPED_OBJECT(SigPlain)

public:
    static constexpr uint32_t CLASS_ID = 8;
    static constexpr int32_t SIZE_UNKNOWN = -1;

    // No buffer, size 0.
    SigPlain();
    // A new plain buffer with payload size bytes and signal number 30000.
    explicit SigPlain(uint16_t size);
    // Wraps a buffer that already exists (a received one); its size is unknown.
    explicit SigPlain(uint8_t* buffer);
    SigPlain(const SigPlain&) = delete;
    SigPlain& operator=(const SigPlain&) = delete;
    ~SigPlain() override;

    // Posts the buffer to pid and frees the wrapper.
    void Send(int32_t pid) override;
    // Posts the buffer to the sender and frees the wrapper.
    void ReturnToSender() override;

    uint8_t* getBuffer() const { return mBuffer; }
    int32_t getSize() const { return mSize; }
    // The first 4 bytes of the buffer as a number; 0 without buffer.
    uint32_t getSigNo() const;
    // Copy length bytes at offset (counted from the start of the buffer, where the signal number lies)
    // out of or into the buffer; false, nothing copied, without buffer or when offset + length exceeds
    // a known size. A wrapped buffer of unknown size is still bounded by the bytes its queue element
    // holds.
    bool getData(void* destination, uint16_t offset, uint16_t length) const;
    bool setData(uint16_t offset, const void* source, uint16_t length);

private:
    bool fits(uint16_t offset, uint16_t length) const;
    // Hands the buffer to the queue of pid and frees the wrapper.
    void post(int32_t pid);

    uint8_t* mBuffer;
    int32_t mSize;
    uint32_t mCapacity;  // bytes of the buffer, signal number included
};
