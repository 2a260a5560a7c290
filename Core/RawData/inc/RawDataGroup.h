#pragma once

#include <memory>

class RawDataManagerProcess;
class RawDataStorageProcess;
class RawDataTimerProcess;

// The raw-data processes of a block, created and started together by the core main and ended with the
// group: the storage process, the manager and the timer, made and started in this order. Ending the
// group terminates the timer (it waits until its tick loop has left), ends the manager and then the
// storage process, and deletes the timer, the manager and the storage process. Every end is the OS
// model's cooperative one, so it never hangs on a waiting process.
//
// Made and deleted by the core main's thread.
class RawDataGroup
{
public:
    RawDataGroup();
    ~RawDataGroup();
    RawDataGroup(const RawDataGroup&) = delete;
    RawDataGroup& operator=(const RawDataGroup&) = delete;

private:
    std::unique_ptr<RawDataStorageProcess> storage;
    std::unique_ptr<RawDataManagerProcess> manager;
    std::unique_ptr<RawDataTimerProcess> timer;
};
