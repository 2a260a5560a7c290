#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "SigBase.h"

// Registers the process pid (-1 meaning the sender) as a user of services with the broker of the own
// module: each entry names a service, whether its changes are watched and whether it is a broadcast
// service the user listens to. Only the process that holds it touches it.
class RegUserSig : public SigBase
{
    TYPED_OBJECT(RegUserSig)

public:
    struct Entry
    {
        std::string serviceName;
        uint8_t watched;
        uint8_t broadcast;
    };

    explicit RegUserSig(int32_t pid = -1);

    void addService(const std::string& serviceName, bool watched = false, bool broadcast = false);
    // pid, or the sender when pid is -1.
    int32_t userPid() const { return pid == -1 ? getSender() : pid; }

    std::vector<Entry> services;
    int32_t pid;
};
