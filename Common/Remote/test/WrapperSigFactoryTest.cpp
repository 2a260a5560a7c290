#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FCClusterBroadcastSig.h"
#include "PartnerMessageSig.h"
#include "RemoteBytes.h"
#include "RemoteMessageKind.h"
#include "RemoteWrapperSig.h"
#include "SignalHandle.h"
#include "SignalType.h"
#include "WrapperSigFactory.h"

namespace
{
// What the factory of one service and kind makes: the class, its message kind and its payload.
struct FactoryRow
{
    std::string service;
    uint16_t kind;
    std::string className;
    uint32_t rmid;
    Bytes payload;
};

const std::string ZEROS8 = "00000000 00000000";

std::vector<FactoryRow> factoryRows()
{
    const std::string peakData = "0000 00001388 00000001 00000001 FFFFFFFF 002DC6C0 00000000";
    return {
        {"CanSlaveValve", 1, "CanSlaveValveCommandSig", 1, hex("0001 00000001")},
        {"CanSlaveValve", 2, "CanSlaveValveEventSig", 2, hex("0004 00000000")},
        {"PeakDetection", 1, "PeakDetDataSig", 1, hex(peakData)},
        {"PeakDetection", 2, "PeakDetEventSig", 2, hex("0000 00000000")},
        {"PeakDetection_2", 1, "PeakDet_2DataSig", 1, hex(peakData + "00000001")},
        {"PeakDetection_2", 2, "PeakDet_2EventSig", 2, hex("0000 00000000 00000001")},
        {"RemoteTemp", 2, "RemoteTemperatureSig", 2, hex("00000000 FFFF94F8")},
        {"SwitchValve1", 2, "RemoteValveFlowEventWrapperSig", 2, hex(ZEROS8 + ZEROS8)},
        {"WaitVolume", 2, "RemoteWaitVolumeEventWrapperSig", 2, hex("00 20" + ZEROS8)},
        {"WaitVolumeId2", 2, "RemoteWaitVolumeIDEventWrapperSig", 2, hex("00" + ZEROS8 + ZEROS8)},
        {"CountVolume", 2, "RemoteCountVolumeEventWrapperSig", 2, hex("00 00000000")},
        {"PressureWait", 2, "RemotePressureWaitEventWrapperSig", 2, hex(ZEROS8)},
        {"PressureInfo", 2, "RemotePressureInfoEventWrapperSig", 2, hex(ZEROS8)},
        {"HighPressLimit", 2, "RemotePressLimitEventWrapperSig", 2, hex(ZEROS8)},
        {"MaxFlowLimit", 2, "RemoteFlowLimitEventWrapperSig", 2, hex("00000000" + ZEROS8)},
        {"DevicePressLim", 2, "RemoteDevicePressEventWrapperSig", 2, hex(ZEROS8 + "457874446576696365 00")},
        {"Torvilan", 1, "RemoteTorvilanCommandSig", 1, hex("0000 0000 0000" + ZEROS8 + ZEROS8)},
        {"Torvilan", 2, "RemoteTorvilanEventSig", 2, hex("0000 0000")},
        {"MetPerformance", 2, "RemoteFlowProfileEventWrapperSig", 2, hex(ZEROS8 + ZEROS8)},
        {"CbltAndPres", 1, "RemoteCbltAndPressWrapperSig", 1, hex("00000000" + ZEROS8)},
        {"SFC-CbltAndPres", 1, "RemoteCbltAndPressWrapperSig", 1, hex("00000000" + ZEROS8)},
        {"ValvePath", 2, "RemoteValvePositionSig", 2, hex(ZEROS8)},
        {"ValvePath1", 2, "RemoteValvePositionSig", 2, hex(ZEROS8)},
        {"ValvePath2", 2, "RemoteValvePositionSig", 2, hex(ZEROS8)},
        {"ActualFlow", 1, "RemoteActFlowCmdWrapperSig", 1, hex("0000")},
        {"ActualFlow", 2, "RemoteActFlowEventWrapperSig", 2, hex("00000000 00")},
        {"FlowmetraFlow", 1, "RemoteFlowmetraFlowCmdSig", 1, plain(0, ZEROS8 + ZEROS8 + "00")},
        {"FlowmetraFlow", 2, "RemoteFlowmetraFlowEventSig", 2, plain(0, ZEROS8 + ZEROS8 + ZEROS8 + "0000 00")},
        {"GPIO", 1, "GPIOCommandSig", 1, hex("0000")},
        {"GPIO", 2, "GPIOEventSig", 2, hex("0000 0000 0000")},
        {"DQN_VOLT", 1, "GPIOCommandSig", 1, hex("0000")},
        {"DQN_VOLT", 2, "GPIOEventSig", 2, hex("0000 0000 0000")},
        {"FC_Broadcast", 13, "FCClusterBroadcastSig", 13, hex("0000 0000")},
        // Made for events, these keep the kind of their class.
        {"PressFreeze", 1, "RemotePressFreezeWrapperSig", 1, hex(ZEROS8)},
        {"PressFreeze", 2, "RemotePressFreezeWrapperSig", 1, hex(ZEROS8)},
        {"EquilTrigger", 1, "RemoteEquilTriggerWrapperSig", 1, hex("00000000" + ZEROS8)},
        {"EquilTrigger", 2, "RemoteEquilTriggerWrapperSig", 1, hex("00000000" + ZEROS8)},
    };
}

bool listed(const std::vector<FactoryRow>& rows, const std::string& service, uint16_t kind)
{
    for (const FactoryRow& row : rows)
    {
        if (row.service == service && row.kind == kind)
            return true;
    }
    return false;
}
}  // namespace

TEST(WrapperSigFactoryTest, EveryServiceRowMakesItsClassWithItsDefaults)
{
    for (const FactoryRow& row : factoryRows())
    {
        SCOPED_TRACE(row.service + " kind " + std::to_string(row.kind));
        const WrapperSigFactory factory = getWrapperSigFactory(row.service, row.kind);
        ASSERT_NE(nullptr, factory);
        SignalHandle<RemoteWrapperSig> signal(factory());
        ASSERT_NE(nullptr, signal);
        EXPECT_EQ(row.className, signal->getType().getName());
        EXPECT_EQ(row.rmid, signal->rmid);
        EXPECT_EQ(0u, signal->rsid);
        EXPECT_EQ(row.payload, bytesOf(*signal));
    }
    SignalHandle<RemoteWrapperSig> broadcast(getWrapperSigFactory("FC_Broadcast", BROADCAST)());
    auto* cluster = signalCast<FCClusterBroadcastSig>(broadcast.get());
    ASSERT_NE(nullptr, cluster);
    EXPECT_EQ(1u, cluster->BMId);
    EXPECT_EQ(getWrapperSigFactory("PressFreeze", WRAPPER_COMMAND), getWrapperSigFactory("PressFreeze", WRAPPER_EVENT));
}

TEST(WrapperSigFactoryTest, AKindThatARowDoesNotListAndANameThatIsNotExactGiveNothing)
{
    const std::vector<FactoryRow> rows = factoryRows();
    for (const FactoryRow& row : rows)
    {
        for (uint16_t kind : {uint16_t{1}, uint16_t{2}, uint16_t{13}, uint16_t{3}, uint16_t{255}, uint16_t{0}})
        {
            SCOPED_TRACE(row.service + " kind " + std::to_string(kind));
            EXPECT_EQ(listed(rows, row.service, kind), getWrapperSigFactory(row.service, kind) != nullptr);
        }
    }
    for (const char* name : {"gpio", "Gpio", "GPIO ", "torvilan", "ValvePath3", "PeakDetection_", "", "Unknown"})
    {
        SCOPED_TRACE(name);
        for (uint16_t kind : {uint16_t{1}, uint16_t{2}, uint16_t{13}})
            EXPECT_EQ(nullptr, getWrapperSigFactory(name, kind));
    }
}

TEST(WrapperSigFactoryTest, PartnerMessagesHaveOneClassOnEveryService)
{
    for (const char* name : {"GPIO", "Torvilan", "FC_Broadcast", "gpio", "", "NoSuchService"})
    {
        SCOPED_TRACE(name);
        const WrapperSigFactory factory = getWrapperSigFactory(name, WRAPPER_PARTNER);
        ASSERT_NE(nullptr, factory);
        SignalHandle<RemoteWrapperSig> signal(factory());
        EXPECT_NE(nullptr, signalCast<PartnerMessageSig>(signal.get()));
        EXPECT_EQ(uint32_t{WRAPPER_PARTNER}, signal->rmid);
        EXPECT_EQ(12u, SignalCodec::measureBody(*signal));
    }
}
