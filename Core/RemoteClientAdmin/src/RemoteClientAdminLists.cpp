// The "RCA_" lists of the administration: the services, the clients that are not ready, and per client
// its offered, configured and missing servers, each answer ending with an empty line.
#include "RemoteClientAdminProcess.h"

#include "ListSignal.h"
#include "RemoteClient.h"
#include "RemoteClientTrace.h"

#include <string>

namespace
{
const char* const REMOTE_SERVICES = "RCA_REMOTE_SERVICES";
const char* const NOT_READY = "RCA_NOTREADY";
const char* const FAMILIES[] = {"RCA_POSSIBLE_SERVERS", "RCA_CONFIGURED_SERVERS", "RCA_CONFIGURED_SERVERS_IDX",
                                "RCA_MISSING_SERVERS", "RCA_MISSING_SERVERS_IDX"};

bool endsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}
}  // namespace

void RemoteClientAdminProcess::handleList(ListSignal* list)
{
    if (!closing)
    {
        const std::string& keyword = list->getKeyword();
        TRACE_STREAM(remoteClientAdminScope, 1,
                     "RemoteClientAdminProcess::sigHandler( ListSignal * ): " << keyword << list->getArguments());
        if (keyword == REMOTE_SERVICES || keyword == NOT_READY)
        {
            list->addLine(keyword);
            for (auto& [name, client] : clients)
                if (keyword == REMOTE_SERVICES || !client->isClientReady())
                    list->addLine(name);
            list->addLine("");
        }
        for (const char* family : FAMILIES)
        {
            if (keyword == family)
                listFamily(*list, family, false);
            else if (keyword == std::string(family) + ":")
                listFamily(*list, family, true);
        }
    }
    list->returnToRequester();
}

void RemoteClientAdminProcess::listFamily(ListSignal& list, const std::string& family, bool withArguments) const
{
    const std::string& arguments = list.getArguments();
    const bool withIndex = endsWith(family, "_IDX");
    if (!withArguments)
        list.addLine(family);
    bool selected = false;
    for (const auto& [name, client] : clients)
    {
        if (withArguments && !RemoteClient::sameName(name, arguments))
            continue;
        selected = true;
        list.addLine(family + ":" + name);
        if (family == "RCA_POSSIBLE_SERVERS")
            client->listPossibleServers(list);
        else if (family.rfind("RCA_CONFIGURED_SERVERS", 0) == 0)
            client->listConfiguredServers(list, withIndex);
        else
            client->listMissingServers(list, withIndex);
    }
    if (withArguments && !selected)
        list.addLine(family + ":" + arguments);
    list.addLine("");
}
