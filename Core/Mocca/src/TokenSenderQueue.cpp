/*
 * Passes signals on and later sends the answers to the remembered senders, oldest first.
 */
#include "TokenSenderQueue.h"

#include "SigBase.h"

void TokenSenderQueue::forward(SigBase* signal, int32_t destination)
{
    senders.push_back(signal->getSender());
    signal->Send(destination);
}

// Relies on answers coming in forwarding order; without a remembered sender the signal is freed.
bool TokenSenderQueue::returnToSender(SigBase* signal)
{
    if (senders.empty())
    {
        signal->free();
        return false;
    }
    const int32_t sender = senders.front();
    senders.pop_front();
    signal->Send(sender);
    return true;
}
