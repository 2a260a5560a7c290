/*
 * Carries a message buffer with its length, its capacity and a flag that tells whether the signal
 * must delete[] it. AttachMessage puts a buffer in, TakeMessage moves it out together with the
 * duty to delete it, and the destructor frees what is still owned.
 */
#include "SendResultDataSignal.h"

#include "Assertion.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(SendResultDataSignal, SigBase, SignalType::KIND_SIGNAL, "SendResultDataSignal")

SendResultDataSignal::SendResultDataSignal() = default;

SendResultDataSignal::SendResultDataSignal(int32_t cuId) : cuId(cuId) {}

SendResultDataSignal::~SendResultDataSignal()
{
    FreeOwnedBuffer();
}

void SendResultDataSignal::FreeOwnedBuffer()
{
    if (owns)
        delete[] buffer;
    buffer = nullptr;
    owns = false;
}

void SendResultDataSignal::AttachMessage(uint8_t* newBuffer, uint16_t newLength, uint16_t newCapacity, bool newOwns)
{
    // Attaching the buffer already held must not free it, as the same pointer is stored again
    // below.
    if (newBuffer != buffer)
        FreeOwnedBuffer();
    if (newCapacity < newLength)
    {
        PANIC("SendResultDataSignal::AttachMessage");
        newLength = newCapacity;
    }
    buffer = newBuffer;
    length = newLength;
    capacity = newCapacity;
    owns = newOwns;
}

void SendResultDataSignal::TakeMessage(uint8_t*& outBuffer, uint16_t& outLength, uint16_t& outCapacity, bool& outOwns)
{
    outBuffer = buffer;
    outLength = length;
    outCapacity = capacity;
    outOwns = owns;
    // Without this reset the destructor would delete a buffer that now belongs to the caller.
    buffer = nullptr;
    length = 0;
    capacity = 0;
    owns = false;
}
