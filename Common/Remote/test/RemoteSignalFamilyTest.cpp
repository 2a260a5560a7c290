/*
 * Runs the whole family of remote signals through one table that gives each class a maker, its
 * expected kind and its default bytes. The first two tests build a fresh object per row and check
 * its registration, serialized form and answers to class queries. The last test looks at
 * live-instance counts along one inheritance chain. A changed default, field order or base class
 * therefore shows up as a mismatch in a named row.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CanSlaveValveSig.h"
#include "FCClusterBroadcastSig.h"
#include "GPIOCommandSig.h"
#include "GPIOEventSig.h"
#include "KernoraRemoteSig.h"
#include "PartnerMessageSig.h"
#include "PeakDetDataSig.h"
#include "PeakDetEventSig.h"
#include "PeakDet_2DataSig.h"
#include "PeakDet_2EventSig.h"
#include "RemoteActFlowCmdWrapperSig.h"
#include "RemoteActFlowEventSig.h"
#include "RemoteAnalogOutCommandSig.h"
#include "RemoteAnalogOutDataSig.h"
#include "RemoteAnalogOutListSig.h"
#include "RemoteBytes.h"
#include "RemoteCbltAndPressWrapperSig.h"
#include "RemoteCountVolumeEventSig.h"
#include "RemoteDevicePressEventSig.h"
#include "RemoteDqnValvePosSig.h"
#include "RemoteEquilTriggerWrapperSig.h"
#include "RemoteFlowLimitEventSig.h"
#include "RemoteFlowProfileEventSig.h"
#include "RemoteFlowmetraFlowCmdSig.h"
#include "RemoteFlowmetraFlowEventSig.h"
#include "RemotePressFreezeWrapperSig.h"
#include "RemotePressLimitEventSig.h"
#include "RemotePressureInfoEventSig.h"
#include "RemotePressureWaitEventSig.h"
#include "RemoteTemperatureSig.h"
#include "RemoteTorvilanCommandSig.h"
#include "RemoteTorvilanEventSig.h"
#include "RemoteValveFlowEventSig.h"
#include "RemoteValvePositionSig.h"
#include "RemoteWaitVolumeEventSig.h"
#include "RemoteWaitVolumeIDEventSig.h"
#include "SignalHandle.h"
#include "SignalType.h"
#include "TraceOS.h"

namespace
{
using Maker = std::function<SigBase*()>;

// Creates nothing itself; each call of the returned maker gives a new default-constructed object,
// which the caller must take over. Signal has to derive from SigBase for the pointer to convert.
template <class Signal>
Maker made()
{
    return [] { return new Signal(); };
}

template <class Signal>
Maker filled(std::function<void(Signal&)> fill)
{
    return [fill] {
        auto* signal = new Signal();
        fill(*signal);
        return signal;
    };
}

// For classes whose table row needs constructor arguments. They are captured by value, so the
// maker still works after the temporaries passed in, such as uint8_t{7}, are gone.
template <class Signal, class... Args>
Maker constructed(Args... args)
{
    return [=] { return new Signal(args...); };
}

// One class with its default form: the registered name, the message kind of a wrapper (0 for a plain
// signal), the members of the family it derives from, and the bytes it writes when made with its
// defaults.
struct FamilyMember
{
    std::string name;
    Maker make;
    // RemoteWrapperSig also has 0 here although it is a wrapper, which is why the tests below
    // compare its name as well.
    uint32_t kind;
    // Lists only bases such as PeakDetDataSig. RemoteSig and RemoteWrapperSig are left out,
    // because the chain test checks those two for every row.
    std::vector<uint32_t> bases;
    // The body without the four-byte class number. It is empty for the two wrapper bases, which
    // write nothing.
    Bytes defaults;
};

// The table is built anew on each call, so the classId() values in it are asked for at run time
// and need no literals here.
std::vector<FamilyMember> familyMembers()
{
    // Eight zero bytes as hex text. Spaces do not count, so pieces can be joined freely: "00 20" +
    // zeros8 is ten bytes, and "00" + zeros8 is nine.
    const std::string zeros8 = "00000000 00000000";
    // Rows with plain expect the 23 bytes of a RemoteSig followed by the given tail, while rows
    // with hex expect the given bytes alone. The two Flowmetra rows use plain although they are
    // wrappers, which makes the command 23 + 17 = 40 bytes long. A wrapper does not always repeat
    // the tail of its plain twin: RemoteWaitVolumeEventSig adds nine bytes, but its wrapper writes
    // ten.
    return {
        {"RemoteSig", made<RemoteSig>(), 0, {}, plain(0, "")},
        {"KernoraRemoteSig", made<KernoraRemoteSig>(), 0, {}, plain(0, "0000 00000000")},
        {"RemoteAnalogOutCommandSig",
         made<RemoteAnalogOutCommandSig>(),
         0,
         {},
         plain(0, "00 01 00000001 00000001 01 0000000000000000 3FF0000000000000")},
        {"RemoteAnalogOutDataSig", made<RemoteAnalogOutDataSig>(), 0, {}, plain(0, "00")},
        {"RemoteAnalogOutListSig", made<RemoteAnalogOutListSig>(), 0, {}, plain(0, "00000000")},
        {"RemoteDqnValvePosSig", made<RemoteDqnValvePosSig>(), 0, {}, plain(0, "0000 0000")},
        {"RemotePressLimitEventSig", made<RemotePressLimitEventSig>(), 0, {}, plain(0, zeros8)},
        {"RemoteFlowLimitEventSig", made<RemoteFlowLimitEventSig>(), 0, {}, plain(0, "00000000" + zeros8)},
        {"RemoteActFlowEventSig", made<RemoteActFlowEventSig>(), 0, {}, plain(0, "00000000 00")},
        {"RemoteValveFlowEventSig", made<RemoteValveFlowEventSig>(), 0, {}, plain(0, zeros8 + zeros8)},
        {"RemoteCountVolumeEventSig", made<RemoteCountVolumeEventSig>(), 0, {}, plain(0, "00 00000000")},
        {"RemotePressureInfoEventSig", made<RemotePressureInfoEventSig>(), 0, {}, plain(0, zeros8)},
        {"RemotePressureWaitEventSig", made<RemotePressureWaitEventSig>(), 0, {}, plain(0, zeros8)},
        {"RemoteWaitVolumeEventSig", made<RemoteWaitVolumeEventSig>(), 0, {}, plain(0, "00" + zeros8)},
        {"RemoteWaitVolumeIDEventSig", made<RemoteWaitVolumeIDEventSig>(), 0, {}, plain(0, "00" + zeros8 + zeros8)},
        {"RemoteDevicePressEventSig", made<RemoteDevicePressEventSig>(), 0, {}, plain(0, zeros8 + "00")},
        {"RemoteFlowProfileEventSig", made<RemoteFlowProfileEventSig>(), 0, {}, plain(0, zeros8 + zeros8)},
        {"RemoteWrapperSig", made<RemoteWrapperSig>(), 0, {}, {}},
        {"RemotePressLimitEventWrapperSig", made<RemotePressLimitEventWrapperSig>(), 2, {}, hex(zeros8)},
        {"RemoteFlowLimitEventWrapperSig", made<RemoteFlowLimitEventWrapperSig>(), 2, {}, hex("00000000" + zeros8)},
        {"RemoteActFlowEventWrapperSig", made<RemoteActFlowEventWrapperSig>(), 2, {}, hex("00000000 00")},
        {"RemoteActFlowCmdWrapperSig", made<RemoteActFlowCmdWrapperSig>(), 1, {}, hex("0000")},
        {"RemoteValveFlowEventWrapperSig", made<RemoteValveFlowEventWrapperSig>(), 2, {}, hex(zeros8 + zeros8)},
        {"RemoteCountVolumeEventWrapperSig", made<RemoteCountVolumeEventWrapperSig>(), 2, {}, hex("00 00000000")},
        {"RemotePressureInfoEventWrapperSig", made<RemotePressureInfoEventWrapperSig>(), 2, {}, hex(zeros8)},
        {"RemotePressureWaitEventWrapperSig", made<RemotePressureWaitEventWrapperSig>(), 2, {}, hex(zeros8)},
        {"RemoteWaitVolumeEventWrapperSig", made<RemoteWaitVolumeEventWrapperSig>(), 2, {}, hex("00 20" + zeros8)},
        {"RemoteWaitVolumeIDEventWrapperSig",
         made<RemoteWaitVolumeIDEventWrapperSig>(),
         2,
         {},
         hex("00" + zeros8 + zeros8)},
        {"RemoteDevicePressEventWrapperSig", made<RemoteDevicePressEventWrapperSig>(), 2, {}, hex(zeros8 + "00")},
        {"RemoteFlowProfileEventWrapperSig", made<RemoteFlowProfileEventWrapperSig>(), 2, {}, hex(zeros8 + zeros8)},
        {"RemoteCbltAndPressWrapperSig", made<RemoteCbltAndPressWrapperSig>(), 1, {}, hex("00000000" + zeros8)},
        {"RemotePressFreezeWrapperSig", made<RemotePressFreezeWrapperSig>(), 1, {}, hex(zeros8)},
        {"RemoteEquilTriggerWrapperSig", made<RemoteEquilTriggerWrapperSig>(), 1, {}, hex("00000000" + zeros8)},
        {"PartnerMessageSig", made<PartnerMessageSig>(), 10, {}, hex("00000000" + zeros8)},
        {"RemoteTemperatureSig", made<RemoteTemperatureSig>(), 2, {}, hex("00000000 FFFF94F8")},
        {"GPIOCommandSig", made<GPIOCommandSig>(), 1, {}, hex("0000")},
        {"GPIOEventSig", made<GPIOEventSig>(), 2, {}, hex("0000 0000 0000")},
        {"PeakDetDataSig",
         made<PeakDetDataSig>(),
         1,
         {},
         hex("0000 00001388 00000001 00000001 FFFFFFFF 002DC6C0 00000000")},
        {"PeakDet_2DataSig",
         made<PeakDet_2DataSig>(),
         1,
         {PeakDetDataSig::classId()},
         hex("0000 00001388 00000001 00000001 FFFFFFFF 002DC6C0 00000000 00000001")},
        {"PeakDetEventSig", made<PeakDetEventSig>(), 2, {}, hex("0000 00000000")},
        {"PeakDet_2EventSig",
         made<PeakDet_2EventSig>(),
         2,
         {PeakDetEventSig::classId()},
         hex("0000 00000000 00000001")},
        {"CanSlaveValveCommandSig", made<CanSlaveValveCommandSig>(), 1, {}, hex("0000 00000000")},
        {"CanSlaveValveEventSig", made<CanSlaveValveEventSig>(), 2, {}, hex("0000 00000000")},
        {"RemoteValvePositionSig", made<RemoteValvePositionSig>(), 2, {}, hex(zeros8)},
        {"RemoteBroadcastMessageSig", constructed<RemoteBroadcastMessageSig>(uint8_t{7}), 13, {}, {}},
        {"FCClusterBroadcastSig",
         constructed<FCClusterBroadcastSig>(int16_t{0}, int16_t{0}),
         13,
         {RemoteBroadcastMessageSig::classId()},
         hex("0000 0000")},
        {"RemoteFlowmetraFlowCmdSig", made<RemoteFlowmetraFlowCmdSig>(), 1, {}, plain(0, zeros8 + zeros8 + "00")},
        {"RemoteFlowmetraFlowEventSig",
         made<RemoteFlowmetraFlowEventSig>(),
         2,
         {},
         plain(0, zeros8 + zeros8 + zeros8 + "0000 00")},
        {"RemoteTorvilanCommandSig", made<RemoteTorvilanCommandSig>(), 1, {}, hex("0000 0000 0000" + zeros8 + zeros8)},
        {"RemoteTorvilanEventSig", made<RemoteTorvilanEventSig>(), 2, {}, hex("0000 0000")},
    };
}
}  // namespace

TEST(RemoteSignalFamilyTest, EveryMemberIsRegisteredUnderItsNameAndWritesItsDefaults)
{
    for (const FamilyMember& member : familyMembers())
    {
        SCOPED_TRACE(member.name);
        // The handle takes the new object, so each row starts from untouched defaults and shares
        // nothing with the row before.
        SignalHandle<> signal(member.make());
        EXPECT_EQ(member.name, signal->getType().getName());
        EXPECT_EQ(SignalType::KIND_SIGNAL, signal->getType().getKind());
        EXPECT_EQ(member.defaults, bytesOf(*signal));
        // The cast, not the table, picks the branch. A class that claims to be a wrapper but has
        // kind 0 in its row is then caught by the rmid comparison, unless its rmid is 0 as well.
        if (auto* wrapper = signalCast<RemoteWrapperSig>(signal.get()))
        {
            EXPECT_EQ(member.kind, wrapper->rmid);
            EXPECT_EQ(0u, wrapper->rsid);
            // Every wrapper that is sent has a payload the broker can carry; only the two bases have none.
            const bool base = member.name == "RemoteWrapperSig" || member.name == "RemoteBroadcastMessageSig";
            // Both sides must agree: FCClusterBroadcastSig with four bytes gives true on both, and
            // the bare wrapper with none gives false on both. The upper bound means that a field
            // added to a wrapper can fail here even after its row is updated.
            EXPECT_EQ(!base, member.defaults.size() >= 1 && member.defaults.size() <= RemoteWrapperSig::MAX_PAYLOAD);
        }
        else
        {
            // A row with a non-zero kind lands here only if its cast to RemoteWrapperSig failed.
            // RemoteWrapperSig itself would pass with its 0, so its cast is covered by the class
            // query in the next test.
            EXPECT_EQ(0u, member.kind) << "a wrapper that fails its own class test";
        }
    }
}

TEST(RemoteSignalFamilyTest, WrappersAnswerForTheirChainButNotForRemoteSigAndPlainMembersForRemoteSig)
{
    const uint32_t remoteSig = RemoteSig::CLASS_ID;
    const uint32_t wrapperSig = RemoteWrapperSig::classId();
    for (const FamilyMember& member : familyMembers())
    {
        SCOPED_TRACE(member.name);
        SignalHandle<> signal(member.make());
        const uint32_t own = signal->getType().getClassId();
        // Kind 0 alone would count the wrapper base as a plain signal, so its name is checked too.
        // The other base, RemoteBroadcastMessageSig, has kind 13 and needs no exception.
        const bool wrapper = member.kind != 0 || member.name == "RemoteWrapperSig";
        EXPECT_TRUE(signal->isKindOf(own));
        EXPECT_EQ(wrapper, signal->isKindOf(wrapperSig));
        EXPECT_TRUE(signal->isKindOf(SigBase::classId()));
        for (uint32_t base : member.bases)
            EXPECT_TRUE(signal->isKindOf(base)) << base;
        // The two groups exclude each other: a row answers either for RemoteWrapperSig or for
        // RemoteSig. Code that looks for RemoteSig by class query therefore does not pick up
        // wrappers, and signalCast has to give the same answer.
        EXPECT_EQ(!wrapper, signal->isKindOf(remoteSig));
        EXPECT_EQ(!wrapper, signalCast<RemoteSig>(signal.get()) != nullptr);
        // A member never answers for a sibling class.
        EXPECT_FALSE(signal->isKindOf(own == KernoraRemoteSig::CLASS_ID ? RemoteDqnValvePosSig::CLASS_ID
                                                                        : KernoraRemoteSig::CLASS_ID));
    }
    // Both PeakDet_2 classes extend an older class, but the event must answer for PeakDetEventSig
    // only and not for the data side.
    PeakDet_2EventSig event;
    EXPECT_FALSE(event.isKindOf(PeakDetDataSig::classId()));
}

TEST(RemoteSignalFamilyTest, EveryConstructorCountsOneInstancePerClassLevel)
{
    // The chain from RemoteSig down to FCClusterBroadcastSig. RemoteSig is counted here although a
    // wrapper does not answer for it in a class query: the counts follow the constructors that
    // run, not isKindOf.
    const std::vector<uint32_t> levels = {RemoteSig::CLASS_ID, RemoteWrapperSig::classId(),
                                          RemoteBroadcastMessageSig::classId(), FCClusterBroadcastSig::classId()};
    // Switched on before the first count is read, so that the baseline and the later counts are
    // taken under the same setting.
    TraceOS::SetSwitch(true);
    // Counts are compared with a baseline and not with 0 or 1, because other instances may be
    // alive when the test starts.
    std::vector<int32_t> before;
    for (uint32_t level : levels)
        before.push_back(TraceOS::GetLiveCount(level));
    {
        // One object must raise each level by exactly one; a constructor that counted twice, or
        // under its base's number, would break the sum at some level.
        FCClusterBroadcastSig signal(1, 2);
        for (size_t i = 0; i < levels.size(); ++i)
            EXPECT_EQ(before[i] + 1, TraceOS::GetLiveCount(levels[i])) << levels[i];
    }
    // The inner block has ended and destroyed the signal, so every level must be back at its
    // baseline. A destructor that skips its level would leave the count one too high.
    for (size_t i = 0; i < levels.size(); ++i)
        EXPECT_EQ(before[i], TraceOS::GetLiveCount(levels[i])) << levels[i];
}
