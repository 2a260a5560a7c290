#pragma once

#include <cstdint>

// Reports the panic text when kind is FLASH and the calling block is a slave core (types 6 and 8),
// whose diagnosis keeps no FLASH files.
void checkFlashOnSlave(int32_t kind, const char* text);
