#pragma once

#include "BiosRegisterDriver.h"

// The register driver of the module base ("MGT_MBAR"), one for the program. The dynamic core manager
// creates it when the core starts and initialises it. Its operations run on the calling thread and take
// no lock: the processes of its core make the calls one at a time.
class MBARDriver : public BiosRegisterDriver
{
public:
    // Panics "MBARDriver: 2nd instance" when one exists already; that second object is not the instance.
    MBARDriver();
    ~MBARDriver() override;

    // The instance; panics "MBARDriver: not yet created" (and answers null) when there is none.
    static MBARDriver* Instance();
};
