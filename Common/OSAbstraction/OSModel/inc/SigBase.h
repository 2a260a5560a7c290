#pragma once

#include <cstdint>

#include "SerializeBase.h"
#include "TypedObject.h"

class SigConsumer;

// The base of every signal: the header with which the OS layer delivers, answers and accounts for a
// message between processes, copying through the byte stream, and the class test by number.
//
// A signal belongs to one process at a time (its owner): made by one process, handed over by Send,
// held by the queue (owner -1) until the receiver takes it, then ended by the receiver with free,
// ReturnToSender or a further Send. Only the thread of the process that holds it touches it; a queued
// signal belongs to the queue.
class SigBase : public TypedObject, public SerializeBase {
    TYPED_OBJECT(SigBase)

public:
    static constexpr uint8_t FLAG_SYNCHRONOUS = 0x01;  // the sender waits for this very signal
    static constexpr uint32_t HEADER_SIZE = 21;        // bytes of the header in the stream

    // A new signal owned by the calling process, all header words 0.
    SigBase();
    // A stand-alone copy owned by the calling process, with the other's sender, addressee, consumers,
    // flags and synchronous waiter.
    SigBase(const SigBase& other);
    SigBase& operator=(const SigBase&) = delete;
    ~SigBase() override;

    // Deletes the signal when it stands alone (its holder is itself).
    virtual void free();
    // A copy made through the stream, owned by the calling process and not marked as sent
    // synchronously; none when the class has no factory or its stream cannot be read back.
    virtual SigBase* clone();
    // Hands the signal to the process pid (OSUtil::Send); pid 0 or -1 frees it.
    virtual void Send(int32_t pid);
    // Swaps reply consumer and consumer and sends the signal back to its sender (OSUtil::Reply).
    virtual void ReturnToSender();
    // Owner accounting, then owner := newOwner. queuePid is the process whose queue the signal enters
    // (0 for none).
    virtual void setOwner(int32_t newOwner, int32_t queuePid);

    // The header: sender, addressee, reply consumer, consumer (4 bytes each), flags (1), synchronous
    // waiter (4), all big endian.
    void SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining) override;

    void setSyncWaiter(int32_t pid) { mSyncWaiter = pid; }
    int32_t getSyncWaiter() const { return mSyncWaiter; }

    int32_t getSender() const { return mSender; }
    void setSender(int32_t pid) { mSender = pid; }
    int32_t getAddressee() const { return mAddressee; }
    void setAddressee(int32_t pid) { mAddressee = pid; }

    // The consumer object in the receiving process, or none when the process's own handler takes it.
    // A consumer that no longer exists answers none.
    SigConsumer* getConsumer() const;
    void setConsumer(SigConsumer* consumer);
    // The consumer object in the sending process that takes the signal when it comes back.
    SigConsumer* getReplyConsumer() const;
    void setReplyConsumer(SigConsumer* consumer);
    // Exchanges consumer and reply consumer (for the answer to the sender).
    void swapConsumers();

    uint8_t getFlags() const { return mFlags; }
    void setFlags(uint8_t flags) { mFlags = flags; }
    bool isSentSynchronously() const { return (mFlags & FLAG_SYNCHRONOUS) != 0; }

    // The process that holds the signal now; -1 while it lies in a queue.
    int32_t getOwner() const { return mOwner; }
    // The object responsible for deleting this one (the signal itself while it stands alone).
    const SigBase* getHolder() const { return mHolder; }

private:
    SigBase* mHolder;
    int32_t mSender;
    int32_t mAddressee;
    uint32_t mReplyConsumer;  // handle of a SigConsumer, 0 for none
    uint32_t mConsumer;       // handle of a SigConsumer, 0 for none
    uint8_t mFlags;
    int32_t mSyncWaiter;
    int32_t mOwner;
};
