/*
 * Defines the temperature signal's type entry and its defaulted constructor and destructor.
 */
#include "FennoTempSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FennoTempSig, SigBase, SignalType::KIND_SIGNAL, "FennoTempSig")

FennoTempSig::FennoTempSig() = default;

FennoTempSig::~FennoTempSig() = default;
