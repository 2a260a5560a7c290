/*
 * Carries a control command with a pointer argument; RunnableObject leaves its receive loop on
 * COMMAND_KILL.
 */
#include "SigProcessCtrl.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(SigProcessCtrl, SigBase, SignalType::KIND_SIGNAL, SigProcessCtrl::CLASS_ID, "SigProcessCtrl",
                    &newTypedObject<SigProcessCtrl>)

SigProcessCtrl::SigProcessCtrl() : mCommand(COMMAND_NONE), mArgument(nullptr) {}

void SigProcessCtrl::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SigBase::SerializeData(mode, cursor, remaining);
    serializeI32(mCommand, mode, cursor, remaining);
    // Only the low 32 bits of the pointer are written. The word holds its place in the layout, and
    // a read steps over it.
    uint32_t argumentWord = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(mArgument));
    serializeU32(argumentWord, mode, cursor, remaining);
    if (mode == MODE_READ) {
        // A process object cannot be rebuilt from a stream word.
        mArgument = nullptr;
    }
}
