/*
 * Turns parameter requests into text; dump first asks access for the id range, then describes each
 * id in it.
 */
#include "ParameterSet.h"

#include "ParameterAccess.h"

std::string ParameterSet::dump()
{
    ParameterAccess range(0, false, 0.0);
    access(range);
    std::string text = std::string(name()) + ":\n";
    // A lastId of 0 means that no range was set.
    for (uint32_t id = range.firstId; id <= range.lastId && range.lastId != 0; ++id)
        text += accessText(id, false, 0.0) + "\n";
    return text;
}

std::string ParameterSet::accessText(uint32_t id, bool set, double valueToSet)
{
    ParameterAccess request(id, set, valueToSet);
    access(request);
    return request.describe();
}
