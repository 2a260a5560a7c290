#pragma once

#include <string>
#include <vector>

// Traces JSON text as forced trace lines: the header, then the text cut by ODF_FormatJsonLines (without
// source positions), each line after two blanks. Traced by the calling process.
void ODF_TraceJsonText(const std::string& header, const std::vector<std::string>& lines);
