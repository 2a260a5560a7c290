/*
 * Sends commands to a slave and holds back queued requests so that one at a time awaits its
 * answer. The head stays in the queue until answered removes it, which is how request knows that
 * the line is busy.
 */
#include "SlaveRequestQueue.h"

#include "CanSlaveAppSig.h"
#include "OSUtilSignal.h"

void SlaveRequestQueue::sendDirect(uint8_t command, std::initializer_list<uint8_t> data) const
{
    auto* bytes = new uint8_t[data.size()];
    uint8_t length = 0;
    for (uint8_t each : data)
        bytes[length++] = each;
    OSUtil::Send(new CanSlaveAppDataSig(group, command, bytes, length), proxyPid);
}

void SlaveRequestQueue::request(uint8_t command, uint8_t pin, uint8_t argument)
{
    const bool idle = queue.empty();
    queue.push_back(Request{command, pin, argument});
    if (idle)
        sendHead();
}

bool SlaveRequestQueue::answered()
{
    // An answer that no request waits for is reported as false.
    if (queue.empty())
        return false;
    queue.pop_front();
    sendHead();
    return true;
}

void SlaveRequestQueue::sendHead()
{
    while (!queue.empty())
    {
        const Request head = queue.front();
        sendDirect(head.command, {head.pin, head.argument});
        // Requests without an answer are sent and dropped in one go, up to the first that has to
        // wait.
        if (head.answered())
            return;
        queue.pop_front();
    }
}
