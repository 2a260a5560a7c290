#pragma once

#include <functional>

// The stop requests of the host (SIGINT, SIGTERM and SIGHUP) and the broken-pipe signal. Install blocks
// the three stop signals in the calling thread, so that every thread started after it inherits the
// block, and takes them on a thread of its own with sigwaitinfo: the handler runs there, in ordinary
// thread context, once per signal received, never inside a signal handler. SIGPIPE is ignored: output to
// a closed stream or socket fails with an error instead of ending the program. Child programs started
// through SystemCommand get the default mask and dispositions back.
class StopSignals
{
public:
    using Handler = std::function<void(int signal)>;

    // Call once, from the main thread, before other threads are started; later calls do nothing.
    static void Install(Handler handler);
};
