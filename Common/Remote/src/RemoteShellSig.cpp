/*
 * Defines the signal by which the shell functions request a table.
 */
#include "RemoteShellSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(RemoteShellSig, SigBase, SignalType::KIND_SIGNAL, "RemoteShellSig")

RemoteShellSig::RemoteShellSig() = default;
