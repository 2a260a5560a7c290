#pragma once

// The interface of the firmware's lock objects. Any thread may lock and unlock such an object.
class CASyncObject
{
public:
    virtual void Lock() = 0;
    virtual void Unlock() = 0;
    virtual ~CASyncObject() = default;
};
