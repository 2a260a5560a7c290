#include "ValvePathMap.h"

#include "Assertion.h"
#include "CAVariant.h"

#include <utility>
#include <vector>

namespace ValvePathMap
{
Map fromImage(Image& image)
{
    Map map;
    for (size_t i = 0; i < image.size(); ++i)
    {
        if (image[i] > MAX_POSITION)
        {
            image.fill(0);
            return {};
        }
        if (image[i] != 0)
            map[static_cast<uint8_t>(i + 1)] = image[i];
    }
    return map;
}

bool toImage(const Map& map, Image& image)
{
    if (map.size() > MAX_PATHS)
        PANIC("Too many paths!");
    Image next{};
    for (const auto& [path, position] : map)
    {
        if (path >= 1 && path <= MAX_PATHS)
            next[path - 1u] = position;
    }
    if (next == image)
        return false;
    image = next;
    return true;
}

std::string toText(const Map& map)
{
    if (map.empty())
        return {};
    CAVariant paths(VARIANT_VECTOR);
    CAVariant positions(VARIANT_VECTOR);
    for (const auto& [path, position] : map)
    {
        paths.PushBack(CAVariant(unsigned{path}));
        positions.PushBack(CAVariant(unsigned{position}));
    }
    CAVariant object(VARIANT_OBJECT);
    object.SetMember("Path", paths);
    object.SetMember("Position", positions);
    std::string text;
    (void)object.ToJSON(text);
    return text;
}

uint16_t fromText(const std::string& text, uint8_t positionCount, Map& map)
{
    map.clear();
    if (text.empty())
        return 0;
    CAVariant object;
    int errorKind = 0;
    size_t errorPosition = 0;
    if (!object.ParseJSON(text, errorKind, errorPosition) || !object.IsObject() || !object.HasMember("Path") ||
        !object.HasMember("Position"))
        return REPLY_NOT_PARSABLE;
    const CAVariant& paths = object.Find("Path");
    const CAVariant& positions = object.Find("Position");
    if (!paths.IsVector() || !positions.IsVector() || paths.Size() != positions.Size() || paths.Size() == 0 ||
        paths.Size() > MAX_PATHS)
        return REPLY_NOT_PARSABLE;
    std::map<unsigned, unsigned> entries;
    for (uint32_t k = 0; k < paths.Size(); ++k)
    {
        if (!paths.At(k).IsConvertibleTo(VARIANT_UINT) || !positions.At(k).IsConvertibleTo(VARIANT_UINT))
            return REPLY_NOT_PARSABLE;
        entries[paths.At(k).GetUInt()] = positions.At(k).GetUInt();
    }
    for (const auto& [path, position] : entries)
    {
        if (position == 0 || position > positionCount)
            return REPLY_BAD_POSITION;
        if (path == 0 || path > MAX_PATHS)
            return REPLY_BAD_PATH;
    }
    for (const auto& [path, position] : entries)
        map[static_cast<uint8_t>(path)] = static_cast<uint8_t>(position);
    return 0;
}
}  // namespace ValvePathMap
