#include "StopSignals.h"

#include <csignal>
#include <thread>

namespace
{
sigset_t stopSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&set, signal);
    return set;
}
}  // namespace

void StopSignals::Install(Handler handler)
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    std::signal(SIGPIPE, SIG_IGN);
    const sigset_t set = stopSignalSet();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Detached: it waits for signals until the process ends.
    std::thread(
        [set, handler = std::move(handler)]
        {
            for (;;)
            {
                const int signal = sigwaitinfo(&set, nullptr);
                if (signal > 0)
                    handler(signal);
            }
        })
        .detach();
}
