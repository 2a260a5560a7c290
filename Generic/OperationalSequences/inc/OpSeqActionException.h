#pragma once

#include "OpSeqActionLocked.h"

// An urgent locked action: it goes to the front of the master's queue and is handed back, not put back
// to wait, when its inner composite ends interrupted. Used like every action by the thread that holds
// it.
class OpSeqActionException : public OpSeqActionLocked
{
    TYPED_OBJECT(OpSeqActionException)

public:
    explicit OpSeqActionException(const char* name = "");
    ~OpSeqActionException() override;
};
