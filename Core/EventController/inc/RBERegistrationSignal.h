#pragma once

#include "SigBase.h"

class RuleBaseEntry;

// Carries one rule to the block's event controller, which takes it over. Sent within the program only.
class RBERegistrationSignal : public SigBase
{
    TYPED_OBJECT(RBERegistrationSignal)

public:
    explicit RBERegistrationSignal(RuleBaseEntry* entry);
    // Deletes an entry that was not taken.
    ~RBERegistrationSignal() override;

    // The entry, which the signal no longer holds.
    RuleBaseEntry* take();

private:
    RuleBaseEntry* entry;
};
