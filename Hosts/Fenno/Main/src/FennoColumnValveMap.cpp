#include "FennoColumnValveMap.h"

#include <algorithm>
#include <cstring>

FennoColumnValveMap::FennoColumnValveMap(const std::string& valveType, const Positions& positions,
                                         const std::string& description)
{
    setText(0, TYPE_LENGTH, valveType);
    std::copy(positions.begin(), positions.end(), data.begin() + POSITIONS_AT);
    setText(DESCRIPTION_AT, DESCRIPTION_LENGTH, description);
}

int32_t FennoColumnValveMap::placeOf(const Positions& positions, uint8_t position)
{
    if (position == 0)
        return 0;
    const auto found = std::find(positions.begin(), positions.end(), position);
    return found == positions.end() ? 0 : static_cast<int32_t>(found - positions.begin()) + 1;
}

int32_t FennoColumnValveMap::repeatedPlace(const Positions& positions)
{
    for (size_t place = 1; place < PLACES; ++place)
        if (positions[place] != 0 && placeOf(positions, positions[place]) != static_cast<int32_t>(place) + 1)
            return static_cast<int32_t>(place) + 1;
    return 0;
}

std::string FennoColumnValveMap::valveType() const
{
    return text(0, TYPE_LENGTH);
}

std::string FennoColumnValveMap::description() const
{
    return text(DESCRIPTION_AT, DESCRIPTION_LENGTH);
}

FennoColumnValveMap::Positions FennoColumnValveMap::positions() const
{
    Positions positions = {};
    std::copy_n(data.begin() + POSITIONS_AT, PLACES, positions.begin());
    return positions;
}

std::string FennoColumnValveMap::text(size_t at, size_t length) const
{
    const auto* begin = reinterpret_cast<const char*>(data.data() + at);
    return std::string(begin, strnlen(begin, length));
}

void FennoColumnValveMap::setText(size_t at, size_t length, const std::string& value)
{
    std::fill_n(data.begin() + static_cast<std::ptrdiff_t>(at), length, 0);
    std::copy_n(value.begin(), std::min(value.size(), length), data.begin() + static_cast<std::ptrdiff_t>(at));
}
