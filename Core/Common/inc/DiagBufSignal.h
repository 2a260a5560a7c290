#pragma once

#include <cstdarg>
#include <cstdint>
#include <string>
#include <vector>

#include "DiagCollectionItem.h"
#include "SigBase.h"

// The signals that carry buffer data from the diagnosis handles to the block's diagnosis process. They
// travel only within the program: a clone carries the signal header alone. Built and filled by the
// sending process; once sent they belong to the receiver.

// Every buffer signal: the time stamp of its sending and the buffer's name.
class BufferBaseSignal : public SigBase
{
    TYPED_OBJECT(BufferBaseSignal)

public:
    explicit BufferBaseSignal(const std::string& name = {});
    ~BufferBaseSignal() override;

    // Stamps the signal with the calendar seconds and the sub-second reading count of OSUtil::GetTime,
    // then sends it to pid.
    void stampAndSend(int32_t pid);
    void setTimeStamp(uint32_t seconds, uint32_t subSecond);

    uint32_t getSeconds() const { return seconds; }
    uint32_t getSubSecond() const { return subSecond; }
    const std::string& getName() const { return name; }

private:
    uint32_t seconds = 0;
    uint32_t subSecond = 0;
    std::string name;
};

// One formatted entry.
class BufferEnterSignal : public BufferBaseSignal
{
    TYPED_OBJECT(BufferEnterSignal)

public:
    // The longest entry text; a longer one is cut.
    static constexpr size_t MAX_TEXT = 2047;

    explicit BufferEnterSignal(const std::string& name = {});
    ~BufferEnterSignal() override;

    // The text becomes arguments formatted with format, cut after MAX_TEXT characters. The arguments are
    // read from a copy of the list, so the caller's list stays usable.
    void setText(const char* format, va_list arguments);
    const std::string& getText() const { return text; }

private:
    std::string text;
};

// An array of values, 32-bit (element width 1) or 64-bit (element width 0), copied when built.
class BufferArraySignal : public BufferBaseSignal
{
    TYPED_OBJECT(BufferArraySignal)

public:
    BufferArraySignal();
    BufferArraySignal(const std::string& name, const int32_t* values, uint32_t count);
    BufferArraySignal(const std::string& name, const int64_t* values, uint32_t count);
    ~BufferArraySignal() override;

    const std::vector<int64_t>& getValues64() const { return values64; }
    const std::vector<int32_t>& getValues32() const { return values32; }
    int32_t getElementWidth() const { return elementWidth; }
    uint32_t getCount() const { return count; }

private:
    std::vector<int64_t> values64;
    std::vector<int32_t> values32;
    int32_t elementWidth = 1;
    uint32_t count = 0;
};

class BufferClearSignal : public BufferBaseSignal
{
    TYPED_OBJECT(BufferClearSignal)

public:
    explicit BufferClearSignal(const std::string& name = {});
    ~BufferClearSignal() override;
};

// A block of axis data; the data stays the sender's and is never read through the signal.
class BufferAxisSignal : public BufferBaseSignal
{
    TYPED_OBJECT(BufferAxisSignal)

public:
    BufferAxisSignal(const std::string& name = {}, const void* data = nullptr, int32_t length = 0);
    ~BufferAxisSignal() override;

    const void* getData() const { return data; }
    int32_t getLength() const { return length; }

private:
    const void* data;
    int32_t length;
};

// The buffer's info text.
class BufferHeaderSignal : public BufferBaseSignal
{
    TYPED_OBJECT(BufferHeaderSignal)

public:
    BufferHeaderSignal(const std::string& name = {}, const std::string& text = {});
    ~BufferHeaderSignal() override;

    const std::string& getText() const { return text; }

private:
    std::string text;
};

// The newest lines of other buffers to copy into the named one.
class BufferCollectionSignal : public BufferBaseSignal
{
    TYPED_OBJECT(BufferCollectionSignal)

public:
    BufferCollectionSignal(const std::string& name = {}, DiagCollectionItems items = {});
    ~BufferCollectionSignal() override;

    const DiagCollectionItems& getItems() const { return items; }

private:
    DiagCollectionItems items;
};

// The registration of a buffer.
class BufferRegisterSignal : public BufferBaseSignal
{
    TYPED_OBJECT(BufferRegisterSignal)

public:
    // The room a time stamp takes in a stored entry.
    static constexpr int32_t TIME_STAMP_ROOM = 12;

    BufferRegisterSignal();
    // The stored entry size is entrySize, plus the time stamp's room unless timeMode is DIAG_TS_NONE,
    // cut to 16 bits.
    BufferRegisterSignal(const std::string& name, const std::string& format, int32_t kind, int32_t lines,
                         int32_t timeMode, int32_t entrySize, const std::string& tagName);
    ~BufferRegisterSignal() override;

    const std::string& getFormat() const { return format; }
    int32_t getKind() const { return kind; }
    int32_t getLines() const { return lines; }
    int32_t getTimeMode() const { return timeMode; }
    uint16_t getEntrySize() const { return entrySize; }
    const std::string& getTagName() const { return tagName; }

private:
    std::string format;
    int32_t kind = 0;
    int32_t lines = 0;
    int32_t timeMode = 0;
    uint16_t entrySize = 0;
    std::string tagName;
};

// The class bounds of a histogram, copied when built.
class BufferHistogramInitSignal : public BufferBaseSignal
{
    TYPED_OBJECT(BufferHistogramInitSignal)

public:
    BufferHistogramInitSignal(const std::string& name = {}, const int32_t* bounds = nullptr, uint32_t count = 0);
    ~BufferHistogramInitSignal() override;

    const std::vector<int32_t>& getBounds() const { return bounds; }
    uint32_t getCount() const { return static_cast<uint32_t>(bounds.size()); }

private:
    std::vector<int32_t> bounds;
};

class BufferHistogramEnterSignal : public BufferBaseSignal
{
    TYPED_OBJECT(BufferHistogramEnterSignal)

public:
    BufferHistogramEnterSignal(const std::string& name = {}, int32_t value = 0);
    ~BufferHistogramEnterSignal() override;

    int32_t getValue() const { return value; }

private:
    int32_t value;
};

class BufferHistogramClearSignal : public BufferBaseSignal
{
    TYPED_OBJECT(BufferHistogramClearSignal)

public:
    explicit BufferHistogramClearSignal(const std::string& name = {});
    ~BufferHistogramClearSignal() override;
};

class BufferHistogramHeaderSignal : public BufferBaseSignal
{
    TYPED_OBJECT(BufferHistogramHeaderSignal)

public:
    BufferHistogramHeaderSignal(const std::string& name = {}, const std::string& text = {});
    ~BufferHistogramHeaderSignal() override;

    const std::string& getText() const { return text; }

private:
    std::string text;
};

// An entry of the block's cycle-time buffer; its name is always empty.
class CycleTimeSignal : public BufferBaseSignal
{
    TYPED_OBJECT(CycleTimeSignal)

public:
    CycleTimeSignal();
    ~CycleTimeSignal() override;

    // The text becomes name, ", " and value in decimal.
    void setText(const std::string& name, int32_t value);
    const std::string& getText() const { return text; }

private:
    std::string text;
};
