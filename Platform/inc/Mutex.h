#pragma once

#include "ThreadSafety.h"

#include <mutex>
#include <shared_mutex>

// Thin wrappers of the standard mutexes that carry the thread-safety attributes, so that clang checks
// that data marked GUARDED_BY is only touched under its lock. Any thread may use them; each behaves
// exactly as the standard mutex it wraps. A mutex is taken through MutexLock (or SharedLock); a
// RecursiveMutex may be taken again by its holder, which the analysis does not model: take it again only
// in another function.
template <typename Native>
class CAPABILITY("mutex") BasicMutex
{
public:
    BasicMutex() = default;
    BasicMutex(const BasicMutex&) = delete;
    BasicMutex& operator=(const BasicMutex&) = delete;

private:
    template <typename>
    friend class MutexLock;

    Native native;
};

using Mutex = BasicMutex<std::mutex>;
using RecursiveMutex = BasicMutex<std::recursive_mutex>;

// A reader-writer lock: one writer (MutexLock) or any number of readers (SharedLock). A caller that
// must not wait tries it first and hands the lock it got to a MutexLock or SharedLock with
// std::adopt_lock. Any thread may use it.
class CAPABILITY("mutex") SharedMutex
{
public:
    SharedMutex() = default;
    SharedMutex(const SharedMutex&) = delete;
    SharedMutex& operator=(const SharedMutex&) = delete;

    bool TryLock() TRY_ACQUIRE(true) { return native.try_lock(); }
    bool TryLockShared() TRY_ACQUIRE_SHARED(true) { return native.try_lock_shared(); }

private:
    template <typename>
    friend class MutexLock;
    friend class SharedLock;

    std::shared_mutex native;
};

// Holds a mutex (a SharedMutex alone) for the lifetime of the object; with std::adopt_lock it takes over
// a lock the caller already holds. ForWait hands the held lock to a standard condition variable, which
// lets go of it while it waits and takes it again before it returns. Used only on the thread that made
// it.
template <typename LockType>
class SCOPED_CAPABILITY MutexLock
{
public:
    explicit MutexLock(LockType& mutex) ACQUIRE(mutex) : held(mutex.native) {}
    MutexLock(LockType& mutex, std::adopt_lock_t) REQUIRES(mutex) : held(mutex.native, std::adopt_lock) {}
    ~MutexLock() RELEASE() {}
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    auto& ForWait() { return held; }

private:
    std::unique_lock<decltype(LockType::native)> held;
};

// Holds a SharedMutex shared (as a reader) for the lifetime of the object; with std::adopt_lock it takes
// over a shared lock the caller already holds. Used only on the thread that made it.
class SCOPED_CAPABILITY SharedLock
{
public:
    explicit SharedLock(SharedMutex& mutex) ACQUIRE_SHARED(mutex) : held(mutex.native) {}
    SharedLock(SharedMutex& mutex, std::adopt_lock_t) REQUIRES_SHARED(mutex) : held(mutex.native, std::adopt_lock) {}
    ~SharedLock() RELEASE() {}
    SharedLock(const SharedLock&) = delete;
    SharedLock& operator=(const SharedLock&) = delete;

private:
    std::shared_lock<std::shared_mutex> held;
};
