#pragma once

#include <cstdint>

#include "AppProcess.h"

// The base of a run-coordination process whose service is not built yet: it takes part in the
// phases, refuses every command it owns with 502 (it cannot do what the command asks) and traces and
// deletes every other signal. Its handler runs on its own thread; each class ends its process in its
// own destructor, before the object loses its class.
class RefusingServiceProcess : public AppProcess
{
public:
    static constexpr int32_t REPLY_REFUSED = 502;

    void sigHandler(SigBase* signal) override;

protected:
    RefusingServiceProcess(const char* name, uint8_t priority, uint32_t stackSize, int joinFlag);
    // Kills the process, waiting without limit.
    void end();
};

// The timed analysis repetitions, as far as they are built: their commands are refused.
class AnalysisRepeater : public RefusingServiceProcess
{
public:
    AnalysisRepeater();
    ~AnalysisRepeater() override;
};
