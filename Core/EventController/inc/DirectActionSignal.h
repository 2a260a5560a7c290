#pragma once

#include "SigBase.h"

class StateChangeAction;

// One action for the block's event controller to execute at once, outside any trigger; the signal owns
// it. Sent within the program only.
class DirectActionSignal : public SigBase
{
    TYPED_OBJECT(DirectActionSignal)

public:
    explicit DirectActionSignal(StateChangeAction* action);
    ~DirectActionSignal() override;

    StateChangeAction* getAction() const { return action; }

private:
    StateChangeAction* action;
};
