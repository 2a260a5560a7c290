#pragma once

#include "RunnableObject.h"

class QueuedDriverSignal;

// A process of a queued driver: it executes each QueuedDriverSignal it receives with the bios
// operation of the request's driver, stores the result in the request and answers it to its sender.
// Requests run one at a time, in arrival order. Any other signal is freed. Its handlers run on its own
// process's thread; other threads only make, start and end it.
class QueuedDriverProcess : public RunnableObject
{
public:
    QueuedDriverProcess();
    ~QueuedDriverProcess() override;

    void sigHandler(SigBase* signal) override;

    // The bios operation of the request, with its stored arguments; 0 for a request without driver or
    // with an operation code outside 0 to 11.
    static int32_t execute(QueuedDriverSignal& request);
};
