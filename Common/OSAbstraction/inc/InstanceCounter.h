#pragma once

#include "TraceOS.h"

// An empty member that counts the objects of the class Class in the instance statistics of TraceOS:
// its constructor counts a creation, its destructor a deletion. Copies count as new objects.
template <class Class>
class InstanceCounter {
public:
    InstanceCounter() { TraceOS::CountSignalCreated(Class::classType()); }
    InstanceCounter(const InstanceCounter&) : InstanceCounter() {}
    InstanceCounter& operator=(const InstanceCounter&) { return *this; }
    ~InstanceCounter() { TraceOS::CountSignalDeleted(Class::classType()); }
};
