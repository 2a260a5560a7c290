/*
 * Wraps a raw element buffer as a signal, with bounds-checked access to its bytes. The object owns
 * the buffer until Send or ReturnToSender passes it on; both end in free(), so the object must not
 * be used afterwards.
 */
#include "SigPlain.h"

#include <cstring>

#include "OSUtilSignal.h"
#include "QueueElement.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(SigPlain, SigBase, SignalType::KIND_SIGNAL, SigPlain::CLASS_ID, "SigPlain",
                    &newTypedObject<SigPlain>)

namespace {

uint32_t capacityOf(uint8_t* buffer)
{
    return buffer != nullptr ? QueueElement::FromPlainBuffer(buffer)->length : 0;
}

}  // namespace

SigPlain::SigPlain() : mBuffer(nullptr), mSize(0), mCapacity(0) {}

// capacityOf reads mBuffer, so mBuffer must be declared before mCapacity in the class.
SigPlain::SigPlain(uint16_t size)
    : mBuffer(OSUtil::NewPlainElement(size, OSUtil::PLAIN_CLASS_WORD)), mSize(size), mCapacity(capacityOf(mBuffer))
{
}

// Takes over an existing buffer; with no size given, only the element's capacity limits access.
SigPlain::SigPlain(uint8_t* buffer) : mBuffer(buffer), mSize(SIZE_UNKNOWN), mCapacity(capacityOf(buffer)) {}

SigPlain::~SigPlain()
{
    if (mBuffer != nullptr) {
        OSUtil::FreePlainElement(mBuffer);
    }
}

void SigPlain::Send(int32_t pid)
{
    post(pid);
}

void SigPlain::ReturnToSender()
{
    post(getSender());
}

void SigPlain::post(int32_t pid)
{
    uint8_t* buffer = mBuffer;
    // Cleared before the send, or the destructor would free a buffer that has already been handed
    // over.
    mBuffer = nullptr;
    if (buffer != nullptr) {
        OSUtil::SendPlain(buffer, pid);
    }
    free();
}

uint32_t SigPlain::getSigNo() const
{
    uint32_t number = 0;
    if (mBuffer != nullptr) {
        // The number is the first four bytes in the machine's own byte order; without a buffer it
        // is 0.
        std::memcpy(&number, mBuffer, sizeof number);
    }
    return number;
}

bool SigPlain::fits(uint16_t offset, uint16_t length) const
{
    // Added in 32 bits, so offset 65535 with length 2 gives 65537 and is refused, not wrapped to
    // 1.
    const uint32_t end = static_cast<uint32_t>(offset) + length;
    return mBuffer != nullptr && end <= mCapacity && (mSize == SIZE_UNKNOWN || end <= static_cast<uint32_t>(mSize));
}

bool SigPlain::getData(void* destination, uint16_t offset, uint16_t length) const
{
    if (!fits(offset, length)) {
        return false;
    }
    std::memcpy(destination, mBuffer + offset, length);
    return true;
}

bool SigPlain::setData(uint16_t offset, const void* source, uint16_t length)
{
    if (!fits(offset, length)) {
        return false;
    }
    std::memcpy(mBuffer + offset, source, length);
    return true;
}
