#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SigBase.h"

// The broker's list, for one user, of the services it registered for that the broker knows: for each,
// the modules that offer it (ids joined by ";"), the local provider (-1 for none) and whether the other
// modules were asked for it. Only the process that holds it touches it.
class ServiceInfoSig : public SigBase
{
    TYPED_OBJECT(ServiceInfoSig)

public:
    struct Entry
    {
        std::string serviceName;
        std::string modules;
        int32_t pid;
        uint8_t queried;
    };

    ServiceInfoSig();

    // The number of module ids of the first entry named exactly serviceName; 0 without one.
    size_t countModules(const std::string& serviceName) const;
    // The module id at index of that entry (empty names skipped); empty when there is none.
    std::string moduleId(const std::string& serviceName, size_t index) const;

    std::vector<Entry> services;

private:
    const Entry* find(const std::string& serviceName) const;
};
