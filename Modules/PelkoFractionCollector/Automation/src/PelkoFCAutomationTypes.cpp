// The automation device's action types, registered in one place so that their class numbers follow one
// another in this order.
#include "PFCAA_FractionEnd.h"
#include "PFCAA_FractionStart.h"
#include "PFCAA_LockTray.h"
#include "PFCAA_TransportAllocation.h"
#include "PFCAA_TransportToPosition.h"
#include "SignalType.h"

// Registers the common action type and the five concrete ones, each with its parent, its name and
// a function that makes an empty object. PelkoFCAutomationAction comes first, as the others name
// it as their parent; the five are siblings below it. Since the order sets the class numbers, a
// new type put between two entries shifts those after it, while one added at the end leaves them
// unchanged.
TYPED_OBJECT_DEFINE(PelkoFCAutomationAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "PelkoFCAutomationAction",
                    &newTypedObject<PelkoFCAutomationAction>)
TYPED_OBJECT_DEFINE(PFCAA_TransportToPosition, PelkoFCAutomationAction, SignalType::KIND_SIGNAL,
                    "PFCAA_TransportToPosition", &newTypedObject<PFCAA_TransportToPosition>)
TYPED_OBJECT_DEFINE(PFCAA_FractionStart, PelkoFCAutomationAction, SignalType::KIND_SIGNAL, "PFCAA_FractionStart",
                    &newTypedObject<PFCAA_FractionStart>)
TYPED_OBJECT_DEFINE(PFCAA_FractionEnd, PelkoFCAutomationAction, SignalType::KIND_SIGNAL, "PFCAA_FractionEnd",
                    &newTypedObject<PFCAA_FractionEnd>)
TYPED_OBJECT_DEFINE(PFCAA_LockTray, PelkoFCAutomationAction, SignalType::KIND_SIGNAL, "PFCAA_LockTray",
                    &newTypedObject<PFCAA_LockTray>)
TYPED_OBJECT_DEFINE(PFCAA_TransportAllocation, PelkoFCAutomationAction, SignalType::KIND_SIGNAL,
                    "PFCAA_TransportAllocation", &newTypedObject<PFCAA_TransportAllocation>)
