#pragma once

#include <cstdint>
#include <string>

// One configured server of a remote-service client: a module id in upper case, or "AUTO" or
// "AUTO_OFF"; the index given with its setup (or the automatic one); the connection's socket id (0
// while not connected) and the connection state.
struct RemoteServerEntry
{
    enum Status : int32_t
    {
        // The "AUTO" and "AUTO_OFF" entries, which are never connected.
        NOT_CONNECTED = 0,
        // Configured, waiting until the module offers the service.
        CONNECT_REQUESTED = 1,
        // Connection requested from the broker, answer outstanding.
        CONNECT_SIG_SENT = 2,
        CONNECTED = 3,
        // A disconnect was asked for while the broker's answer was outstanding.
        PENDING_DISCONNECT = 4
    };

    static constexpr const char* AUTO = "AUTO";
    static constexpr const char* AUTO_OFF = "AUTO_OFF";

    // The name of a status for the dump; the unnamed pending disconnect prints as its number.
    static std::string statusName(int32_t status);

    std::string moduleId;
    int32_t index = 0;
    uint16_t rsid = 0;
    int32_t status = NOT_CONNECTED;
};
