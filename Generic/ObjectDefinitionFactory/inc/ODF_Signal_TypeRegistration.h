#pragma once

#include "SigBase.h"

class ODF_TypeDescriptor;

// The registration of an object type with the factory process, before the definition phase closes.
// The descriptor is a static record that the signal only names. Like every signal it is used by the
// thread that holds it.
class ODF_Signal_TypeRegistration : public SigBase
{
    TYPED_OBJECT(ODF_Signal_TypeRegistration)

public:
    explicit ODF_Signal_TypeRegistration(const ODF_TypeDescriptor* descriptor);
    ~ODF_Signal_TypeRegistration() override;

    const ODF_TypeDescriptor* getDescriptor() const { return descriptor; }

private:
    const ODF_TypeDescriptor* descriptor;
};
