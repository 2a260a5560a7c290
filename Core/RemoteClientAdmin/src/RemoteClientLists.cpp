// The list lines and the dump of one client.
#include "RemoteClient.h"

#include "ListSignal.h"
#include "RemoteClientTrace.h"

#include <iomanip>
#include <sstream>

// With an index, module P5160K:DEAAB00001 at index 7 gives the line "P5160K:DEAAB00001,7".
void RemoteClient::appendServerLine(ListSignal& list, const RemoteServerEntry& entry, bool withIndex) const
{
    list.addLine(withIndex ? entry.moduleId + "," + std::to_string(entry.index) : entry.moduleId);
}

void RemoteClient::listConfiguredServers(ListSignal& list, bool withIndex) const
{
    if (autoMode || isAutoOff())
    {
        // Both words go to the trace, but a client that is switched off adds no line to the list.
        // AUTO is listed without an index even if withIndex is set.
        const char* shown = autoMode ? RemoteServerEntry::AUTO : RemoteServerEntry::AUTO_OFF;
        TRACE_STREAM(remoteClientScope, 1, "RemoteClient::listConfiguredServers(): " << serviceName << " " << shown);
        if (autoMode)
            list.addLine(RemoteServerEntry::AUTO);
        return;
    }
    for (const RemoteServerEntry& entry : configuredServers)
        appendServerLine(list, entry, withIndex);
}

void RemoteClient::listMissingServers(ListSignal& list, bool withIndex) const
{
    // In automatic mode configuredServers can hold an entry named AUTO that is not connected;
    // without this return it would be listed as a missing server.
    if (autoMode || isAutoOff())
        return;
    // A status beyond the named ones, such as the 4 of a teardown that is still pending, counts as
    // missing too.
    for (const RemoteServerEntry& entry : configuredServers)
        if (entry.status != RemoteServerEntry::CONNECTED)
            appendServerLine(list, entry, withIndex);
}

void RemoteClient::listPossibleServers(ListSignal& list) const
{
    for (const auto& [moduleId, position] : possibleServers)
        list.addLine(moduleId);
}

std::string RemoteClient::dumpText() const
{
    std::ostringstream out;
    // The base and the fill character stay set on the stream, but setw holds for one output, so it
    // is repeated before each number: rsid 0x8001 prints as 0x00008001.
    out << std::hex << std::setfill('0');
    out << "   Service:  " << serviceName << "\n";
    out << "   ClientId: 0x" << std::setw(8) << static_cast<uint32_t>(clientPid) << "\n";
    for (const RemoteServerEntry& entry : configuredServers)
    {
        out << "   Server:   " << entry.moduleId << "\n";
        out << "   Status:   " << RemoteServerEntry::statusName(entry.status) << "\n";
        out << "   RSId:     0x" << std::setw(8) << static_cast<uint32_t>(entry.rsid) << "\n";
    }
    return out.str();
}
