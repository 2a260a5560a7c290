/*
 * Registers the sequencer's signal classes as typed objects and supplies their constructors. Each
 * registration ties a class to its base, its name and a make<T> factory, so an object can be made
 * from its type entry without naming the class. The signals carry values from sender to receiver
 * and have little logic of their own. The exceptions are CosyEndSignal, which records its sender
 * when built, and AwaitSyncsSig, which can print its sync numbers and pick out one of them.
 */
#include "ClearSig.h"
#include "CosyEndSignal.h"
#include "CosyListSignals.h"
#include "ListSelectorSignals.h"
#include "MapSyncSig.h"
#include "OSUtilProcessInfo.h"
#include "SignalType.h"
#include "StartInternalSignal.h"
#include "StopInternalSignal.h"
#include "SyncManagerSignals.h"

#include <algorithm>
#include <cstdio>

namespace
{
// Builds with the default constructor, which is why each signal registered here has one beside its
// filling constructor.
template <class T>
TypedObject* make()
{
    return new T();
}
}  // namespace

TYPED_OBJECT_DEFINE(CosyEndSignal, SigBase, SignalType::KIND_SIGNAL, "CosyEndSignal", &make<CosyEndSignal>)
TYPED_OBJECT_DEFINE(StartInternalSignal, SigContainer, SignalType::KIND_SIGNAL, "StartInternalSignal",
                    &make<StartInternalSignal>)
TYPED_OBJECT_DEFINE(StopInternalSignal, SigBase, SignalType::KIND_SIGNAL, "StopInternalSignal",
                    &make<StopInternalSignal>)

CosyEndSignal::CosyEndSignal()
{
    // The sender is the process that constructs the signal, so build it in the process that is
    // ending. TestEndSignal inherits this through its base constructor.
    setSender(OSUtil::GetCurrentPid());
}
CosyEndSignal::~CosyEndSignal() = default;

StartInternalSignal::StartInternalSignal() = default;
StartInternalSignal::StartInternalSignal(const std::string& selector, int32_t endSync, int32_t analysisStamp)
    : selector(selector), endSync(endSync), analysisStamp(analysisStamp)
{
}
StartInternalSignal::~StartInternalSignal() = default;

StopInternalSignal::StopInternalSignal() = default;
StopInternalSignal::StopInternalSignal(const std::string& selector) : selector(selector) {}
StopInternalSignal::~StopInternalSignal() = default;

TYPED_OBJECT_DEFINE(CosyListSignal, SigBase, SignalType::KIND_SIGNAL, "CosyListSignal", &make<CosyListSignal>)
TYPED_OBJECT_DEFINE(StartSignal, CosyListSignal, SignalType::KIND_SIGNAL, "StartSignal", &make<StartSignal>)
TYPED_OBJECT_DEFINE(StopSignal, CosyListSignal, SignalType::KIND_SIGNAL, "StopSignal", &make<StopSignal>)
TYPED_OBJECT_DEFINE(DeleteSignal, CosyListSignal, SignalType::KIND_SIGNAL, "DeleteSignal", &make<DeleteSignal>)
TYPED_OBJECT_DEFINE(TestEndSignal, CosyEndSignal, SignalType::KIND_SIGNAL, "TestEndSignal", &make<TestEndSignal>)
TYPED_OBJECT_DEFINE(ClearSig, SigBase, SignalType::KIND_SIGNAL, "ClearSig", &make<ClearSig>)
TYPED_OBJECT_DEFINE(MapSyncSig, SigBase, SignalType::KIND_SIGNAL, "MapSyncSig", &make<MapSyncSig>)

CosyListSignal::CosyListSignal() = default;
CosyListSignal::CosyListSignal(CosyInstruction* instruction, const std::string& listName)
    : instruction(instruction), listName(listName)
{
}
CosyListSignal::~CosyListSignal() = default;
StartSignal::~StartSignal() = default;
StopSignal::~StopSignal() = default;

DeleteSignal::DeleteSignal() = default;
// A delete is addressed by list rather than by instruction, so the base gets a null instruction;
// receivers that handle a plain CosyListSignal have to expect that.
DeleteSignal::DeleteSignal(CosyList* list, const std::string& listName) : CosyListSignal(nullptr, listName), list(list)
{
}
DeleteSignal::~DeleteSignal() = default;

TestEndSignal::TestEndSignal() = default;
TestEndSignal::~TestEndSignal() = default;

ClearSig::ClearSig() = default;
ClearSig::~ClearSig() = default;

MapSyncSig::MapSyncSig() = default;
MapSyncSig::MapSyncSig(int32_t sync, int32_t target) : sync(sync), target(target) {}
MapSyncSig::~MapSyncSig() = default;

TYPED_OBJECT_DEFINE(AwaitSyncsSig, SigBase, SignalType::KIND_SIGNAL, "AwaitSyncsSig", &make<AwaitSyncsSig>)
TYPED_OBJECT_DEFINE(CheckSyncSig, AwaitSyncsSig, SignalType::KIND_SIGNAL, "CheckSyncSig", &make<CheckSyncSig>)
TYPED_OBJECT_DEFINE(WithDrawSignal, SigContainer, SignalType::KIND_SIGNAL, "WithDrawSignal", &make<WithDrawSignal>)

AwaitSyncsSig::AwaitSyncsSig() = default;
// The numbers are copied out of the caller's array, which need not outlive the call. A negative
// count is taken as 0, since syncs + count would otherwise lie before syncs and form an invalid
// range.
AwaitSyncsSig::AwaitSyncsSig(int32_t consumer, const int32_t* syncs, int32_t count, uint8_t consumeMode,
                             int32_t listWord)
    : awaited(syncs, syncs + std::max(count, 0)), consumeMode(consumeMode), consumer(consumer), listWord(listWord)
{
}
AwaitSyncsSig::~AwaitSyncsSig() = default;

// Consumer 26 awaiting syncs 3 and 5 gives "list: 0x1a {3,5,}" and a newline; the comma after the
// last number stays.
std::string AwaitSyncsSig::toText() const
{
    char head[32];
    // The fixed text plus at most eight hex digits fits well within 32 bytes.
    std::snprintf(head, sizeof head, "list: 0x%x {", static_cast<unsigned>(consumer));
    std::string text = head;
    for (int32_t sync : awaited)
        text += std::to_string(sync) + ",";
    return text + "}\n";
}

// Prefers a sync that was already found over one still awaited, and gives 0 when both collections
// are empty.
int32_t AwaitSyncsSig::firstSync() const
{
    if (!found.empty())
        return *found.begin();
    return awaited.empty() ? 0 : *awaited.begin();
}

// The base constructor knows nothing of checking, so the mode is set afterwards; a check made by
// the factory then behaves like one made with arguments.
CheckSyncSig::CheckSyncSig() : AwaitSyncsSig() { consumeMode = CHECK_ONLY; }
CheckSyncSig::CheckSyncSig(int32_t consumer, const int32_t* syncs, int32_t count, int32_t listWord)
    : AwaitSyncsSig(consumer, syncs, count, CHECK_ONLY, listWord)
{
}
CheckSyncSig::~CheckSyncSig() = default;

WithDrawSignal::WithDrawSignal() = default;
WithDrawSignal::~WithDrawSignal() = default;

TYPED_OBJECT_DEFINE(GetListSelectorSignal, SigBase, SignalType::KIND_SIGNAL, "GetListSelectorSignal",
                    &make<GetListSelectorSignal>)
TYPED_OBJECT_DEFINE(SetListSelectorSignal, SigBase, SignalType::KIND_SIGNAL, "SetListSelectorSignal",
                    &make<SetListSelectorSignal>)

GetListSelectorSignal::GetListSelectorSignal() = default;
GetListSelectorSignal::GetListSelectorSignal(const std::string& selector) : selector(selector) {}
GetListSelectorSignal::~GetListSelectorSignal() = default;

SetListSelectorSignal::SetListSelectorSignal() = default;
SetListSelectorSignal::SetListSelectorSignal(const std::string& selector, const std::string& listName)
    : selector(selector), listName(listName)
{
}
SetListSelectorSignal::~SetListSelectorSignal() = default;
