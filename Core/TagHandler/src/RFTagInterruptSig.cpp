#include "RFTagInterruptSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RFTagInterruptSig, SigBase, SignalType::KIND_SIGNAL, "RFTagInterruptSig")

RFTagInterruptSig::RFTagInterruptSig() = default;

RFTagInterruptSig::~RFTagInterruptSig() = default;
