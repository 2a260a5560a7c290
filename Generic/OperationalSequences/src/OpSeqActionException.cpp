/*
 * A locked action that always passes false for failIfLocked; locking and execution are those of
 * OpSeqActionLocked.
 */
#include "OpSeqActionException.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(OpSeqActionException, OpSeqActionLocked, SignalType::KIND_SIGNAL, "OpSeqActionException",
                    &newTypedObject<OpSeqActionException>)

OpSeqActionException::OpSeqActionException(const char* name) : OpSeqActionLocked(false, name) {}

OpSeqActionException::~OpSeqActionException() = default;
