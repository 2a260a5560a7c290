#pragma once

#include <string>

#include "SigBase.h"

// A module's request to stop the list that a selector names; sent to the block's sequencer manager.
class StopInternalSignal : public SigBase
{
    TYPED_OBJECT(StopInternalSignal)

public:
    StopInternalSignal();
    explicit StopInternalSignal(const std::string& selector);
    ~StopInternalSignal() override;

    const std::string& getSelector() const { return selector; }

private:
    std::string selector;
};
