#include "ProgramExit.h"

#include <cstdio>
#include <cstdlib>

void ProgramExit::Exit(unsigned int status)
{
    std::fflush(nullptr);
    std::_Exit(static_cast<int>(status));
}
