#include "ODF_Signal_TypeRegistration.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_Signal_TypeRegistration, SigBase, SignalType::KIND_SIGNAL, "ODF_Signal_TypeRegistration")

ODF_Signal_TypeRegistration::ODF_Signal_TypeRegistration(const ODF_TypeDescriptor* descriptor) : descriptor(descriptor)
{
}

ODF_Signal_TypeRegistration::~ODF_Signal_TypeRegistration() = default;
