#pragma once

#include "CntDesc.h"

// A counter kept in memory only; lost at restart.
class RamCntDesc : public CntDesc
{
public:
    using CntDesc::CntDesc;
};
