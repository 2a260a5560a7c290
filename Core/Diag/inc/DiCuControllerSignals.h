#pragma once

#include <cstdint>

#include "SigBase.h"

// The signals a DI command unit sends to its block's diagnosis process, each naming the unit's
// controller: its connection has opened (DiCuOpenSignal) or closed (DiCuCloseSignal). DiCuInfoSignal is
// known by name and sent by no one. Used by the thread of the process that holds them.
class DiCuControllerSignal : public SigBase
{
    TYPED_OBJECT(DiCuControllerSignal)

public:
    explicit DiCuControllerSignal(int32_t controllerId = 0) : controllerId(controllerId) {}
    ~DiCuControllerSignal() override;

    int32_t getControllerId() const { return controllerId; }

private:
    int32_t controllerId;
};

class DiCuOpenSignal : public DiCuControllerSignal
{
    TYPED_OBJECT(DiCuOpenSignal)

public:
    using DiCuControllerSignal::DiCuControllerSignal;
};

class DiCuCloseSignal : public DiCuControllerSignal
{
    TYPED_OBJECT(DiCuCloseSignal)

public:
    using DiCuControllerSignal::DiCuControllerSignal;
};

class DiCuInfoSignal : public DiCuControllerSignal
{
    TYPED_OBJECT(DiCuInfoSignal)

public:
    using DiCuControllerSignal::DiCuControllerSignal;
};
