// Converts arbitrary bytes as a recording of the bus trace, once with every filter open and once with
// segments, a channel, a node and a destination closed: every whole record becomes at most one line,
// a tail shorter than a record is ignored, and no byte pattern may read outside the input or crash the
// message formatter.
#include "CanTraceFile.h"
#include "CanTraceFilter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CanTraceFilter open;
    open.OpenAll();
    CanTraceFilter narrow;
    narrow.OpenAll();
    narrow.SetSegments(false);
    narrow.SetChannel(size % 16, false);
    narrow.SetNode(size % 31, false);
    narrow.SetDestination((size / 31) % 31, false);
    for (const CanTraceFilter* filter : {&open, &narrow})
    {
        const std::string text = CanTraceFile::ToText(data, size, *filter);
        size_t lines = 0;
        for (char c : text)
            lines += c == '\n' ? 1 : 0;
        if (lines > size / CanTraceFile::RECORD_BYTES)
            std::abort();
    }
    return 0;
}
