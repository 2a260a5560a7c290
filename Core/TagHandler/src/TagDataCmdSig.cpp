#include "TagDataCmdSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TagDataCmdSig, SigBase, SignalType::KIND_SIGNAL, "TagDataCmdSig", &newTypedObject<TagDataCmdSig>)

TagDataCmdSig::TagDataCmdSig() = default;

TagDataCmdSig::~TagDataCmdSig() = default;
