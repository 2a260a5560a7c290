// The concurrent transport's signal and action types, registered in one place so that their class numbers
// follow one another in this order.
#include "ConcurrTrnspAct_Allocate.h"
#include "ConcurrTrnspAct_CalibCmd.h"
#include "ConcurrTrnspAct_ClientConfig.h"
#include "ConcurrTrnspAct_ControlFractionValve.h"
#include "ConcurrTrnspAct_MoveToPos.h"
#include "ConcurrTrnspAct_MoveToolNeedle.h"
#include "ConcurrTrnspAllocationGranted.h"
#include "ConcurrTrnspAsyncNotification.h"
#include "SignalType.h"

// Each entry ties a class to its base, its signal kind, its name and a factory. The factory is
// given no constructor arguments, which is why the classes have default constructors with neutral
// values such as handle 0 or PID -1. Six entries derive from ConcurrentTransportAction, which is
// itself registered last; the granted and notification signals derive directly from SigBase. An
// entry added in the middle shifts the numbers behind it: one placed before
// ConcurrTrnspAct_MoveToPos, now fifth, makes that sixth and moves the four after it as well. Add
// new types at the end to keep the existing numbers within this list.
TYPED_OBJECT_DEFINE(ConcurrTrnspAct_Allocate, ConcurrentTransportAction, SignalType::KIND_SIGNAL,
                    "ConcurrTrnspAct_Allocate", &newTypedObject<ConcurrTrnspAct_Allocate>)
TYPED_OBJECT_DEFINE(ConcurrTrnspAct_CalibCmd, ConcurrentTransportAction, SignalType::KIND_SIGNAL,
                    "ConcurrTrnspAct_CalibCmd", &newTypedObject<ConcurrTrnspAct_CalibCmd>)
TYPED_OBJECT_DEFINE(ConcurrTrnspAct_ClientConfig, ConcurrentTransportAction, SignalType::KIND_SIGNAL,
                    "ConcurrTrnspAct_ClientConfig", &newTypedObject<ConcurrTrnspAct_ClientConfig>)
TYPED_OBJECT_DEFINE(ConcurrTrnspAct_ControlFractionValve, ConcurrentTransportAction, SignalType::KIND_SIGNAL,
                    "ConcurrTrnspAct_ControlFractionValve", &newTypedObject<ConcurrTrnspAct_ControlFractionValve>)
TYPED_OBJECT_DEFINE(ConcurrTrnspAct_MoveToPos, ConcurrentTransportAction, SignalType::KIND_SIGNAL,
                    "ConcurrTrnspAct_MoveToPos", &newTypedObject<ConcurrTrnspAct_MoveToPos>)
TYPED_OBJECT_DEFINE(ConcurrTrnspAct_MoveToolNeedle, ConcurrentTransportAction, SignalType::KIND_SIGNAL,
                    "ConcurrTrnspAct_MoveToolNeedle", &newTypedObject<ConcurrTrnspAct_MoveToolNeedle>)
TYPED_OBJECT_DEFINE(ConcurrTrnspAllocationGranted, SigBase, SignalType::KIND_SIGNAL, "ConcurrTrnspAllocationGranted",
                    &newTypedObject<ConcurrTrnspAllocationGranted>)
TYPED_OBJECT_DEFINE(ConcurrTrnspAsyncNotification, SigBase, SignalType::KIND_SIGNAL, "ConcurrTrnspAsyncNotification",
                    &newTypedObject<ConcurrTrnspAsyncNotification>)
TYPED_OBJECT_DEFINE(ConcurrentTransportAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL,
                    "ConcurrentTransportAction", &newTypedObject<ConcurrentTransportAction>)
