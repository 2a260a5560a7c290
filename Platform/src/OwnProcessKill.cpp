#include "OwnProcessKill.h"

#include <csignal>
#include <cstdlib>
#include <unistd.h>

void OwnProcessKill::Kill()
{
    kill(getpid(), SIGKILL);
    // Not reached: SIGKILL cannot be caught. Should the host refuse the signal, end without clean-up.
    std::_Exit(137);
}
