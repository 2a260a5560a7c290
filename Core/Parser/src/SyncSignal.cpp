#include "SyncSignal.h"

#include "OSUtilProcessInfo.h"
#include "SignalType.h"
#include "SyncBusMessage.h"

#include <atomic>

TYPED_OBJECT_DEFINE(SyncSignal, SigBase, SignalType::KIND_SIGNAL, SyncSignal::CLASS_ID, "SyncSignal",
                    &newTypedObject<SyncSignal>)

namespace
{
// Written once by the sequencer, read by every sending process.
std::atomic<SyncSignal::Resolver> resolver{nullptr};
std::atomic<SyncSignal::NotifyHook> notifyHook{nullptr};
}  // namespace

SyncSignal::SyncSignal() = default;

SyncSignal::SyncSignal(bool flag, int32_t syncNumber, int32_t analysisStamp)
    : flag(flag), syncNumber(syncNumber), analysisStamp(analysisStamp)
{
}

SyncSignal::~SyncSignal() = default;

void SyncSignal::Send(int32_t)
{
    const Resolver resolve = resolver.load();
    const int32_t destination = resolve != nullptr ? resolve(*this) : 0;
    if (destination == 0 || syncNumber == 0)
    {
        free();
        return;
    }
    if (const NotifyHook notify = notifyHook.load())
        notify(OSUtil::GetCurrentPid(), syncNumber);
    SigBase::Send(destination);
}

void SyncSignal::SerializeData(int32_t mode, uint8_t*& cursor, uint32_t& remaining)
{
    SigBase::SerializeData(mode, cursor, remaining);
    serializeBool(flag, mode, cursor, remaining);
    serializeI32(syncNumber, mode, cursor, remaining);
    serializeI32(analysisStamp, mode, cursor, remaining);
}

void SyncSignal::setSyncResolver(Resolver function)
{
    resolver.store(function);
}

void SyncSignal::setSyncNotifyHook(NotifyHook hook)
{
    notifyHook.store(hook);
}

std::array<uint8_t, 8> SyncSignal::busWord(int32_t number) const
{
    return SyncBusMessage::sync(number, analysisStamp).encode();
}
