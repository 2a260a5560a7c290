#pragma once

#include <string>

#include "SigBase.h"

// Requests to the process "CoreManagement" that change the set of running cores. Neither is answered:
// the receiver deletes them.

// Ends the core management: its process runs the DEINIT phases of every core. Only the thread that holds
// it touches it: its maker until it is sent, then its receiver.
class TerminateCoreManagementSignal : public SigBase
{
    TYPED_OBJECT(TerminateCoreManagementSignal)
};

// Starts (add) or stops a hosted slave core of the given type and serial number.
class AddRemoveCoreSignal : public SigBase
{
    TYPED_OBJECT(AddRemoveCoreSignal)

public:
    AddRemoveCoreSignal(bool add, const std::string& type, const std::string& serial);

    bool isAdd() const { return add; }
    // The slave type (getType names the signal class).
    std::string getSlaveType() const { return type; }
    std::string getSerial() const { return serial; }

private:
    bool add;
    std::string type;
    std::string serial;
};
