#include "CoreManagementControlSignals.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TerminateCoreManagementSignal, SigBase, SignalType::KIND_SIGNAL, "TerminateCoreManagementSignal")
TYPED_OBJECT_DEFINE(AddRemoveCoreSignal, SigBase, SignalType::KIND_SIGNAL, "AddRemoveCoreSignal")

AddRemoveCoreSignal::AddRemoveCoreSignal(bool add, const std::string& type, const std::string& serial)
    : add(add), type(type), serial(serial)
{
}
