/*
 * Holds driver parameters as tag and value pairs and converts them to and from a flat word array
 * for the bios. toArray moves the pairs out of the map, and fromArray puts them back, saves the
 * result and releases the array, so the two are called in turn around a bios call.
 */
#include "TagList.h"

#include "Assertion.h"
#include "Trace.h"

namespace
{
TraceScope tagListScope("DriverTagListTrace");

void traceItem(TagList::Word tag, TagList::Word value)
{
    TRACE_STREAM(tagListScope, 1, tag << ": " << value);
}
}  // namespace

TagList::TagList() : mResultPointer(nullptr), mResultValue(0) {}

TagList::TagList(uint32_t tag, uint32_t value) : TagList()
{
    set(tag, value);
}

TagList::~TagList() = default;

void TagList::set(uint32_t tag, uint32_t value)
{
    // Tag 0 marks the end of the array, so it cannot be an item.
    if (tag != 0)
        mTags.emplace(tag, value);
}

bool TagList::get(uint32_t tag, uint32_t& value) const
{
    auto found = mTags.find(tag);
    if (found == mTags.end())
        return false;
    value = found->second;
    return true;
}

void TagList::toArray()
{
    // Two words for the result pair, two per item and one for the end: two items need seven words.
    mArray = std::make_unique<Word[]>(2 * mTags.size() + 3);
    Word* word = mArray.get();
    *word++ = RESULT_TAG;
    *word++ = reinterpret_cast<Word>(&mResultPointer);
    for (const auto& [tag, value] : mTags)
    {
        *word++ = tag;
        *word++ = value;
    }
    *word = 0;
    // Cleared so that a result pointer from an earlier call is not followed again.
    mResultPointer = nullptr;
    mTags.clear();
}

void TagList::fromArray()
{
    if (mArray == nullptr)
    {
        PANIC("Array pointer is NULL");
        return;
    }
    for (const Word* item = getItems(); item[0] != 0; item += 2)
        mTags.emplace(static_cast<uint32_t>(item[0]), static_cast<uint32_t>(item[1]));
    // Without a pointer the earlier result value stays.
    if (mResultPointer != nullptr)
        mResultValue = *mResultPointer;
    mArray.reset();
}

TagList::Word* TagList::getItems() const
{
    return mArray != nullptr ? mArray.get() + 2 : nullptr;
}

uint32_t TagList::getResult() const
{
    // Once the array is released the saved copy counts; before that the value is read through the
    // pointer, or is 0 without one.
    if (mArray == nullptr)
        return mResultValue;
    return mResultPointer != nullptr ? *mResultPointer : 0;
}

void TagList::dumpArray() const
{
    TRACE_STREAM(tagListScope, 1, "TagList:");
    if (mArray == nullptr)
        return;
    for (const Word* item = getItems(); item[0] != 0; item += 2)
        traceItem(item[0], item[1]);
}

void TagList::dumpMap() const
{
    TRACE_STREAM(tagListScope, 1, "TagMap:");
    for (const auto& [tag, value] : mTags)
        traceItem(tag, value);
}
