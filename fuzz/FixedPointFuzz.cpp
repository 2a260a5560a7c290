// Parses arbitrary text as a fixed-point number and reads arbitrary serialised forms, then runs every
// operation on the result. A parsed number prints as a text that parses to an equal number.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "FixedPoint.h"

namespace
{
// Apart from the length check, results are discarded: the calls are there to run on extreme
// values. The amount serves both as shift distance and as decimals count.
void exercise(const FixedPoint& number, int32_t amount)
{
    if (std::strlen(number.toString()) > 21 || std::strlen(number.toShortString()) > 21)
        abort();
    number.toDouble();
    number.digits();
    for (int32_t n = -11; n <= 12; ++n)
    {
        bool overflow = false;
        number.getRawAt(n, &overflow);
        number.getFractionAt(n);
    }
    // Shift and setDecimals work on separate copies, so each starts from the unchanged number.
    FixedPoint shifted(number);
    shifted.shift(amount);
    shifted.toString();
    FixedPoint rescaled(number);
    rescaled.setDecimals(amount);
    rescaled.toString();
    rescaled.toDouble();
    (void)(shifted < rescaled);
    (void)(shifted == rescaled);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // The signed cast gives -128..127: a first byte of 0xFF becomes -1, so negative amounts are
    // tried too.
    int32_t amount = static_cast<int8_t>(data[0]);
    std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    FixedPoint parsed;
    if (parsed.fromString(text))
    {
        FixedPoint again(std::string(parsed.toString()));
        if (again != parsed || again.getDecimals() < 0)
            abort();
    }
    // Runs after a failed parse as well, on whatever state fromString left behind.
    exercise(parsed, amount);

    // One amount byte plus the 20 stream bytes, which overlap the text parsed above.
    if (size >= 21)
    {
        uint8_t stream[20];
        std::memcpy(stream, data + 1, sizeof(stream));
        FixedPoint read;
        uint8_t* cursor = stream;
        uint32_t remaining = sizeof(stream);
        read.SerializeData(SerializeBase::MODE_READ, cursor, remaining);
        exercise(read, amount);
    }

    double value = 0.0;
    if (size >= 9)
    {
        // Copied bytewise because data + 1 may be misaligned for a double; any bit pattern can
        // arise, NaN and infinities included.
        std::memcpy(&value, data + 1, sizeof(value));
        exercise(FixedPoint(value), amount);
        exercise(FixedPoint(value, amount), amount);
    }
    return 0;
}
