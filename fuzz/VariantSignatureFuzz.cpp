// Reads arbitrary bytes as a variant's signature and data. The first byte gives the length of the
// signature part; the rest is the data. The readers must never crash, read out of bounds or exhaust
// memory or stack; a value read must encode to bytes that read back to the same bytes.
#include "CAVariant.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
    {
        return 0;
    }
    const size_t signatureLength = data[0] < size - 1 ? data[0] : size - 1;
    const std::vector<uint8_t> signature(data + 1, data + 1 + signatureLength);
    const std::vector<uint8_t> values(data + 1 + signatureLength, data + size);

    CAVariant value;
    if (!value.ReadSignature(signature))
    {
        if (value.GetKind() != VARIANT_EMPTY)
        {
            std::abort();
        }
        return 0;
    }
    if (!value.ReadData(values))
    {
        if (value.GetKind() != VARIANT_EMPTY)
        {
            std::abort();
        }
        return 0;
    }
    value.Checksum(0xFFFFFFFFu);

    const std::vector<uint8_t> encodedSignature = value.GetSignature();
    const std::vector<uint8_t> encodedData = value.GetData();
    CAVariant again;
    if (!again.ReadSignature(encodedSignature) || !again.ReadData(encodedData) ||
        again.GetSignature() != encodedSignature || again.GetData() != encodedData)
    {
        std::abort();
    }
    return 0;
}
