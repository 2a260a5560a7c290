#pragma once

#include <cstdint>

#include "OSUtilProcessInfo.h"

// Makes the calling thread act as another process for its lifetime, so that a handler of that process
// that runs on the caller's thread sends and checks as that process; the caller is itself again at the end.
class ActingAsProcess
{
public:
    explicit ActingAsProcess(int32_t pid) : caller(OSUtil::SwitchCurrentProcess(pid)) {}
    ~ActingAsProcess() { OSUtil::SwitchCurrentProcess(caller); }
    ActingAsProcess(const ActingAsProcess&) = delete;
    ActingAsProcess& operator=(const ActingAsProcess&) = delete;

    // The pid the thread acted as before.
    const int32_t caller;
};
