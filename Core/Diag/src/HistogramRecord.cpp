#include "HistogramRecord.h"

#include <charconv>
#include <climits>

namespace
{
// The numbers of a line split at ","; none when a piece is no whole number of the type.
template <class Number>
std::optional<std::vector<Number>> numbers(const std::string& line)
{
    std::vector<Number> values;
    size_t start = 0;
    while (true)
    {
        const size_t end = std::min(line.find(',', start), line.size());
        Number value{};
        const auto [stop, error] = std::from_chars(line.data() + start, line.data() + end, value);
        if (error != std::errc() || stop != line.data() + end || end == start)
            return std::nullopt;
        values.push_back(value);
        if (end == line.size())
            return values;
        start = end + 1;
    }
}

std::string joined(uint32_t head, const std::vector<int32_t>& values)
{
    std::string line = std::to_string(head);
    for (int32_t value : values)
        line += "," + std::to_string(value);
    return line;
}
}  // namespace

HistogramRecord::HistogramRecord(const std::vector<int32_t>& given, uint32_t seconds)
    : lastWrite(seconds), counts(given.size() + 2, 0), boundsTime(seconds)
{
    bounds.reserve(given.size() + 2);
    bounds.push_back(INT_MIN);
    bounds.insert(bounds.end(), given.begin(), given.end());
    bounds.push_back(INT_MAX);
}

std::optional<HistogramRecord> HistogramRecord::restore(const std::string& countsLine, const std::string& boundsLine,
                                                       const std::vector<int32_t>& given)
{
    // The head of each line is its time; the values follow.
    const std::optional<std::vector<int64_t>> storedCounts = numbers<int64_t>(countsLine);
    const std::optional<std::vector<int64_t>> storedBounds = numbers<int64_t>(boundsLine);
    if (!storedCounts || !storedBounds || storedCounts->size() != storedBounds->size() ||
        storedCounts->size() != given.size() + 3)
        return std::nullopt;
    HistogramRecord record;
    for (size_t index = 1; index < storedBounds->size(); ++index)
    {
        const int64_t bound = (*storedBounds)[index];
        const int64_t value = (*storedCounts)[index];
        if (bound < INT_MIN || bound > INT_MAX || value < INT_MIN || value > INT_MAX)
            return std::nullopt;
        if (index >= 2 && index - 2 < given.size() && bound != given[index - 2])
            return std::nullopt;
        record.bounds.push_back(static_cast<int32_t>(bound));
        record.counts.push_back(static_cast<int32_t>(value));
    }
    if (storedCounts->front() < 0 || storedCounts->front() > UINT32_MAX || storedBounds->front() < 0 ||
        storedBounds->front() > UINT32_MAX)
        return std::nullopt;
    record.lastWrite = static_cast<uint32_t>(storedCounts->front());
    record.boundsTime = static_cast<uint32_t>(storedBounds->front());
    return record;
}

void HistogramRecord::count(int32_t value)
{
    for (size_t index = 0; index + 1 < bounds.size(); ++index)
        if (value <= bounds[index + 1])
        {
            ++counts[index];
            return;
        }
}

void HistogramRecord::clear()
{
    for (size_t index = 0; index + 1 < counts.size(); ++index)
        counts[index] = 0;
}

std::string HistogramRecord::countsLine(uint32_t seconds) const
{
    return joined(seconds, counts);
}

std::string HistogramRecord::boundsLine() const
{
    return joined(boundsTime, bounds);
}
