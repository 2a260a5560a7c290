/*
 * Records which core types can be hosted, each with its create function and revision range, and
 * answers hosting requests from these records. Types are normalised both when added and when
 * looked up, so the two sides always use the same key.
 */
#include "HostingRegistry.h"

#include "VersionInfo.h"

#include "Assertion.h"
#include "Trace.h"

namespace
{
TraceScope hostingScope("Hosting");

// The first revision of a range text ("001.01-001.02") is compared by its characters 0 to 2, the last
// one by its characters 7 to 9.
bool sameRevisionParts(const std::string& requested, const std::string& registered)
{
    // A request for "001.05-001.09" matches "001.01-001.02", since only the parts before the dots
    // count. A lone "001.01" does not, as its missing last part compares as empty. The size checks
    // keep substr from throwing on short texts.
    return requested.substr(0, 3) == registered.substr(0, 3) &&
           (requested.size() > 7 ? requested.substr(7, 3) : "") == (registered.size() > 7 ? registered.substr(7, 3) : "");
}
}  // namespace

std::string HostingRegistry::normaliseType(const std::string& type)
{
    // For example "123456-R" becomes "Resi", so all types of this form share one entry.
    if (type.size() == 8 && type[6] == '-' && type[7] == 'R')
        return "Resi";
    return type;
}

bool HostingRegistry::isValidSlaveType(const std::string& type)
{
    return VersionInfo::IsValidProductNumber(type.substr(0, 6)) && (type.size() == 6 || normaliseType(type) == "Resi");
}

void HostingRegistry::add(const std::string& type, const std::string& revisionRange,
                          CoreFactoryFunction createFunction, bool ownCore)
{
    const std::string key = normaliseType(type);
    // The first registration stays in force; a second one for the same key changes nothing.
    if (entries.count(key) != 0)
    {
        PANIC("2nd function for this type");
        return;
    }
    entries[key] = Entry{createFunction, revisionRange, ownCore};
}

const HostingRegistry::Entry* HostingRegistry::find(const std::string& type) const
{
    const auto found = entries.find(normaliseType(type));
    return found == entries.end() ? nullptr : &found->second;
}

bool HostingRegistry::isSupported(const std::string& type, const std::string& revision) const
{
    TRACE_STREAM(hostingScope, 1, "Hosting request for: " << type << " [" << revision << "]");
    const Entry* entry = find(type);
    bool accepted = false;
    if (entry == nullptr)
    {
        TRACE_STREAM(hostingScope, 1, "The requested type is not supported");
    }
    else
    {
        TRACE_STREAM(hostingScope, 1, "Supported revision: " << type << " [" << entry->revisionRange << "]");
        // An empty range accepts every revision, and a request without a revision accepts every
        // range.
        accepted = entry->revisionRange.empty() || revision.empty() ||
                   sameRevisionParts(revision, entry->revisionRange);
    }
    TRACE_STREAM(hostingScope, 1, "Hosting " << (accepted ? "accepted" : "refused") << "!");
    return accepted;
}
