/*
 * Carries the left and right setpoints, with their remote flags and the separated flag, as one
 * typed signal between processes.
 */
#include "FennoSetpointSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FennoSetpointSig, SigBase, SignalType::KIND_SIGNAL, "FennoSetpointSig")

FennoSetpointSig::FennoSetpointSig() = default;

FennoSetpointSig::FennoSetpointSig(double left, double right, bool leftRemote, bool rightRemote, bool separated)
    : left(left), right(right), leftRemote(leftRemote), rightRemote(rightRemote), separated(separated)
{
}

FennoSetpointSig::~FennoSetpointSig() = default;
