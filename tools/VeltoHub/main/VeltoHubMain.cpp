// VeltoHub [/PIPE <name>]: the server of the bus pipe that simulators on one machine share.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <strings.h>
#include <unistd.h>

#include "VeltoHub.h"

namespace
{
// Null until Open has succeeded and again once Run has returned, so that a stop signal outside
// that span finds no hub to end.
VeltoHub* running = nullptr;

void OnStopSignal(int)
{
    if (running != nullptr)
        running->Stop();
}
} // namespace

int main(int argc, char** argv)
{
    std::string pipeName = "\\\\.\\pipe\\VirtualCanPipe";
    for (int i = 1; i < argc; ++i)
    {
        // A name must follow: with /PIPE as the last argument, i + 1 equals argc and the usage
        // text is printed.
        if (strcasecmp(argv[i], "/PIPE") == 0 && i + 1 < argc)
            pipeName = argv[++i];
        else
        {
            std::fprintf(stderr, "Usage: VeltoHub [/PIPE <name>]\n");
            return 2;
        }
    }
    VeltoHub hub(pipeName);
    std::string error;
    if (!hub.Open(error))
    {
        std::fprintf(stderr, "VeltoHub: %s\n", error.c_str());
        return 1;
    }
    // Set before the handlers are installed, so that the first signal they catch already finds the
    // hub.
    running = &hub;
    struct sigaction action;
    std::memset(&action, 0, sizeof(action));
    action.sa_handler = &OnStopSignal;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    std::printf("VeltoHub: listening on %s\n", hub.GetPath().c_str());
    std::fflush(stdout);
    hub.Run(STDIN_FILENO);
    running = nullptr;
    return 0;
}
