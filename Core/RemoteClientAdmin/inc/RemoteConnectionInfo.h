#pragma once

#include <cstdint>
#include <string>

class RemoteClientOpenSig;

// What a client keeps of one open connection: the service, the server's module id, its entry's index,
// the socket id and the administration that announced it.
struct RemoteConnectionInfo
{
    RemoteConnectionInfo() = default;
    // The values of the announcement, its sender as the administration.
    explicit RemoteConnectionInfo(const RemoteClientOpenSig& opened);

    // "<service>, <module>, Idx=<index>", then ", RS-Id=0x<rsid in hexadecimal>" when rsid is not 0.
    std::string text() const;

    std::string serviceName;
    std::string moduleId;
    int32_t index = 0;
    uint16_t rsid = 0;
    int32_t adminPid = -1;
};
