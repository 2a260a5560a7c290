#pragma once

#include <cstdint>
#include <map>
#include <memory>

// The configuration and information items of a driver request: (tag, value) pairs, both unsigned
// 32-bit, tag 0 never used. The items are kept in a map ordered by tag; for a bios call they are laid
// out as a flat, zero-terminated array.
//
// The flat array is made of machine words (one word holds an address on this host): first the pair
// (1, address of the result pointer field), then the items in ascending tag order as (tag, value)
// pairs, then a single 0 word. The bios answers a request by pointing the result pointer field at its
// result word. A value: each object is used by one thread at a time.
class TagList
{
public:
    using Word = uintptr_t;

    // Tag of the leading pair of the flat array, which carries the address of the result pointer field.
    static constexpr Word RESULT_TAG = 1;

    TagList();
    // A list with one item (tag 0 is ignored).
    TagList(uint32_t tag, uint32_t value);
    virtual ~TagList();
    TagList(const TagList&) = delete;
    TagList& operator=(const TagList&) = delete;

    // Inserts the item; tag 0 is ignored, and a tag already present keeps its earlier value.
    void set(uint32_t tag, uint32_t value);
    // The value of tag; false (value untouched) when the tag is not in the map.
    bool get(uint32_t tag, uint32_t& value) const;
    // The number of items in the map.
    size_t size() const { return mTags.size(); }

    // Builds the flat array from the map (2 x items + 3 words, replacing an earlier array), clears the
    // result pointer and empties the map.
    void toArray();
    // Puts every item of the flat array back into the map (items already in the map keep their value),
    // takes the result value from the result pointer when the bios set it, and frees the array. Panics
    // "Array pointer is NULL" when there is no array.
    void fromArray();

    // The flat array from its first word; null when there is none.
    Word* getArray() const { return mArray.get(); }
    // The flat array from its first item, after the leading pair; null when there is none.
    Word* getItems() const;

    // Without array the result value; with array the word the result pointer points to, or 0 when the
    // bios has not set it.
    uint32_t getResult() const;

    // Trace lines "TagList:" and one line "<tag>: <value>" per item of the flat array.
    void dumpArray() const;
    // Trace lines "TagMap:" and one line "<tag>: <value>" per item of the map.
    void dumpMap() const;

private:
    std::map<uint32_t, uint32_t> mTags;
    std::unique_ptr<Word[]> mArray;
    uint32_t* mResultPointer;
    uint32_t mResultValue;
};
