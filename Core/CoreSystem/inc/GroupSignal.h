#pragma once

#include <cstdint>

#include "SigBase.h"

// The common part of the abort and broadcast signals, which the Broadcast process sends to the members
// of a group. A member ends its handling of such a signal with Finalize(): the signal knows whether it
// is to be deleted or to go back to the Broadcast process, which counts the answers. While a signal is
// in use (sent with its own Send, and the family's checks apply) it must not be sent on, returned or
// deleted by hand; each of these misuses panics with the family's text. Only the thread that holds it
// touches it: the Broadcast process until it is sent, then the member.
class GroupSignal : public SigBase
{
public:
    // The panic texts of one family.
    struct Refusals
    {
        const char* send;
        const char* reply;
        const char* remove;
    };

    // Refused while in use; otherwise sentBy becomes the calling process and the signal is delivered.
    void Send(int32_t pid) override;
    // Refused while in use; otherwise the signal goes back to its sender.
    void ReturnToSender() override;
    // The end of a member's handling: sentBy 0, then the signal is deleted.
    virtual void Finalize();

    int32_t getSentBy() const { return sentBy; }
    uint32_t getReason() const { return reason; }
    void setReason(uint32_t value) { reason = value; }
    int32_t getRequester() const { return requester; }
    void setRequester(int32_t pid) { requester = pid; }

protected:
    explicit GroupSignal(const Refusals& refusals);

    // Whether the ownership rules forbid sending, returning and deleting by hand: sentBy is set.
    virtual bool isInUse() const;
    // For the family's destructor: panics when the signal is in use and the calling process did not send it.
    void checkDelete() const;
    // The Finalize() of the end signals: a signal that went out through its own Send returns to its
    // sender with sentBy 0; any other one is deleted.
    void finalizeToSender();

    // Read and written by the stream of the abort family.
    int32_t sentBy;
    uint32_t reason;

private:
    int32_t requester;
    const Refusals& refusals;
};
