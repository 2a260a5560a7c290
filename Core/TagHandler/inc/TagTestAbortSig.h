#pragma once

#include "SigBase.h"

// The tag handler's abort of a running tag test: it ends the test's current wait. Only the thread that
// holds it touches it.
class TagTestAbortSig : public SigBase
{
    TYPED_OBJECT(TagTestAbortSig)

public:
    TagTestAbortSig();
    ~TagTestAbortSig() override;
};
