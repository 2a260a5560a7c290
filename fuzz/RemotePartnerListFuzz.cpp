// Reads arbitrary text as the partner modules an operator names for a valve-side client; the first byte
// chooses the list's limit (its low three bits) and whether "AUTO" is allowed (bit 3). Nothing may crash
// or read outside the text; checking and keeping agree, a kept list holds no more names than the limit
// and AUTO only where allowed, and the names kept, joined by ";", are accepted again as the same list.
#include "RemotePartnerList.h"
#include "support/Check.h"

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 4096)
        return 0;
    const auto limit = static_cast<uint8_t>(data[0] & 7);
    const bool autoAllowed = (data[0] & 8) != 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    RemotePartnerList list(limit, autoAllowed);
    const bool accepted = list.check(text);
    Check(list.StringToSet(text) == accepted);
    if (!accepted)
        return 0;
    std::set<std::string> names;
    list.getSet(names);
    Check(names.size() <= limit && (autoAllowed || !list.isAuto()) && (!list.isAuto() || names.empty()));
    if (list.isAuto() || names.empty())
        return 0;
    std::string joined;
    for (const std::string& name : names)
        joined += (joined.empty() ? "" : ";") + name;
    RemotePartnerList again(limit, autoAllowed);
    Check(again.StringToSet(joined));
    std::set<std::string> back;
    again.getSet(back);
    Check(back == names);
    return 0;
}
