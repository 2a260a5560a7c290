#include "FwUpdateDataSig.h"
#include "FwUpdateResetSig.h"
#include "FwUpdateSig.h"
#include "FwUpdateSuperuserSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FwUpdateDataSig, SigBase, SignalType::KIND_SIGNAL, "FwUpdateDataSig")
TYPED_OBJECT_DEFINE(FwUpdateResetSig, SigBase, SignalType::KIND_SIGNAL, "FwUpdateResetSig")
TYPED_OBJECT_DEFINE(FwUpdateSig, SigBase, SignalType::KIND_SIGNAL, "FwUpdateSig")
TYPED_OBJECT_DEFINE(FwUpdateSuperuserSig, SigBase, SignalType::KIND_SIGNAL, "FwUpdateSuperuserSig")

FwUpdateDataSig::FwUpdateDataSig() = default;
FwUpdateDataSig::FwUpdateDataSig(const uint8_t* data, uint16_t length) : data(data), length(length) {}
FwUpdateDataSig::~FwUpdateDataSig() = default;

FwUpdateResetSig::FwUpdateResetSig() = default;
FwUpdateResetSig::~FwUpdateResetSig() = default;

FwUpdateSig::FwUpdateSig() = default;
FwUpdateSig::FwUpdateSig(int state, int error) : state(state), error(error) {}
FwUpdateSig::~FwUpdateSig() = default;

FwUpdateSuperuserSig::FwUpdateSuperuserSig() = default;
FwUpdateSuperuserSig::FwUpdateSuperuserSig(int level) : level(level) {}
FwUpdateSuperuserSig::~FwUpdateSuperuserSig() = default;
