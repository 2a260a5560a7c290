#pragma once

#include "SigBase.h"

// A data command of the tag handler for the devices of a process. Only the thread that holds it
// touches it.
class TagDataCmdSig : public SigBase
{
    TYPED_OBJECT(TagDataCmdSig)

public:
    TagDataCmdSig();
    ~TagDataCmdSig() override;
};
