#pragma once

#include "ODF_DBVolumeDescriptor.h"
#include "SigBase.h"

// The registration of a further database volume with the factory process, before the definition phase
// closes. Like every signal it is used by the thread that holds it.
class ODF_Signal_DBVolumeRegistration : public SigBase
{
    TYPED_OBJECT(ODF_Signal_DBVolumeRegistration)

public:
    explicit ODF_Signal_DBVolumeRegistration(const ODF_DBVolumeDescriptor& descriptor);
    ~ODF_Signal_DBVolumeRegistration() override;

    const ODF_DBVolumeDescriptor& getDescriptor() const { return descriptor; }

private:
    ODF_DBVolumeDescriptor descriptor;
};
