// The configured servers of a client in the core's non-volatile memory: the text "<server>:<index>;"
// per entry, and its replay as command lines at the start.
#include "RemoteClient.h"

#include "InstructionSignal.h"
#include "NVRAMHandler.h"
#include "OSUtilSignal.h"
#include "RemoteClientTrace.h"
#include "StringTokenizer.h"

#include <array>
#include <string>
#include <vector>

namespace
{
// The largest block and the NUL byte after it.
constexpr size_t BUFFER_SIZE = RemoteClient::MAX_SERVERS * RemoteClient::NV_BYTES_PER_SERVER + 1;
using Buffer = std::array<char, BUFFER_SIZE>;
}  // namespace

void RemoteClient::initNVRamInfo(int32_t storageClass)
{
    TRACE_STREAM(remoteClientScope, 1, "RemoteClient::initNVRamInfo( " << serviceName << " )");
    if (!useNVRam)
        return;
    // A core without a handler has been reported by the look-up; nothing is kept then.
    NVRAMHandler* handler = NVRAMHandler::instanceForCore();
    if (handler == nullptr)
    {
        // The later read and write use the handler without testing it, so this flag has to keep
        // them away from a null pointer.
        useNVRam = false;
        return;
    }
    // A block of zeros reads as empty text, which replayLines takes as nothing stored.
    const Buffer zeros{};
    nvramHandle = handler->allocate(serviceName, maxServers * NV_BYTES_PER_SERVER, zeros.data(), storageClass);
}

// Joins the entries as far as the block has room: P5160K:DEAAB00001 with index 7 takes the 20
// characters "P5160K:DEAAB00001:7;". An entry that does not fit is left out whole, never cut, and
// a shorter one after it may still get in.
std::string RemoteClient::storedText() const
{
    const size_t room = maxServers * NV_BYTES_PER_SERVER;
    std::string text;
    for (const RemoteServerEntry& entry : configuredServers)
    {
        const std::string piece = entry.moduleId + ":" + std::to_string(entry.index) + ";";
        if (text.size() + piece.size() <= room)
            text += piece;
        else
            TRACE_STREAM(remoteClientScope, 1,
                         "RemoteClient::refreshMyServersListInNVRam(): " << serviceName << " no room for " << piece);
    }
    return text;
}

void RemoteClient::refreshMyServersListInNVRam()
{
    // In automatic mode and while closing, the block keeps what was last written, so changes to
    // the entries at that time do not reach the memory.
    if (!useNVRam || autoMode || closing)
        return;
    // The zeros end the text, since copy adds no NUL, and they overwrite the rest of a longer
    // earlier text because the whole block is written. The text fits as long as maxServers does
    // not exceed MAX_SERVERS.
    Buffer buffer{};
    const std::string text = storedText();
    text.copy(buffer.data(), text.size());
    TRACE_STREAM(remoteClientScope, 1,
                 "RemoteClient::refreshMyServersListInNVRam(): " << serviceName << " " << text);
    (void)NVRAMHandler::instanceForCore()->write(nvramHandle, buffer.data(), maxServers * NV_BYTES_PER_SERVER);
}

void RemoteClient::retrieveInfoFromNVRam(int32_t parserPid)
{
    TRACE_STREAM(remoteClientScope, 1, "RemoteClient::initNVRamInfo( " << serviceName << " )");
    // Stays zero if no memory is used, so such a client starts as if nothing were stored. The
    // extra byte ends the text even when the block is full.
    Buffer buffer{};
    if (useNVRam)
        (void)NVRAMHandler::instanceForCore()->read(nvramHandle, buffer.data(), maxServers * NV_BYTES_PER_SERVER);
    for (const std::string& line : replayLines(serviceName, std::string(buffer.data()), autoConnectAllowed))
        sendLine(parserPid, line);
}

// Turns the stored text into commands: "P5160K:DEAAB00001:7;" becomes a SETUP line with server
// "P5160K:DEAAB00001" and index 7. Without stored text, a client that allows it is set up as AUTO.
// The text must consist of whole entries, because the token positions are not compared with the
// count.
std::vector<std::string> RemoteClient::replayLines(const std::string& serviceName, const std::string& text,
                                                   bool autoConnect)
{
    std::vector<std::string> lines;
    if (text.empty())
    {
        if (autoConnect)
            lines.push_back("REMOTECLIENT:SETUP \"" + serviceName + "\", \"AUTO\"");
        return lines;
    }
    const StringTokenizer tokens(text, ":;");
    for (unsigned u = 0; u < tokens.Count();)
    {
        std::string server = tokens.At(u);
        // A module id contains a colon itself and arrives as two tokens that are joined again,
        // while the two mode words are one token. An entry therefore takes three tokens or two,
        // the index included.
        if (server == RemoteServerEntry::AUTO || server == RemoteServerEntry::AUTO_OFF)
            ++u;
        else
        {
            server += std::string(":") + tokens.At(u + 1);
            u += 2;
        }
        // Read for a switched-off entry as well, although TEARDOWN does not use it, so that u
        // stands on the next entry.
        const std::string index = tokens.At(u++);
        if (server == RemoteServerEntry::AUTO_OFF)
            lines.push_back("REMOTECLIENT:TEARDOWN \"" + serviceName + "\"");
        else
            lines.push_back("REMOTECLIENT:SETUP \"" + serviceName + "\", \"" + server + "\", " + index);
    }
    return lines;
}

void RemoteClient::sendLine(int32_t parserPid, const std::string& line) const
{
    InstructionSignal::sendUnanswered(parserPid, line);
}
