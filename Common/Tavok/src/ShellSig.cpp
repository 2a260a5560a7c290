#include "ShellSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ShellSig, SigBase, SignalType::KIND_SIGNAL, "ShellSig", &newTypedObject<ShellSig>)

ShellSig::ShellSig() = default;

ShellSig::~ShellSig() = default;
