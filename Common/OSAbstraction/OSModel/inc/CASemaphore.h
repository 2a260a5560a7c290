#pragma once

#include "CASyncObject.h"

class OSSemaphore;

// A counting semaphore as a lock object: Lock takes one count, Unlock gives one back. Any thread may
// lock and unlock it.
class CASemaphore : public CASyncObject
{
public:
    explicit CASemaphore(int initialCount);
    ~CASemaphore() override;
    CASemaphore(const CASemaphore&) = delete;
    CASemaphore& operator=(const CASemaphore&) = delete;

    void Lock() override;
    void Unlock() override;

private:
    OSSemaphore* semaphore;
};
