#include "ParameterReplies.h"

void ParameterReplies::expect(const SigBase* signal, ParameterState* job, BasicHomeParameter* parameter)
{
    routes.emplace(signal, Route{job, parameter});
}

bool ParameterReplies::take(const SigBase* signal, Route& route)
{
    auto found = routes.find(signal);
    if (found == routes.end())
        return false;
    route = found->second;
    routes.erase(found);
    return true;
}

void ParameterReplies::forget(const BasicHomeParameter* parameter)
{
    for (auto it = routes.begin(); it != routes.end();)
        it = it->second.parameter == parameter ? routes.erase(it) : std::next(it);
}
