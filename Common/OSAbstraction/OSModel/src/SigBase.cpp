/*
 * Implements what all signals share: owner, lifetime, addressing and the leading fields of the
 * serialized body. Consumers are kept as handles and looked up on each access, so one that has
 * been destroyed yields null instead of a dangling pointer. Every change of owner passes through
 * setOwner, which tells SignalObserver, and free() is the way to give a signal up.
 */
#include "SigBase.h"

#include <utility>
#include <vector>

#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "SigConsumer.h"
#include "SignalCodec.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(SigBase, TypedObject, SignalType::KIND_SIGNAL, "SigBase")

namespace {

// The holder of a destroyed signal: a value that is never an object.
SigBase* const DEAD_HOLDER = reinterpret_cast<SigBase*>(static_cast<uintptr_t>(0xCDCDCDCDu));

uint32_t handleOf(const SigConsumer* consumer)
{
    return consumer != nullptr ? consumer->getHandle() : 0;
}

}  // namespace

SigBase::SigBase()
    : mHolder(nullptr), mSender(0), mAddressee(0), mReplyConsumer(0), mConsumer(0), mFlags(0), mSyncWaiter(0),
      mOwner(0)
{
    // mOwner is 0 until now, so the observer sees a move from no owner to the current process. In
    // a constructor this call reaches SigBase's own setOwner, not an override.
    setOwner(OSUtil::GetCurrentPid(), 0);
    mHolder = this;
}

SigBase::SigBase(const SigBase& other)
    : TypedObject(other), SerializeBase(other), mInstanceCounter(other.mInstanceCounter), mHolder(nullptr),
      mSender(other.mSender), mAddressee(other.mAddressee), mReplyConsumer(other.mReplyConsumer),
      mConsumer(other.mConsumer), mFlags(other.mFlags), mSyncWaiter(other.mSyncWaiter), mOwner(0)
{
    // The copy belongs to the process that makes it, not to the owner of the original.
    setOwner(OSUtil::GetCurrentPid(), 0);
    mHolder = this;
}

SigBase::~SigBase()
{
    setOwner(0, 0);
    mHolder = DEAD_HOLDER;
}

// Deletes the signal only while it is its own holder; otherwise the call does nothing.
void SigBase::free()
{
    if (mHolder == this) {
        delete this;
    }
}

// Copies by writing the body to a buffer and reading it into a new object of the same type, so a
// subclass is copied as far as its SerializeData covers its fields. Answers null when a step
// fails.
SigBase* SigBase::clone()
{
    const uint32_t size = SignalCodec::measureBody(*this);
    std::vector<uint8_t> buffer(size);
    if (!SignalCodec::writeBody(*this, buffer.data(), size)) {
        return nullptr;
    }
    TypedObject* object = getType().create();
    SigBase* copy = dynamic_cast<SigBase*>(object);
    if (copy == nullptr) {
        delete object;
        return nullptr;
    }
    // Origin::Program keeps the sender and the consumer handles, which a read from outside would
    // clear.
    if (!SignalCodec::readInto(*copy, buffer.data(), size, SignalCodec::Origin::Program)) {
        copy->free();
        return nullptr;
    }
    // The copy must not act for a sender that waits on the original.
    copy->mFlags &= static_cast<uint8_t>(~FLAG_SYNCHRONOUS);
    copy->setSyncWaiter(0);
    return copy;
}

void SigBase::Send(int32_t pid)
{
    OSUtil::Send(this, pid);
}

void SigBase::ReturnToSender()
{
    OSUtil::Reply(this);
}

void SigBase::setOwner(int32_t newOwner, int32_t queuePid)
{
    // Comes before the assignment because the observer is told the old owner too.
    SignalObserver::OwnerMoved(mOwner, newOwner);
    SignalObserver::SignalQueued(queuePid);
    mOwner = newOwner;
}

void SigBase::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    // The order of these calls is the stream layout, 4 + 4 + 4 + 4 + 1 + 4 = 21 bytes, and
    // subclasses append their fields after it.
    serializeI32(mSender, mode, cursor, remaining);
    serializeI32(mAddressee, mode, cursor, remaining);
    serializeU32(mReplyConsumer, mode, cursor, remaining);
    serializeU32(mConsumer, mode, cursor, remaining);
    serializeU8(mFlags, mode, cursor, remaining);
    serializeI32(mSyncWaiter, mode, cursor, remaining);
    if (mode == MODE_READ && !failed(cursor) && readingFromOutside()) {
        // Consumer handles and pids of another program name nothing here.
        mSender = 0;
        mReplyConsumer = 0;
        mConsumer = 0;
        mFlags &= static_cast<uint8_t>(~FLAG_SYNCHRONOUS);
        mSyncWaiter = 0;
    }
}

SigConsumer* SigBase::getConsumer() const
{
    return SigConsumer::fromHandle(mConsumer);
}

void SigBase::setConsumer(SigConsumer* consumer)
{
    mConsumer = handleOf(consumer);
}

SigConsumer* SigBase::getReplyConsumer() const
{
    return SigConsumer::fromHandle(mReplyConsumer);
}

void SigBase::setReplyConsumer(SigConsumer* consumer)
{
    mReplyConsumer = handleOf(consumer);
}

void SigBase::swapConsumers()
{
    std::swap(mConsumer, mReplyConsumer);
}
