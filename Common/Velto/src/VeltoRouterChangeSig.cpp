/*
 * Carries one network or node change as a kind, a node number and a reason; a default-made signal
 * has all three at zero.
 */
#include "VeltoRouterChangeSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(VeltoRouterChangeSig, SigBase, SignalType::KIND_SIGNAL, "VeltoRouterChangeSig")

VeltoRouterChangeSig::VeltoRouterChangeSig() : kind(0), node(0), reason(0) {}

VeltoRouterChangeSig::VeltoRouterChangeSig(uint32_t kind, uint32_t node, uint32_t reason)
    : kind(kind), node(node), reason(reason)
{
}

VeltoRouterChangeSig::~VeltoRouterChangeSig() = default;
