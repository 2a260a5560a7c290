#pragma once

#include "SigBase.h"

// The fraction collector's answer to a change of the bed configuration. Only the thread that holds it
// touches it.
class FractionConfigFeedBack : public SigBase
{
    TYPED_OBJECT(FractionConfigFeedBack)

public:
    FractionConfigFeedBack();
    ~FractionConfigFeedBack() override;
};
