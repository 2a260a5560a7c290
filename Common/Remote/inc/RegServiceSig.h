#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Registers the service serviceName (at most MAX_NAME characters) provided by the process pid, -1
// meaning the sender, with the broker of the own module. Only the process that holds it touches it.
class RegServiceSig : public SigBase
{
    TYPED_OBJECT(RegServiceSig)

public:
    static constexpr size_t MAX_NAME = 15;

    // A longer name is a programming error and ends in a panic.
    explicit RegServiceSig(const std::string& serviceName, int32_t pid = -1);

    // pid, or the sender when pid is -1.
    int32_t providerPid() const { return pid == -1 ? getSender() : pid; }

    std::string serviceName;
    int32_t pid;
};
