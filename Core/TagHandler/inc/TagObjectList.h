#pragma once

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "Assertion.h"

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
    // An admin command of a tag (an ADD, a removal or new init data): an ADD lists the tag it carries and
    // answers NOT_LISTED; any other command answers the index of its tag. A second ADD of a listed tag and
    // a command for an unlisted one are the registering component's faults: fatal
    // "<owner>: tag already exists" or "<owner>: tag does not exist", and NOT_LISTED.
    template <class Admin>
    size_t Administer(Admin& admin, const std::string& owner)
    {
        const size_t index = Find(admin.getBlock(), admin.getTagName());
        if (admin.getCommand() == Admin::COMMAND_ADD)
        {
            if (index != NOT_LISTED)
                PANIC((owner + ": tag already exists").c_str());
            else
                tags.push_back(admin.takeTag());
            return NOT_LISTED;
        }
        if (index == NOT_LISTED)
            PANIC((owner + ": tag does not exist").c_str());
        return index;
    }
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
