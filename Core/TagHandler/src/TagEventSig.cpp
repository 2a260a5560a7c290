#include "TagEventSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagEventSig, SigBase, SignalType::KIND_SIGNAL, "TagEventSig", &newTypedObject<TagEventSig>)

TagEventSig::TagEventSig() = default;

TagEventSig::TagEventSig(uint32_t status) : status(status) {}

TagEventSig::~TagEventSig() = default;

void TagEventSig::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SigBase::SerializeData(mode, cursor, remaining);
    serializeU32(status, mode, cursor, remaining);
}
