#pragma once

#include "BufDesc.h"

// A buffer kept in memory only: after init a list of exactly N lines, newest first, where an empty line
// is an unused place. The base of the buffers kept in a storage, whose working copy it is.
class RamBufDesc : public BufDesc
{
public:
    // The longest line; a value line in the list is cut to VALUE_LINE.
    static constexpr size_t MAX_LINE = 255;
    static constexpr size_t VALUE_LINE = 31;

    using BufDesc::BufDesc;

    void init() override;
    void enter(const DiagEntry& entry) override;
    void enterValues32(const int32_t* values, uint32_t count) override;
    void enterValues64(const int64_t* values, uint32_t count) override;
    void dump() override;
    void copyEntries(std::deque<std::string>& lines) override;
    void getInfo(DiagBufInfo& info) override;
    void clear() override;
    void reset() override;

    // The entry's line in the buffer's time-stamp mode, cut to MAX_LINE.
    std::string entryLine(const DiagEntry& entry) const;
    // The value formatted with the buffer's format, cut to length.
    std::string valueLine(int32_t value, size_t length) const;
    std::string valueLine(int64_t value, size_t length) const;

protected:
    // The oldest line out, line in front as the newest.
    void push(const std::string& line);
    // Every place of the list, unused ones too, oldest first.
    std::deque<std::string> linesOldestFirst() const { return {lines.rbegin(), lines.rend()}; }
    uint32_t lastEntryTime = 0;

private:
    template <class Value>
    void storeValues(const Value* values, uint32_t count);

    std::deque<std::string> lines;
};
