#pragma once

#include <string>
#include <vector>

// Cuts JSON text (the in strings joined) into quoted lines of at most 90 characters for command answers,
// reports and traces: each line of out is written between single quotes, with source positions as
// "source line L, column C: '...'" (L the in string, C the offset within it, both from 0). A line break
// falls between tokens where it can; a string too long for one line is split, each part closed by the
// mark "AUXQUOTEEND and the next opened by AUXQUOTESTART", and a string left open at the end is closed
// by "FORCEDQUOTEEND. Nothing here undoes the marks. Any thread may call it.
void ODF_FormatJsonLines(const std::vector<std::string>& in, std::vector<std::string>& out, bool withSourcePosition);
