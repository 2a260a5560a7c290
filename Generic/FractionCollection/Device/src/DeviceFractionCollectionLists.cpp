// The list keywords of the fraction-collection device and their answers: the dead volumes of the
// external trigger sources, the fill volumes of every position and the reserved and forbidden lists,
// whole or one numbered list.
#include "DeviceFractionCollection.h"

#include <cstdlib>

#include "ListSignal.h"
#include "RegisterListing.h"
#include "Trace.h"

namespace
{
TraceScope& listsScope = DeviceFractionCollection::traceScope();

constexpr char DEAD_VOLUME[] = "FRACCOL_DEADVOLUME";
constexpr char VOLUME[] = "FRACCOL_VOLUME";
constexpr char RESERVED[] = "FRACCOL_RESERVED";
constexpr char FORBIDDEN[] = "FRACCOL_FORBIDDEN";
}  // namespace

void DeviceFractionCollection::registerListKeywords(int32_t producer)
{
    // A block without a list command unit takes no list requests.
    if (ListCuBlockMap::find() == 0)
        return;
    RegisterListing(producer, DEAD_VOLUME, false);
    RegisterListing(producer, VOLUME, false);
    RegisterListing(producer, RESERVED, false);
    RegisterListing(producer, FORBIDDEN, false);
    RegisterListing(producer, std::string(RESERVED) + ":", true);
    RegisterListing(producer, std::string(FORBIDDEN) + ":", true);
}

bool DeviceFractionCollection::handleListSignal(ListSignal& list)
{
    const std::string& keyword = list.getKeyword();
    TRACE_STREAM(listsScope, 1, "DeviceFractionCollection::handleListSignal( ListSignal * ): " << keyword);
    std::vector<std::string> lines;
    if (keyword == DEAD_VOLUME)
    {
        list.addLine(keyword);
        for (const std::string& line : deadVolumeListLines())
            list.addLine(line);
        return true;
    }
    if (keyword == VOLUME)
    {
        lines = volumeListLines();
        list.addLine(keyword);
        for (const std::string& line : lines)
            list.addLine(line);
        TRACE_STREAM(listsScope, 1,
                     "DeviceFractionCollection::listFractionCollectionVOLUME(): " << lines.size()
                                                                                  << " positions listed!");
        return true;
    }
    const bool reserved = keyword.compare(0, sizeof RESERVED - 1, RESERVED) == 0;
    if (!reserved && keyword.compare(0, sizeof FORBIDDEN - 1, FORBIDDEN) != 0)
        return false;
    const bool numbered = keyword.back() == ':';
    const int64_t number = numbered ? std::strtoll(list.getArguments().c_str(), nullptr, 10) : 0;
    for (const std::string& line : (reserved ? reservedLists : forbiddenLists).queryLines(keyword, numbered, number))
        list.addLine(line);
    return true;
}
