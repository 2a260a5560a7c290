/*
 * Remembers, per signal sent out, which job and parameter wait for its answer and who may give it;
 * the signal's address serves as the key.
 */
#include "ParameterReplies.h"

void ParameterReplies::expect(const SigBase* signal, ParameterState* job, BasicHomeParameter* parameter,
                              int32_t answerer)
{
    routes[signal] = Route{job, parameter, answerer};
}

// A known signal loses its route even if the wrong sender answers, and the caller's route is
// filled only on true.
bool ParameterReplies::take(const SigBase* signal, int32_t sender, Route& route)
{
    auto found = routes.find(signal);
    if (found == routes.end())
        return false;
    const bool answered = found->second.answerer == sender;
    if (answered)
        route = found->second;
    routes.erase(found);
    return answered;
}

void ParameterReplies::forget(const BasicHomeParameter* parameter)
{
    for (auto it = routes.begin(); it != routes.end();)
        it = it->second.parameter == parameter ? routes.erase(it) : std::next(it);
}
