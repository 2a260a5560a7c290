#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A tag job handler's report of a tag error to the process "TagHandler": the driver's
// result, 624 when the transponder vanished or was exchanged. Only the thread that holds it touches it.
class TagErrorSig : public SigBase
{
    TYPED_OBJECT(TagErrorSig)

public:
    TagErrorSig(int32_t block, const std::string& tagName);
    ~TagErrorSig() override;

    int32_t getBlock() const { return block; }
    const std::string& getTagName() const { return tagName; }
    int32_t getError() const { return error; }
    void setError(int32_t value) { error = value; }

private:
    int32_t block;
    std::string tagName;
    int32_t error = 0;
};
