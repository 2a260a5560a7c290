#include "TagDataCmdSig.h"

#include "SignalType.h"

#include <cstdlib>
#include <cstring>

TYPED_OBJECT_DEFINE(TagDataCmdSig, SigBase, SignalType::KIND_SIGNAL, "TagDataCmdSig")

TagDataCmdSig::TagDataCmdSig(const std::string& tagName) : tagName(tagName) {}

TagDataCmdSig::TagDataCmdSig(const TagDataCmdSig& other)
    : SigBase(other), tagName(other.tagName), fieldName(other.fieldName), job(other.job), typeCode(other.typeCode),
      size(other.size), result(other.result)
{
    if (other.data != nullptr)
    {
        data = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(size > 0 ? size : 1)));
        std::memcpy(data, other.data, static_cast<size_t>(size));
    }
}

TagDataCmdSig::~TagDataCmdSig() { std::free(data); }

void TagDataCmdSig::SetData(uint8_t* buffer, int32_t bytes)
{
    std::free(data);
    data = buffer;
    size = bytes;
}

void TagDataCmdSig::TakeData(uint8_t*& buffer, int32_t& bytes)
{
    buffer = data;
    bytes = size;
    data = nullptr;
    size = 0;
}
