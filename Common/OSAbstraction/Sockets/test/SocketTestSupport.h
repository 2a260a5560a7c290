#pragma once

#include "CmdLineParams.h"
#include "LoopbackClient.h"
#include "SocketLayer.h"

#include <cstring>

// Helpers of the tests of the socket layer and the telnet server.

// The address whose bytes in memory are b0, b1, b2 and b3.
inline IpAddress AddressOfBytes(unsigned char b0, unsigned char b1, unsigned char b2, unsigned char b3)
{
    IpAddress address = 0;
    const unsigned char bytes[4] = {b0, b1, b2, b3};
    std::memcpy(&address, bytes, sizeof address);
    return address;
}

// The stored command line for one test, emptied again at the end.
class StoredSocketCommandLine
{
public:
    explicit StoredSocketCommandLine(const char* text) { SetCmdLineParams(text); }
    ~StoredSocketCommandLine() { SetCmdLineParams(""); }
    StoredSocketCommandLine(const StoredSocketCommandLine&) = delete;
    StoredSocketCommandLine& operator=(const StoredSocketCommandLine&) = delete;
};
