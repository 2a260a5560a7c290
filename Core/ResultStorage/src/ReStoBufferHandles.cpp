#include "ReStoBufferHandles.h"

ReStoBufferHandles& ReStoBufferHandles::Instance()
{
    static ReStoBufferHandles handles;
    return handles;
}

uint32_t ReStoBufferHandles::Register(uint8_t* buffer, uint32_t length)
{
    MutexLock<Mutex> guard(lock);
    do
        ++lastHandle;
    while (lastHandle == 0 || entries.count(lastHandle) != 0);
    entries[lastHandle] = Entry{buffer, length};
    return lastHandle;
}

bool ReStoBufferHandles::Find(uint32_t handle, uint8_t*& buffer, uint32_t& length) const
{
    MutexLock<Mutex> guard(lock);
    auto found = entries.find(handle);
    buffer = found != entries.end() ? found->second.buffer : nullptr;
    length = found != entries.end() ? found->second.length : 0;
    return found != entries.end();
}

uint8_t* ReStoBufferHandles::Release(uint32_t handle)
{
    MutexLock<Mutex> guard(lock);
    auto found = entries.find(handle);
    if (found == entries.end())
        return nullptr;
    uint8_t* buffer = found->second.buffer;
    entries.erase(found);
    return buffer;
}
