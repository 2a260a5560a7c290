#pragma once

#include "RunnableObject.h"

// The registry process, the only writer of registry files. It keeps its files at the top of the
// drives (its block's directory is cleared when it starts), publishes its pid as the registry
// process id while it runs, and hands every signal that names a consumer (the update signals name
// the registry) to that consumer. Its handlers run on its own process's thread; other threads only make,
// start and end it.
class RegProcess : public RunnableObject
{
public:
    void onThreadStart() override;
    void onThreadEnd() override;
    // The consumer's first operation with the signal, then the signal is freed (a tick signal is left
    // to its handler, one sent synchronously goes back to its sender); a signal without consumer goes
    // to the handler and is freed.
    int route(SigBase* signal) override;
    // Does nothing.
    void sigHandler(SigBase* signal) override;
};
