#include "EETagInterruptSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(EETagInterruptSig, SigBase, SignalType::KIND_SIGNAL, "EETagInterruptSig")

EETagInterruptSig::EETagInterruptSig() = default;

EETagInterruptSig::~EETagInterruptSig() = default;
