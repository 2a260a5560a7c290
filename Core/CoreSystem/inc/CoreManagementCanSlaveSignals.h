#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// The signals between the core management, the CAN-slave administration, the CAN-slave proxies and the
// version information of hosted slaves.

// Lets the process "CanSlaveAdmin" begin its work once the INIT phases are over. Not answered. Only the
// thread that holds it touches it: its maker until it is sent, then its receiver.
class CanSlaveAdminEnableSignal : public SigBase
{
    TYPED_OBJECT(CanSlaveAdminEnableSignal)
};

// Tells the process "CanSlaveAdmin" that the hosted core of a slave has gone. Not answered.
class CanSlaveHostRemovedSig : public SigBase
{
    TYPED_OBJECT(CanSlaveHostRemovedSig)

public:
    CanSlaveHostRemovedSig(const std::string& type, const std::string& serial);

    // The slave type (getType names the signal class).
    std::string getSlaveType() const { return type; }
    std::string getSerial() const { return serial; }

private:
    std::string type;
    std::string serial;
};

// Asks the core management whether it can host a slave of this type and revision; comes back with
// the hostable flag set. Only the thread that holds it touches it: its maker until it is sent, then its
// receiver.
class CanSlaveHostingQuerySignal : public SigBase
{
    TYPED_OBJECT(CanSlaveHostingQuerySignal)

public:
    CanSlaveHostingQuerySignal(int32_t slaveId, const std::string& type, const std::string& revision);

    int32_t getSlaveId() const { return slaveId; }
    // The slave type (getType names the signal class).
    std::string getSlaveType() const { return type; }
    std::string getRevision() const { return revision; }
    bool isHostable() const { return hostable; }
    void setHostable(bool flag) { hostable = flag; }

private:
    int32_t slaveId;
    std::string type;
    std::string revision;
    bool hostable = false;
};

// Asks the process "CanSlaveAdmin" for the firmware revision and options of a hosted slave; comes back
// with both filled in. Only the thread that holds it touches it: its maker until it is sent, then its
// receiver.
class CanSlaveInterfaceRevisionQuerySig : public SigBase
{
    TYPED_OBJECT(CanSlaveInterfaceRevisionQuerySig)

public:
    CanSlaveInterfaceRevisionQuerySig(const std::string& type, const std::string& serial);

    // The slave type (getType names the signal class).
    std::string getSlaveType() const { return type; }
    std::string getSerial() const { return serial; }
    std::string getFwRevision() const { return fwRevision; }
    void setFwRevision(const std::string& text) { fwRevision = text; }
    std::string getOptions() const { return options; }
    void setOptions(const std::string& text) { options = text; }

private:
    std::string type;
    std::string serial;
    std::string fwRevision;
    std::string options;
};
