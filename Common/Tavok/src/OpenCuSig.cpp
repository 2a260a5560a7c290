#include "OpenCuSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpenCuSig, SigBase, SignalType::KIND_SIGNAL, "OpenCuSig", &newTypedObject<OpenCuSig>)

OpenCuSig::OpenCuSig() = default;

OpenCuSig::~OpenCuSig() = default;
