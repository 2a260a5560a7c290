#pragma once

#include <cstdint>
#include <deque>

class SigBase;

// The senders of commands a process has passed on (to the event controller), in the order they came:
// the answer that comes back goes to the first of them. Used on its owner's thread.
class TokenSenderQueue
{
public:
    // Passes signal on to destination and remembers its sender.
    void forward(SigBase* signal, int32_t destination);
    // Sends the returned signal to the first waiting sender; without one the signal is deleted and the
    // answer is false (the caller says so in its trace).
    bool returnToSender(SigBase* signal);

private:
    std::deque<int32_t> senders;
};
