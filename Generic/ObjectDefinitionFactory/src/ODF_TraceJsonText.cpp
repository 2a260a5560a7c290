#include "ODF_TraceJsonText.h"

#include "ODF_FormatJsonLines.h"
#include "TraceForced.h"

void ODF_TraceJsonText(const std::string& header, const std::vector<std::string>& lines)
{
    TRACE_FORCE_STREAM(header);
    std::vector<std::string> formatted;
    ODF_FormatJsonLines(lines, formatted, false);
    for (const std::string& line : formatted)
    {
        TRACE_FORCE_STREAM("  " << line);
    }
}
