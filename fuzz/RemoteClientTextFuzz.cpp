// Reads arbitrary bytes as a remote client's stored text in NV-RAM ("<server>:<index>;" per entry), as
// the client replays it into command lines at start: nothing may crash or read outside the text, and
// every line it gives is a setup or teardown line of the service.
#include "RemoteClient.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stored text is at most the five places of 21 bytes, up to its first zero byte.
    if (size > RemoteClient::MAX_SERVERS * RemoteClient::NV_BYTES_PER_SERVER)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string stored = text.substr(0, text.find('\0'));
    for (const bool autoConnect : {false, true})
    {
        const std::vector<std::string> lines = RemoteClient::replayLines("Svc", stored, autoConnect);
        for (const std::string& line : lines)
            if (line.rfind("REMOTECLIENT:SETUP \"Svc\", \"", 0) != 0 && line != "REMOTECLIENT:TEARDOWN \"Svc\"")
                std::abort();
        if (stored.empty() && lines.size() != (autoConnect ? 1u : 0u))
            std::abort();
    }
    return 0;
}
