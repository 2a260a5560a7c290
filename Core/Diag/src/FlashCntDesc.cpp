#include "FlashCntDesc.h"

#include <charconv>
#include <cstdio>
#include <deque>

void FlashCntDesc::init() { reload(); }

void FlashCntDesc::get(int32_t& value, int32_t& total, int32_t& limit)
{
    value = wrappedSum(valueBase, this->value);
    total = wrappedSum(totalBase, this->total);
    limit = this->limit;
}

void FlashCntDesc::setValue(int32_t n) { preset(n, true); }

void FlashCntDesc::setTotal(int32_t n) { preset(n, false); }

void FlashCntDesc::preset(int32_t n, bool ofValue)
{
    int32_t visibleValue = 0;
    int32_t visibleTotal = 0;
    int32_t visibleLimit = 0;
    get(visibleValue, visibleTotal, visibleLimit);
    if (n == (ofValue ? visibleValue : visibleTotal))
        return;
    historyEntry(visibleValue, visibleTotal);
    // The other number keeps what it shows, all of it in its base now.
    valueBase = ofValue ? n : visibleValue;
    totalBase = ofValue ? visibleTotal : n;
    value = total = 0;
    limitCheck();
    writeBlock();
}

void FlashCntDesc::loadBases(int32_t totalBase, int32_t valueBase)
{
    // The block keeps what came since the file was written until the next flush has written the file
    // anew, so that an end of the program in between loses nothing of it.
    this->totalBase = totalBase;
    this->valueBase = valueBase;
    announceLimit(wrappedSum(valueBase, value));
    report();
}

std::string FlashCntDesc::flush()
{
    MutexLock guard(lock());
    totalBase = wrappedSum(totalBase, total);
    valueBase = wrappedSum(valueBase, value);
    value = total = 0;
    writeBlock();
    return fileLine(getName(), totalBase, valueBase);
}

namespace
{
// A whole decimal number with an optional sign; false for anything else.
bool parseNumber(const std::string& text, int32_t& number)
{
    const char* end = text.data() + text.size();
    const char* begin = text.data() + (!text.empty() && text[0] == '+' ? 1 : 0);
    const auto [stop, error] = std::from_chars(begin, end, number);
    return error == std::errc() && stop == end && begin != end;
}

std::deque<std::string> splitAtCommas(const std::string& line)
{
    std::deque<std::string> tokens;
    size_t start = 0;
    for (size_t comma = line.find(','); comma != std::string::npos; comma = line.find(',', start))
    {
        tokens.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
    tokens.push_back(line.substr(start));
    return tokens;
}
}  // namespace

std::string FlashCntDesc::fileLine(const std::string& name, int32_t totalBase, int32_t valueBase)
{
    char line[32];
    std::snprintf(line, sizeof line, ",%d,%d\n", static_cast<int>(totalBase), static_cast<int>(valueBase));
    return name + line;
}

bool FlashCntDesc::readLine(const std::string& line, std::string& name, int32_t& totalBase, int32_t& valueBase)
{
    const std::deque<std::string> tokens = splitAtCommas(line);
    if (tokens.size() < 3 || !parseNumber(tokens[1], totalBase) || !parseNumber(tokens[2], valueBase))
        return false;
    name = tokens[0];
    return true;
}
