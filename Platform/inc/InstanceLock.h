#pragma once

#include <string>

// One running instance per program path: an exclusive, non-blocking lock on a lock file in the runtime
// folder. The lock is held while the object lives and goes with the process, however it ends. Made and
// dropped on one thread.
class InstanceLock
{
public:
    enum Result
    {
        ACQUIRED,        // this instance holds the lock
        ALREADY_EXISTS,  // another process holds it
        FAILED,          // the lock file could not be opened (the reason is in Error())
    };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The name of the lock of a program path: its first character in upper case and every "/" replaced
    // by the letter "s".
    static std::string NameOf(const std::string& programPath);
    // The folder of lock files and pipes: $XDG_RUNTIME_DIR, else "/tmp".
    static std::string RuntimeFolder();

    // Takes the lock named name in the runtime folder (at most once per object).
    Result Acquire(const std::string& name);
    // The lock file's path of the last Acquire.
    const std::string& Path() const { return path; }
    // The host's text for a FAILED Acquire.
    const std::string& Error() const { return error; }

private:
    int descriptor = -1;
    std::string path;
    std::string error;
};
