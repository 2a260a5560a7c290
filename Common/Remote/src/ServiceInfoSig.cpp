/*
 * Answers questions about a list of services, each with its module ids in one text joined by ";".
 */
#include "ServiceInfoSig.h"

#include "RemoteNames.h"
#include "SignalType.h"

#include <algorithm>

TYPED_OBJECT_DEFINE(ServiceInfoSig, SigBase, SignalType::KIND_SIGNAL, "ServiceInfoSig")

ServiceInfoSig::ServiceInfoSig() = default;

// The pointer leads into the services list and is valid only until that list changes.
const ServiceInfoSig::Entry* ServiceInfoSig::find(const std::string& serviceName) const
{
    auto entry = std::find_if(services.begin(), services.end(),
                              [&](const Entry& candidate) { return candidate.serviceName == serviceName; });
    return entry == services.end() ? nullptr : &*entry;
}

size_t ServiceInfoSig::countModules(const std::string& serviceName) const
{
    const Entry* entry = find(serviceName);
    if (entry == nullptr || entry->modules.empty())
        return 0;
    // One more name than separators: "a;b" has one ";" and gives 2.
    return static_cast<size_t>(std::count(entry->modules.begin(), entry->modules.end(), ';')) + 1;
}

// The index starts at 0; an unknown service or an index past the last id gives an empty text.
std::string ServiceInfoSig::moduleId(const std::string& serviceName, size_t index) const
{
    const Entry* entry = find(serviceName);
    if (entry == nullptr)
        return "";
    const std::vector<std::string> ids = RemoteNames::split(entry->modules);
    return index < ids.size() ? ids[index] : "";
}
