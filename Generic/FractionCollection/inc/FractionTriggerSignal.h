#pragma once

#include <memory>

#include "SigBase.h"

class FractionTrigger;

// Carries a new fraction trigger from an external trigger source to the fraction-collection process of
// its block, which pushes it into its list of triggers to execute. The signal owns the trigger until it
// is taken out. Only the thread that holds it touches it.
class FractionTriggerSignal : public SigBase
{
    TYPED_OBJECT(FractionTriggerSignal)

public:
    explicit FractionTriggerSignal(FractionTrigger* trigger = nullptr);
    // Deletes a trigger still attached, so that a signal dropped on the way loses nothing and sends the
    // trigger's completion sync.
    ~FractionTriggerSignal() override;

    FractionTrigger* takeTrigger();

private:
    std::unique_ptr<FractionTrigger> trigger;
};
