#include "VeltoNetworkChangeSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(VeltoNetworkChangeSig, SigBase, SignalType::KIND_SIGNAL, "VeltoNetworkChangeSig")

VeltoNetworkChangeSig::VeltoNetworkChangeSig() = default;

VeltoNetworkChangeSig::~VeltoNetworkChangeSig() = default;
