#include "RangeEntry.h"

#include "Trace.h"

#include <algorithm>

RangeEntry::RangeEntry(int32_t baseType, const std::string& name, int32_t id, int32_t precision)
    : baseType(baseType), name(name), id(id), precision(precision)
{
}

bool RangeEntry::check(const FixedPoint& value) const
{
    return elements.empty() || std::any_of(elements.begin(), elements.end(),
                                           [&](const RangeElem& element) { return element.check(value); });
}

bool RangeEntry::checkInt(int32_t value) const
{
    return check(FixedPoint(value));
}

bool RangeEntry::checkStr(const std::string& text) const
{
    return elements.empty() || std::any_of(elements.begin(), elements.end(),
                                           [&](const RangeElem& element) { return element.checkStr(text); });
}

int64_t RangeEntry::ordinal(const FixedPoint& value) const
{
    int64_t offset = 0;
    for (const RangeElem& element : elements)
    {
        const int64_t index = element.indexOf(value);
        if (index != -1)
        {
            if (baseType == BASE_INT && value.getFraction() != 0)
                return -1;
            return offset + index;
        }
        offset += element.getSpan() + 1;
    }
    return -1;
}

FixedPoint RangeEntry::valueAt(int64_t ordinal) const
{
    for (const RangeElem& element : elements)
    {
        if (ordinal <= element.getSpan())
            return element.valueAt(ordinal);
        ordinal -= element.getSpan() + 1;
    }
    return FixedPoint();
}

int32_t RangeEntry::width() const
{
    if (baseType == BASE_STR || baseType == BASE_INSTR)
    {
        if (elements.empty())
            return -1;
        int32_t longest = 0;
        for (const RangeElem& element : elements)
            longest = std::max(longest, element.getUpper().getRawAt(0));
        return longest + 1;
    }
    uint64_t count = 0;
    for (const RangeElem& element : elements)
        count += static_cast<uint64_t>(element.getSpan()) + 1;
    // Without intervals every value is possible: the widest form.
    const uint64_t largest = count - 1;
    int32_t bytes = 1;
    while (bytes < 8 && largest >= (uint64_t{1} << (8 * bytes)))
        ++bytes;
    return bytes;
}

void RangeEntry::addElement(const FixedPoint& lower, const FixedPoint& upper, const FixedPoint& step)
{
    if (baseType == BASE_FLOAT && precision == -1 && step.getRaw64At(RangeElem::MAX_PRECISION) == 0 && lower != upper)
        precision = RangeElem::MAX_PRECISION;
    RangeElem element(precision);
    element.setLower(lower);
    element.setUpper(upper);
    element.setStep(step);
    elements.push_back(element);
}

const char* RangeEntry::baseName(int32_t baseType)
{
    switch (baseType)
    {
    case BASE_INT:
        return "int";
    case BASE_FLOAT:
        return "float";
    case BASE_STR:
        return "str";
    case BASE_INSTR:
        return "instr";
    default:
        return "???";
    }
}

std::string RangeEntry::text() const
{
    std::string out = TraceFormat("RangeEntry: name:%s  base:%s id:%lu  prec:%d", name.c_str(), baseName(baseType),
                                  static_cast<unsigned long>(id), precision);
    for (const RangeElem& element : elements)
        out += "\n" + element.text();
    return out;
}
