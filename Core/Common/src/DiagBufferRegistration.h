#pragma once

#include <cstdint>
#include <string>

// Registers a buffer with the calling block's diagnosis process, after the refusal of FLASH on the slave
// cores; the process's pid, to which the buffer's handle sends from then on.
int32_t registerDiagBuffer(const std::string& name, const std::string& format, int32_t kind, int32_t lines,
                           int32_t timeMode, int32_t entrySize, const std::string& tagName);
