#pragma once

#include <cstdint>

// The module's remote-lock objects, sent in order to the block's event controller eventController in its
// registration phase: the lock conditions of the solvent selection valve and the purge pump with their
// state events, the reservation commands "SSV:RLOC" and "PPMP:RLOC" with their queries, the "NEED:"
// commands, the ready machines that make the module not ready while a needed part is locked by a remote
// partner, the leak and fan notices to the remote service and the partner's error clear.
void defineSolventStateEventMachines(int32_t eventController);
