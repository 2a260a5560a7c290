#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// A tag job handler's own tags (RF or EEPROM tag objects), in the order of their registration, each
// named by its block and its name. Only the handler's thread touches it.
template <class Tag>
class TagObjectList
{
public:
    static constexpr size_t NOT_LISTED = static_cast<size_t>(-1);

    size_t size() const { return tags.size(); }
    bool empty() const { return tags.empty(); }
    const std::unique_ptr<Tag>& operator[](size_t index) const { return tags[index]; }

    // The index of the tag of this block and name; NOT_LISTED when none is listed.
    size_t Find(int32_t block, const std::string& name) const
    {
        for (size_t i = 0; i < tags.size(); ++i)
            if (tags[i]->GetBlock() == block && tags[i]->GetName() == name)
                return i;
        return NOT_LISTED;
    }
    // The index of this tag object; NOT_LISTED when it is not (or no longer) listed.
    size_t IndexOf(const Tag* tag) const
    {
        for (size_t i = 0; i < tags.size(); ++i)
            if (tags[i].get() == tag)
                return i;
        return NOT_LISTED;
    }
    void Add(std::unique_ptr<Tag> tag) { tags.push_back(std::move(tag)); }
    // Takes the tag at the index out of the list; the ones behind it move up.
    std::unique_ptr<Tag> Take(size_t index)
    {
        std::unique_ptr<Tag> taken = std::move(tags[index]);
        tags.erase(tags.begin() + static_cast<std::ptrdiff_t>(index));
        return taken;
    }
    void clear() { tags.clear(); }

private:
    std::vector<std::unique_ptr<Tag>> tags;
};
