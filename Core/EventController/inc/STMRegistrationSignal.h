#pragma once

#include "SigBase.h"

class StateMachine;

// Carries one state machine to the block's event controller, which takes it over. Sent within the
// program only.
class STMRegistrationSignal : public SigBase
{
    TYPED_OBJECT(STMRegistrationSignal)

public:
    explicit STMRegistrationSignal(StateMachine* machine);
    // Deletes a machine that was not taken.
    ~STMRegistrationSignal() override;

    // The machine, which the signal no longer holds.
    StateMachine* take();

private:
    StateMachine* machine;
};
