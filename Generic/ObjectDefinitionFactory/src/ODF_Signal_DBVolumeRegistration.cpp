#include "ODF_Signal_DBVolumeRegistration.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_Signal_DBVolumeRegistration, SigBase, SignalType::KIND_SIGNAL,
                    "ODF_Signal_DBVolumeRegistration")

ODF_Signal_DBVolumeRegistration::ODF_Signal_DBVolumeRegistration(const ODF_DBVolumeDescriptor& descriptor)
    : descriptor(descriptor)
{
}

ODF_Signal_DBVolumeRegistration::~ODF_Signal_DBVolumeRegistration() = default;
