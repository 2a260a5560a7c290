// Reads arbitrary bytes as JSON. The reader must never crash, read out of bounds or recurse without
// limit; what it reads must write as text that reads back to the same text.
#include "CAVariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    CAVariant value;
    int errorKind = 0;
    size_t errorPosition = 0;
    if (!value.ParseJSON(text, errorKind, errorPosition))
    {
        if ((errorKind != CAVariant::JSON_ERROR_SYNTAX && errorKind != CAVariant::JSON_ERROR_NESTING) ||
            errorPosition > size || value.GetKind() != VARIANT_EMPTY)
        {
            std::abort();
        }
        return 0;
    }
    std::string written;
    value.ToJSON(written);
    CAVariant again;
    if (!again.ParseJSON(written, errorKind, errorPosition))
    {
        std::abort();
    }
    std::string rewritten;
    again.ToJSON(rewritten);
    if (rewritten != written)
    {
        std::abort();
    }
    return 0;
}
