#include "RangeTable.h"

#include "StringTokenizer.h"

#include <algorithm>
#include <cstring>

namespace
{
FixedPoint number(const char* text)
{
    return FixedPoint(std::string(text));
}

const char* const DUMP_LINE = "RTAB: ------------------------------------------------------------------";
}  // namespace

RangeTable::RangeTable()
{
    entries.emplace_back(RangeEntry::BASE_INT, "int", ID_INT, 0);
    entries.back().addElement(FixedPoint(INT32_MIN), FixedPoint(INT32_MAX), FixedPoint(1));
    entries.emplace_back(RangeEntry::BASE_FLOAT, "float", ID_FLOAT, 9);
    entries.back().addElement(number("-2147483648.999999999"), number("2147483647.999999999"),
                              number("0.000000001"));
    entries.emplace_back(RangeEntry::BASE_STR, "str", ID_STR, -1);
    entries.emplace_back(RangeEntry::BASE_INSTR, "instr", ID_INSTR, -1);
}

RangeEntry* RangeTable::find(const std::string& name)
{
    for (RangeEntry& entry : entries)
        if (entry.getName() == name)
            return &entry;
    return nullptr;
}

RangeEntry* RangeTable::byId(int32_t id)
{
    return id >= 1 && id <= count() ? &entries[static_cast<size_t>(id - 1)] : nullptr;
}

const RangeEntry* RangeTable::byId(int32_t id) const
{
    return id >= 1 && id <= count() ? &entries[static_cast<size_t>(id - 1)] : nullptr;
}

bool RangeTable::checkById(const FixedPoint& value, int32_t id) const
{
    const RangeEntry* entry = byId(id);
    return entry != nullptr && entry->check(value);
}

bool RangeTable::checkIntById(int32_t value, int32_t id) const
{
    const RangeEntry* entry = byId(id);
    return entry != nullptr && entry->checkInt(value);
}

bool RangeTable::checkStrById(const std::string& text, int32_t id) const
{
    const RangeEntry* entry = byId(id);
    return entry != nullptr && entry->checkStr(text);
}

int64_t RangeTable::ordinalById(int32_t id, const FixedPoint& value) const
{
    const RangeEntry* entry = byId(id);
    return entry != nullptr ? entry->ordinal(value) : -1;
}

int32_t RangeTable::widthById(int32_t id) const
{
    const RangeEntry* entry = byId(id);
    return entry != nullptr ? entry->width() : 0;
}

int32_t RangeTable::precisionById(int32_t id) const
{
    const RangeEntry* entry = byId(id);
    return entry != nullptr ? entry->getPrecision() : -1;
}

FixedPoint RangeTable::valueAtById(int32_t id, int64_t ordinal) const
{
    const RangeEntry* entry = byId(id);
    return entry != nullptr ? entry->valueAt(ordinal) : FixedPoint();
}

int32_t RangeTable::addRange(const std::string& name, int32_t baseType, FixedPoint lower, FixedPoint upper,
                             const FixedPoint& step)
{
    if (baseType == RangeEntry::BASE_INT)
    {
        lower.setDecimals(0);
        upper.setDecimals(0);
    }
    else if ((baseType == RangeEntry::BASE_STR || baseType == RangeEntry::BASE_INSTR) && lower == upper)
    {
        // A single number n means the lengths 0 to n.
        lower = FixedPoint(0);
    }
    if (RangeEntry* existing = find(name))
    {
        if (existing->getBaseType() != baseType)
            return existing->getBaseType();
        if (baseType == RangeEntry::BASE_FLOAT)
            existing->setPrecision(std::max(existing->getPrecision(), step.getDecimals()));
        existing->addElement(lower, upper, step);
        return 0;
    }
    const int32_t precision = baseType == RangeEntry::BASE_FLOAT ? step.getDecimals() : -1;
    entries.emplace_back(baseType, name, count() + 1, precision);
    entries.back().addElement(lower, upper, step);
    return 0;
}

bool RangeTable::defineRanges(const std::string& name, int32_t baseType, const std::string& definition)
{
    StringTokenizer tokens(definition, "; ");
    const unsigned total = tokens.Count();
    // A definition without intervals names a range that accepts every value.
    if (total == 0 && find(name) == nullptr)
        entries.emplace_back(baseType, name, count() + 1, -1);
    for (unsigned i = 0; i < total; ++i)
    {
        const std::string token = tokens.At(i);
        if (token.empty())
            continue;
        const size_t dots = token.find("..");
        const std::string lowerText = dots != std::string::npos ? token.substr(0, dots) : token;
        const std::string upperText = dots != std::string::npos ? token.substr(dots + 2) : token;
        std::string stepText = "0";
        if (i + 2 < total && (std::strcmp(tokens.At(i + 1), "STEP") == 0 || std::strcmp(tokens.At(i + 1), "step") == 0))
        {
            stepText = tokens.At(i + 2);
            i += 2;
        }
        FixedPoint lower;
        FixedPoint upper;
        FixedPoint step;
        if (!lower.fromString(lowerText) || !upper.fromString(upperText) || !step.fromString(stepText))
            return false;
        if (step.getRaw64At(RangeElem::MAX_PRECISION) == 0)
            step.setDecimals(-1);
        addRange(name, baseType, lower, upper, step);
    }
    return true;
}

std::string RangeTable::dump() const
{
    std::string out = DUMP_LINE;
    for (const RangeEntry& entry : entries)
        out += "\n" + entry.text();
    out += "\n";
    out += DUMP_LINE;
    out += "\n";
    return out;
}
