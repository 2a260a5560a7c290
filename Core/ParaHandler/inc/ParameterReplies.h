#pragma once

#include <map>

class BasicHomeParameter;
class ParameterState;
class SigBase;

// The signals that parameters have sent to owners on behalf of a job, with the job and the parameter
// that expect them back. The parameter handler owns one and uses it on its thread only.
class ParameterReplies
{
public:
    struct Route
    {
        ParameterState* job = nullptr;
        BasicHomeParameter* parameter = nullptr;
    };

    // The signal's answer goes to job and parameter (an earlier route of the same signal is kept).
    void expect(const SigBase* signal, ParameterState* job, BasicHomeParameter* parameter);
    // The route of a returned signal, removed; found false when the signal was sent for no job.
    bool take(const SigBase* signal, Route& route);
    // Forgets every route of the parameter (it is being deleted).
    void forget(const BasicHomeParameter* parameter);

private:
    std::map<const SigBase*, Route> routes;
};
