#pragma once

#include <cstdint>
#include <string>

#include "SigContainer.h"

// A module's request to start the list that a selector names, with the end sync and analysis stamp of
// the run; it carries the optional end notification, which the list returns when it ends. Sent to the
// block's sequencer manager; owned by one thread at a time.
class StartInternalSignal : public SigContainer
{
    TYPED_OBJECT(StartInternalSignal)

public:
    StartInternalSignal();
    StartInternalSignal(const std::string& selector, int32_t endSync, int32_t analysisStamp);
    ~StartInternalSignal() override;

    const std::string& getSelector() const { return selector; }
    int32_t getEndSync() const { return endSync; }
    int32_t getAnalysisStamp() const { return analysisStamp; }

private:
    std::string selector;
    int32_t endSync = 0;
    int32_t analysisStamp = 0;
};
