#pragma once

#include "CAMutex.h"
#include "CARegistry.h"

// Holds the registry lock for the lifetime of the guard.
class RegistryLockGuard
{
public:
    RegistryLockGuard() : lock(CARegistry::Lock()) { lock.Lock(); }
    ~RegistryLockGuard() { lock.Unlock(); }
    RegistryLockGuard(const RegistryLockGuard&) = delete;
    RegistryLockGuard& operator=(const RegistryLockGuard&) = delete;

private:
    CAMutex& lock;
};
