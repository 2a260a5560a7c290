#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The counts of one histogram by classes between ascending bounds: class i takes the values above
// bounds[i] up to bounds[i + 1], the bounds running from -2147483648 to 2147483647, so every value falls
// into a class; the last count is carried along and never counted into. Its buffer mirrors it in two
// lines, the counts line and then the bounds line. Used by its diagnosis process's thread only.
class HistogramRecord
{
public:
    // A fresh histogram of the given bounds, all counts 0, both times at seconds.
    HistogramRecord(const std::vector<int32_t>& given, uint32_t seconds);
    // The histogram that the buffer's two lines hold, when the bounds line has these bounds between its
    // outer two and the counts line as many counts as there are bounds; none otherwise (a line that is
    // no list of numbers, or two lines of different lengths, included).
    static std::optional<HistogramRecord> restore(const std::string& countsLine, const std::string& boundsLine,
                                                  const std::vector<int32_t>& given);

    void count(int32_t value);
    // Every count but the last one to 0.
    void clear();
    // "S,c0,c1,..." and "T,-2147483648,b1,...,2147483647" with the bounds line's own time T.
    std::string countsLine(uint32_t seconds) const;
    std::string boundsLine() const;

    const std::vector<int32_t>& getCounts() const { return counts; }
    uint32_t lastWrite = 0;
    bool dirty = false;

private:
    HistogramRecord() = default;

    std::vector<int32_t> bounds;
    std::vector<int32_t> counts;
    uint32_t boundsTime = 0;
};
