// Reads arbitrary bytes as a method file and as a data file: the readers must not crash or read outside
// the text, and the pairs a data file reads must write back to a text that reads the same (unless a
// carriage return, which reading drops before a line feed, is part of them).
#include "DataFile.h"
#include "MethodFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const DataFile::Pairs pairs = DataFile::read(text);
    bool carriageReturn = false;
    for (const auto& [key, value] : pairs)
        carriageReturn = carriageReturn || key.find('\r') != std::string::npos || value.find('\r') != std::string::npos;
    if (!carriageReturn && DataFile::read(DataFile::write(pairs)) != pairs)
        std::abort();
    const MethodFile::Replay replay = MethodFile::replay(text);
    (void)MethodFile::annotationOf(text);
    std::string next;
    (void)DataFile::nextKey(pairs, replay.annotation, next);
    return 0;
}
