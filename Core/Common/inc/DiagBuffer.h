#pragma once

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

#include "DiagKinds.h"

// What a buffer handle does with its calls: sends them to the block's diagnosis process, or nothing.
class DiagBufferBase
{
public:
    virtual ~DiagBufferBase() = default;
    // One entry of the arguments formatted with format, or with the buffer's format when format is null.
    virtual void enter(const char* format, va_list arguments) = 0;
    virtual void enterArray32(const int32_t* values, uint32_t count) = 0;
    virtual void enterArray64(const int64_t* values, uint32_t count) = 0;
    virtual void clear() = 0;
    virtual void setAxis(const void* data, int32_t length) = 0;
    virtual void setHeader(const std::string& text) = 0;
    virtual void setReceiver(int32_t pid) = 0;
};

// A diagnostic buffer: a named log of the block's diagnosis process, whose entries are formatted with the
// buffer's format and kept in the storage of its kind (RAM, NVRAM, FLASH or a tag). The handle keeps
// nothing itself: a block without a diagnosis process when the handle is built makes every call do
// nothing. Used by the process that built it.
class DiagBuffer
{
public:
    // The longest entry text; a longer one is cut.
    static constexpr size_t MAX_ENTRY_LENGTH = 2047;
    // The entries that a buffer built without its number of lines keeps.
    static constexpr int32_t DEFAULT_LINES = 1000;

    // A buffer of that kind keeping lines entries, its lines time-stamped as timeMode says; entrySize is
    // the room of a stored entry's text in NVRAM and tags, tagName the tag of a TAG buffer.
    DiagBuffer(const std::string& name, const std::string& format, int32_t kind, int32_t lines, int32_t timeMode,
               int32_t entrySize, const std::string& tagName = {});
    // A RAM buffer with time stamps in seconds.
    DiagBuffer(const std::string& name, const std::string& format, int32_t lines = DEFAULT_LINES)
        : DiagBuffer(name, format, DIAG_RAM, lines, DIAG_TS_SECONDS, 4)
    {
    }
    virtual ~DiagBuffer();
    DiagBuffer(const DiagBuffer&) = delete;
    DiagBuffer& operator=(const DiagBuffer&) = delete;

    // One entry formatted printf-style with format, or with the buffer's format when format is null.
    void enter(const char* format, ...);
    // One entry of the text as it is, whatever the buffer's format.
    void enterString(const std::string& text);
    void enterArray32(const int32_t* values, uint32_t count) { implementation->enterArray32(values, count); }
    void enterArray64(const int64_t* values, uint32_t count) { implementation->enterArray64(values, count); }
    void clear() { implementation->clear(); }
    // The data is not copied: it must stay valid as long as the buffer exists.
    void setAxis(const void* data, int32_t length) { implementation->setAxis(data, length); }
    void setHeader(const std::string& text) { implementation->setHeader(text); }
    void setReceiver(int32_t pid) { implementation->setReceiver(pid); }

    const std::string& getName() const { return name; }

private:
    std::string name;
    std::unique_ptr<DiagBufferBase> implementation;
};
