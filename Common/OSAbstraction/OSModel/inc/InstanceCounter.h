#pragma once

#include "SignalObserver.h"

// An empty member that counts the objects of the class Class in the instance statistics (SignalObserver):
// its constructor counts a creation, its destructor a deletion. Copies count as new objects. Any thread
// may make and destroy the object it is part of.
template <class Class>
class InstanceCounter {
public:
    InstanceCounter() { SignalObserver::ObjectCreated(Class::classType()); }
    InstanceCounter(const InstanceCounter&) : InstanceCounter() {}
    InstanceCounter& operator=(const InstanceCounter&) { return *this; }
    ~InstanceCounter() { SignalObserver::ObjectDeleted(Class::classType()); }
};
