#include "OpSeqTestSupport.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(TestJobAction, OpSeqActionGeneric, SignalType::KIND_SIGNAL, "TestJobAction",
                    &newTypedObject<TestJobAction>)
