#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Announces that the services of module moduleId may have changed: sent by a provider to the broker
// (moduleId unused), and by the broker to every user. Only the process that holds it touches it.
class ServiceAvailableSig : public SigBase
{
    TYPED_OBJECT(ServiceAvailableSig)

public:
    ServiceAvailableSig();

    std::string moduleId;
};
