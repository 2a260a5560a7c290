/*
 * Holds one composite point: a format word, a fixed set of integers, seven numbers kept as
 * thousandths and a list of named values. The constructor sets the integers and numbers, AddValue
 * extends the list, and SerializeValue passes everything in one order for size, write and read. A
 * value added after the size pass would make the written bytes outgrow the counted size.
 */
#include "RawDataPointComposite.h"

#include <ostream>

#include "FixedPoint.h"
#include "SerializeBase.h"

// The four numbers cast to 32 bits hold thousandths up to 2147483647, so their input must stay
// within about 2147483 either way.
RawDataPointComposite::RawDataPointComposite(uint16_t source, const std::array<int32_t, INTEGER_COUNT>& integers,
                                             const std::array<double, NUMBER_COUNT>& numbers)
    : RawDataPoint(KIND), integers(integers), number1(Thousandths(numbers[0])),
      number2(static_cast<int32_t>(Thousandths(numbers[1]))), number3(static_cast<int32_t>(Thousandths(numbers[2]))),
      number4(Thousandths(numbers[3])), number5(static_cast<int32_t>(Thousandths(numbers[4]))),
      number6(static_cast<int32_t>(Thousandths(numbers[5]))), number7(Thousandths(numbers[6]))
{
    SetSourceNumber(source);
}

// Joins the two parts that FixedPoint gives at three decimals into one integer: parts of 12 and
// 345 make 12 * 1000 + 345 = 12345. The cast comes before the multiplication so that the product
// is formed in 64 bits.
int64_t RawDataPointComposite::Thousandths(double value)
{
    FixedPoint number(value);
    number.setDecimals(3);
    return static_cast<int64_t>(number.getRawAt(0)) * 1000 + number.getScaled();
}

void RawDataPointComposite::AddValue(const std::string& name, int32_t value)
{
    // The value is held as its unsigned 32-bit pattern, so -1 is kept and printed as 4294967295.
    namedValues.emplace_back(name, static_cast<uint32_t>(value));
}

void RawDataPointComposite::SerializeValue(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SerializeBase::serializeU32(formatWord, mode, cursor, remaining);
    for (int32_t& integer : integers)
        SerializeBase::serializeI32(integer, mode, cursor, remaining);
    SerializeBase::serialize64(number1, mode, cursor, remaining);
    SerializeBase::serializeI32(number2, mode, cursor, remaining);
    SerializeBase::serializeI32(number3, mode, cursor, remaining);
    SerializeBase::serialize64(number4, mode, cursor, remaining);
    SerializeBase::serializeI32(number5, mode, cursor, remaining);
    SerializeBase::serializeI32(number6, mode, cursor, remaining);
    SerializeBase::serialize64(number7, mode, cursor, remaining);
    // The count goes ahead of the pairs, because a read has nothing else to tell it where the list
    // ends.
    uint32_t count = static_cast<uint32_t>(namedValues.size());
    SerializeBase::serializeU32(count, mode, cursor, remaining);
    if (mode == SerializeBase::MODE_READ)
    {
        // Each named value read counts off the stream, so a count beyond it ends with a failed pass.
        namedValues.clear();
        for (uint32_t i = 0; i < count && !SerializeBase::failed(cursor); ++i)
        {
            std::pair<std::string, uint32_t> named;
            SerializeBase::serializeString(named.first, mode, cursor, remaining);
            SerializeBase::serializeU32(named.second, mode, cursor, remaining);
            namedValues.push_back(std::move(named));
        }
        return;
    }
    for (auto& [name, value] : namedValues)
    {
        SerializeBase::serializeString(name, mode, cursor, remaining);
        SerializeBase::serializeU32(value, mode, cursor, remaining);
    }
}

void RawDataPointComposite::PrintValue(std::ostream& out) const
{
    // Every value but the first 64-bit number, then the named values.
    out << formatWord;
    for (int32_t integer : integers)
        out << "," << integer;
    out << "," << number2 << "," << number3 << "," << number4 << "," << number5 << "," << number6 << "," << number7;
    for (const auto& [name, value] : namedValues)
        out << "," << name << "," << value;
}
