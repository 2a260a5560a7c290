#pragma once

#include "RamBufDesc.h"

// A buffer whose lines are also kept in the file "Diag/Buf/F" + name on the core's FLASH drive: one line
// per entry, oldest first, at most N lines, each "%lu, " seconds and the text (or one value line per
// value), cut to 255 characters. The block's flash process writes the file, and empties it on a reset
// in turn with the appends sent before; the descriptor reads it at start and for dumps.
class FlashBufDesc : public RamBufDesc
{
public:
    static constexpr const char* FOLDER = "Diag/Buf/F";

    using RamBufDesc::RamBufDesc;

    void init() override;
    void enter(const DiagEntry& entry) override;
    void enterValues32(const int32_t* values, uint32_t count) override;
    void enterValues64(const int64_t* values, uint32_t count) override;
    void dump() override;
    void reset() override;

    const std::string& getPath() const { return path; }

private:
    template <class Value>
    void sendValues(const Value* values, uint32_t count);
    // Appends the text of that many lines, the file keeping at most kept lines.
    void send(const std::string& text, int32_t lines, int32_t kept) const;

    std::string path;
    int32_t lineCount = 0;
};
