#pragma once

#include <cstdint>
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
        int32_t answerer = 0;
    };

    // The signal's answer, from the process answerer, goes to job and parameter.
    void expect(const SigBase* signal, ParameterState* job, BasicHomeParameter* parameter, int32_t answerer);
    // The route of a signal that came back from its answerer, removed; false for any other signal. A
    // route whose signal was dropped by its answerer is forgotten when another signal comes by at the
    // same address from elsewhere.
    bool take(const SigBase* signal, int32_t sender, Route& route);
    // Forgets every route of the parameter (it is being deleted).
    void forget(const BasicHomeParameter* parameter);

private:
    std::map<const SigBase*, Route> routes;
};
