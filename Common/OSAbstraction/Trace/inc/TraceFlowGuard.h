#pragma once

class TraceScope;

// Traces the entry ("Enter <scope name>") and exit ("Exit  <scope name>") of a function under the
// scope's flow bit for the calling block. Lives on the stack of the traced function. Used only on the
// thread of the traced function.
class TraceFlowGuard
{
public:
    explicit TraceFlowGuard(const TraceScope& scope);
    ~TraceFlowGuard();
    TraceFlowGuard(const TraceFlowGuard&) = delete;
    TraceFlowGuard& operator=(const TraceFlowGuard&) = delete;

private:
    void traceFlow(const char* format) const;

    const TraceScope& scope;
};
