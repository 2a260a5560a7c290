#include "FCClusterThisMemberBecameActiveSig.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(FCClusterThisMemberBecameActiveSig, SigBase, SignalType::KIND_SIGNAL, "FCClusterThisMemberBecameActiveSig")

FCClusterThisMemberBecameActiveSig::FCClusterThisMemberBecameActiveSig() = default;

FCClusterThisMemberBecameActiveSig::~FCClusterThisMemberBecameActiveSig() = default;
