#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// The tag handler's report to a registered client of a tag: event 0 read, 1 read and the same
// transponder reappeared, 2 read with an unknown data revision, 3 error or tag removed, 4 none; with
// a read the capacity and bytes used of the user data area and the field names. Only the thread that
// holds it touches it.
class TagEventSig : public SigBase
{
    TYPED_OBJECT(TagEventSig)

public:
    static constexpr int32_t EVENT_READ = 0;
    static constexpr int32_t EVENT_REAPPEARED = 1;
    static constexpr int32_t EVENT_UNKNOWN_REVISION = 2;
    static constexpr int32_t EVENT_ERROR = 3;
    static constexpr int32_t EVENT_NONE = 4;

    explicit TagEventSig(const std::string& tagName);
    ~TagEventSig() override;

    const std::string& getTagName() const { return tagName; }
    int32_t getEvent() const { return event; }
    void setEvent(int32_t value) { event = value; }
    int32_t getCapacity() const { return capacity; }
    void setCapacity(int32_t value) { capacity = value; }
    int32_t getBytesUsed() const { return bytesUsed; }
    void setBytesUsed(int32_t value) { bytesUsed = value; }
    const std::string& getFieldNames() const { return fieldNames; }
    void setFieldNames(const std::string& value) { fieldNames = value; }

private:
    std::string tagName;
    int32_t event = EVENT_NONE;
    int32_t capacity = 0;
    int32_t bytesUsed = 0;
    std::string fieldNames;
};
