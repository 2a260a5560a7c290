#include "CoreManagementCanSlaveSignals.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CanSlaveAdminEnableSignal, SigBase, SignalType::KIND_SIGNAL, "CanSlaveAdminEnableSignal")
TYPED_OBJECT_DEFINE(CanSlaveHostRemovedSig, SigBase, SignalType::KIND_SIGNAL, "CanSlaveHostRemovedSig")
TYPED_OBJECT_DEFINE(CanSlaveHostingQuerySignal, SigBase, SignalType::KIND_SIGNAL, "CanSlaveHostingQuerySignal")
TYPED_OBJECT_DEFINE(CanSlaveInterfaceRevisionQuerySig, SigBase, SignalType::KIND_SIGNAL,
                    "CanSlaveInterfaceRevisionQuerySig")

CanSlaveHostRemovedSig::CanSlaveHostRemovedSig(const std::string& type, const std::string& serial)
    : type(type), serial(serial)
{
}

CanSlaveHostingQuerySignal::CanSlaveHostingQuerySignal(int32_t slaveId, const std::string& type,
                                                       const std::string& revision)
    : slaveId(slaveId), type(type), revision(revision)
{
}

CanSlaveInterfaceRevisionQuerySig::CanSlaveInterfaceRevisionQuerySig(const std::string& type, const std::string& serial)
    : type(type), serial(serial)
{
}
