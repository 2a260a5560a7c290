#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Appends lines to a buffer's FLASH file, keeping at most the buffer's number of lines: text holds n
// lines, each ended by "\n"; the file keeps at most maxLines. Sent by a FLASH buffer to its block's flash
// process, which deletes it.
class DiagFlashSignal : public SigBase
{
    TYPED_OBJECT(DiagFlashSignal)

public:
    DiagFlashSignal(const std::string& path = {}, const std::string& text = {}, int32_t lines = 0,
                    int32_t maxLines = 0);
    ~DiagFlashSignal() override;

    const std::string& getPath() const { return path; }
    const std::string& getText() const { return text; }
    int32_t getLines() const { return lines; }
    int32_t getMaxLines() const { return maxLines; }

private:
    std::string path;
    std::string text;
    int32_t lines;
    int32_t maxLines;
};
