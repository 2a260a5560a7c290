#include "CoreManagementInitSignals.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(CoreManagementInitBaseSignal, SigBase, SignalType::KIND_SIGNAL, "CoreManagementInitBaseSignal")
TYPED_OBJECT_DEFINE(CoreManagementInitSignal, CoreManagementInitBaseSignal, SignalType::KIND_SIGNAL,
                    "CoreManagementInitSignal")
TYPED_OBJECT_DEFINE(CoreManagementDeInitSignal, CoreManagementInitBaseSignal, SignalType::KIND_SIGNAL,
                    "CoreManagementDeInitSignal")

void CoreManagementInitBaseSignal::removeName(const std::string& name)
{
    directory.erase(name);
}

void CoreManagementInitBaseSignal::addAll(const Directory& names)
{
    directory.insert(names.begin(), names.end());
}
