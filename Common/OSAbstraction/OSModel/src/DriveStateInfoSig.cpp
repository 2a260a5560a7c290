/*
 * Defines the type information of a plain signal and its default constructor.
 */
#include "DriveStateInfoSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(DriveStateInfoSig, SigBase, SignalType::KIND_SIGNAL, "DriveStateInfoSig")

DriveStateInfoSig::DriveStateInfoSig() = default;
