#pragma once

#include "VersionInfoImplementationSlaveSimple.h"

// The version information of a hosted core of a device whose kind is not known: revision "unknown",
// build number "0000", build texts "unknown", no type, serial number, manufacturing date or target.
// Values set later are kept in memory like a simple slave's.
class VersionInfoImplementationUnknown : public VersionInfoImplementationSlaveSimple
{
public:
    VersionInfoImplementationUnknown();
};
