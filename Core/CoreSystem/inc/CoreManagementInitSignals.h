#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "SigBase.h"

// The phase signals between the core management and the core managers. The core management sends one
// phase at a time to one core manager and waits for it to come back. The directory carries the names
// and pids of the static core's processes to the dynamic cores, which find them by name.
//
// They travel between processes of one program as objects: their stream is the signal header alone. Only
// the thread that holds it touches it: the core management until it is sent, then the core manager.
class CoreManagementInitBaseSignal : public SigBase
{
    TYPED_OBJECT(CoreManagementInitBaseSignal)

public:
    // Process name to pid, ordered by name (the same form as the name directory of an init signal).
    using Directory = std::map<std::string, int32_t>;

    CoreManagementInitBaseSignal() = default;

    uint32_t getPhase() const { return phase; }
    void setPhase(uint32_t newPhase) { phase = newPhase; }
    const Directory& getDirectory() const { return directory; }

    // Erases the entry of name, if there is one.
    void removeName(const std::string& name);
    // Inserts every entry of an init signal's name directory; names already present keep their pid.
    void addAll(const Directory& names);

private:
    uint32_t phase = 0;
    Directory directory;
};

// An INIT phase for a core manager. Only the thread that holds it touches it: its maker until it is
// sent, then its receiver.
class CoreManagementInitSignal : public CoreManagementInitBaseSignal
{
    TYPED_OBJECT(CoreManagementInitSignal)
};

// A DEINIT phase for a core manager.
class CoreManagementDeInitSignal : public CoreManagementInitBaseSignal
{
    TYPED_OBJECT(CoreManagementDeInitSignal)
};
