/*
 * Wraps one signal inside another, so that the inner one follows the container through owner
 * changes and serialization and is freed with it. takeSignal empties the slot and leaves the inner
 * signal to the caller.
 */
#include "SigContainer.h"

#include "Assertion.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(SigContainer, SigBase, SignalType::KIND_SIGNAL, SigContainer::CLASS_ID, "SigContainer",
                    &newTypedObject<SigContainer>)

SigContainer::SigContainer() : mSignal(nullptr) {}

SigContainer::~SigContainer()
{
    releaseSignal();
}

void SigContainer::free()
{
    // Empties the slot, so the destructor that may follow finds nothing left to free.
    releaseSignal();
    SigBase::free();
}

void SigContainer::setOwner(int32_t newOwner, int32_t queuePid)
{
    if (mSignal != nullptr) {
        mSignal->setOwner(newOwner, queuePid);
    }
    SigBase::setOwner(newOwner, queuePid);
}

void SigContainer::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SigBase::SerializeData(mode, cursor, remaining);
    if (mode == MODE_READ && !failed(cursor)) {
        // Emptied here because serializeSignal would free the old signal without asking who holds
        // the container.
        releaseSignal();
    }
    serializeSignal(mSignal, mode, cursor, remaining);
}

void SigContainer::InsertSignal(SigBase* signal)
{
    if (mSignal != nullptr) {
        PANIC("SigContainer::InsertSignal(SigBase*) - signal container occupied");
        return;
    }
    // setOwner moves both signals together, which assumes that they start with the same owner.
    if (signal != nullptr && signal->getOwner() != getOwner()) {
        PANIC("SigContainer::InsertSignal(SigBase*) - not same signal owner");
        return;
    }
    mSignal = signal;
}

SigBase* SigContainer::takeSignal()
{
    SigBase* signal = mSignal;
    mSignal = nullptr;
    return signal;
}

void SigContainer::releaseSignal()
{
    if (mSignal != nullptr) {
        // A container held by another object only forgets its inner signal.
        if (getHolder() == this) {
            mSignal->free();
        }
        mSignal = nullptr;
    }
}
