#pragma once

#include "TagImageSig.h"

// A tag object's image written to the tag by its job handler, answered with the result.
// The data is the tag object's own image: the job handler copies the first bytes-used bytes before
// it replies.
class TagWriteSig : public TagImageSig
{
    TYPED_OBJECT(TagWriteSig)

public:
    TagWriteSig(int32_t block, const std::string& tagName);
    ~TagWriteSig() override;

    int32_t getResult() const { return result; }
    void setResult(int32_t value) { result = value; }

private:
    int32_t result = 0;
};
