#pragma once

#include "SigBase.h"

// A signal that wraps one other signal (the base of the fast signal and of the answer of a synchronous
// send). A stand-alone container frees the signal inside it when it is freed or destroyed, unless the
// signal was taken out first. In the stream it carries the contained signal with its class id. Only the
// thread that holds it touches it: its maker until it is sent, then its receiver.
class SigContainer : public SigBase {
    TYPED_OBJECT(SigContainer)

public:
    static constexpr uint32_t CLASS_ID = 0;

    SigContainer();
    SigContainer(const SigContainer&) = delete;
    SigContainer& operator=(const SigContainer&) = delete;
    ~SigContainer() override;

    void free() override;
    // The contained signal follows the container's owner.
    void setOwner(int32_t newOwner, int32_t queuePid) override;
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    // Puts a signal into the empty container; the signal must have the container's owner.
    virtual void InsertSignal(SigBase* signal);
    // The contained signal (none when empty), leaving the container empty; the caller owns it.
    virtual SigBase* takeSignal();
    // Frees the contained signal when the container stands alone; the container is empty afterwards.
    virtual void releaseSignal();

    // The contained signal, left in the container.
    SigBase* getSignal() const { return mSignal; }

private:
    SigBase* mSignal;
};
