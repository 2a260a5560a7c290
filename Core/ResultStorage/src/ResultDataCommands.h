#pragma once

#include <cstdint>

// Registers the "DABUF:" commands of the result data process with the parser and its list keywords
// with the list unit of the calling block. Called by the process in its start-up.
void RegisterResultDataCommands(int32_t resultProcess);
