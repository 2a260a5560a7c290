#include <gtest/gtest.h>

#include <functional>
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

namespace
{
using Maker = std::function<SigBase*()>;

// One payload variant: a signal filled with values that differ from every default, the form it is read
// into (as the broker makes it), and the exact bytes of the variant. shortForm is the length of a
// shorter stream that is a form of its own (0 for none).
struct PayloadCase
{
    std::string label;
    Maker filled;
    Maker blank;
    Bytes bytes;
    size_t shortForm = 0;
};

template <class Signal, class... Args>
Maker make(Args... args)
{
    return [=] { return new Signal(args...); };
}

template <class Signal, class Fill>
Maker fill(Fill filler)
{
    return [filler] {
        auto* signal = new Signal();
        filler(*signal);
        return signal;
    };
}

Maker torvilan(uint16_t hardware, uint16_t command, std::function<void(RemoteTorvilanCommandSig&)> more)
{
    return [=] {
        auto* signal = new RemoteTorvilanCommandSig(hardware, command);
        signal->setReply(RemoteTorvilanCommandSig::ERR_BUSY);
        more(*signal);
        return signal;
    };
}

void nothing(RemoteTorvilanCommandSig&) {}

std::vector<PayloadCase> payloadCases()
{
    using Command = RemoteTorvilanCommandSig;
    using Event = RemoteTorvilanEventSig;
    return {
        {"RemoteSig", fill<RemoteSig>([](RemoteSig& s) { s.rsid = 0x8A41; }), make<RemoteSig>(), plain(0x8A41, "")},
        {"KernoraRemoteSig", fill<KernoraRemoteSig>([](KernoraRemoteSig& s) {
             s.rsid = 3;
             s.data16 = 0x0102;
             s.data32 = 0x03040506;
         }),
         make<KernoraRemoteSig>(), plain(3, "0102 03040506")},
        {"RemoteAnalogOutCommandSig", fill<RemoteAnalogOutCommandSig>([](RemoteAnalogOutCommandSig& s) {
             s.setChannel(7);
             s.setActive(false);
             s.setScale(Rational(3, 4));
             s.setMode(2);
             s.setValues(1.5, -2.0);
         }),
         make<RemoteAnalogOutCommandSig>(), plain(0, "07 00 00000003 00000004 02 3FF8000000000000 C000000000000000")},
        {"RemoteAnalogOutDataSig", fill<RemoteAnalogOutDataSig>([](RemoteAnalogOutDataSig& s) {
             s.setValues({0x123456, 5});
         }),
         make<RemoteAnalogOutDataSig>(), plain(0, "02 123456 000005")},
        {"RemoteDqnValvePosSig", make<RemoteDqnValvePosSig>(int16_t{1}, int16_t{-2}), make<RemoteDqnValvePosSig>(),
         plain(0, "0001 FFFE")},
        {"RemotePressLimitEventSig", make<RemotePressLimitEventSig>(uint16_t{0x0102}, 3u, 0x10000u),
         make<RemotePressLimitEventSig>(), plain(0x0102, "00000003 00010000")},
        {"RemotePressLimitEventWrapperSig", make<RemotePressLimitEventWrapperSig>(uint16_t{0x0102}, 3u, 0x10000u),
         make<RemotePressLimitEventWrapperSig>(), hex("00000003 00010000")},
        {"RemoteFlowLimitEventSig", make<RemoteFlowLimitEventSig>(uint16_t{5}, 1u, 2.5),
         make<RemoteFlowLimitEventSig>(), plain(5, "00000001 4004000000000000")},
        {"RemoteFlowLimitEventWrapperSig", make<RemoteFlowLimitEventWrapperSig>(uint16_t{5}, 1u, 2.5),
         make<RemoteFlowLimitEventWrapperSig>(), hex("00000001 4004000000000000")},
        {"RemoteActFlowEventSig", make<RemoteActFlowEventSig>(uint16_t{6}, 1234u, uint8_t{2}),
         make<RemoteActFlowEventSig>(), plain(6, "000004D2 02")},
        {"RemoteActFlowEventWrapperSig", make<RemoteActFlowEventWrapperSig>(uint16_t{6}, 1234u, uint8_t{2}),
         make<RemoteActFlowEventWrapperSig>(), hex("000004D2 02")},
        {"RemoteActFlowCmdWrapperSig", make<RemoteActFlowCmdWrapperSig>(uint16_t{6}, uint16_t{1}),
         make<RemoteActFlowCmdWrapperSig>(), hex("0001")},
        {"RemoteValveFlowEventSig",
         make<RemoteValveFlowEventSig>(uint16_t{7}, int16_t{1}, int16_t{-1}, int16_t{2}, int16_t{-2}, 100000, -100000),
         make<RemoteValveFlowEventSig>(), plain(7, "0001 FFFF 0002 FFFE 000186A0 FFFE7960")},
        {"RemoteValveFlowEventWrapperSig",
         make<RemoteValveFlowEventWrapperSig>(uint16_t{7}, int16_t{1}, int16_t{-1}, int16_t{2}, int16_t{-2}, 100000,
                                              -100000),
         make<RemoteValveFlowEventWrapperSig>(), hex("0001 FFFF 0002 FFFE 000186A0 FFFE7960")},
        {"RemoteCountVolumeEventSig", make<RemoteCountVolumeEventSig>(uint16_t{8}, int8_t{-3}, 70000),
         make<RemoteCountVolumeEventSig>(), plain(8, "FD 00011170")},
        {"RemoteCountVolumeEventWrapperSig", make<RemoteCountVolumeEventWrapperSig>(uint16_t{8}, int8_t{-3}, 70000),
         make<RemoteCountVolumeEventWrapperSig>(), hex("FD 00011170")},
        {"RemotePressureInfoEventSig", make<RemotePressureInfoEventSig>(uint16_t{9}, 1u, 2u),
         make<RemotePressureInfoEventSig>(), plain(9, "00000001 00000002")},
        {"RemotePressureInfoEventWrapperSig", make<RemotePressureInfoEventWrapperSig>(uint16_t{9}, 1u, 2u),
         make<RemotePressureInfoEventWrapperSig>(), hex("00000001 00000002")},
        {"RemotePressureWaitEventSig", make<RemotePressureWaitEventSig>(uint16_t{10}, 3u, 4u),
         make<RemotePressureWaitEventSig>(), plain(10, "00000003 00000004")},
        {"RemotePressureWaitEventWrapperSig", make<RemotePressureWaitEventWrapperSig>(uint16_t{10}, 3u, 4u),
         make<RemotePressureWaitEventWrapperSig>(), hex("00000003 00000004")},
        {"RemoteWaitVolumeEventSig", make<RemoteWaitVolumeEventSig>(uint16_t{11}, int8_t{5}, 6, 7),
         make<RemoteWaitVolumeEventSig>(), plain(11, "05 00000006 00000007")},
        {"RemoteWaitVolumeEventWrapperSig",
         fill<RemoteWaitVolumeEventWrapperSig>([](RemoteWaitVolumeEventWrapperSig& s) {
             s.value1 = 5;
             s.extraByte = 0x41;
             s.value2 = 6;
             s.value3 = 7;
         }),
         make<RemoteWaitVolumeEventWrapperSig>(), hex("05 41 00000006 00000007")},
        {"RemoteWaitVolumeIDEventSig", make<RemoteWaitVolumeIDEventSig>(uint16_t{12}, int8_t{1}, 2, 3, 4, 5),
         make<RemoteWaitVolumeIDEventSig>(), plain(12, "01 00000002 00000003 00000004 00000005")},
        {"RemoteWaitVolumeIDEventWrapperSig",
         make<RemoteWaitVolumeIDEventWrapperSig>(uint16_t{12}, int8_t{1}, 2, 3, 4, 5),
         make<RemoteWaitVolumeIDEventWrapperSig>(), hex("01 00000002 00000003 00000004 00000005")},
        {"RemoteDevicePressEventSig", make<RemoteDevicePressEventSig>(uint16_t{13}, 1u, 2u, std::string("Pump")),
         make<RemoteDevicePressEventSig>(), plain(13, "00000001 00000002 50756D7000")},
        {"RemoteDevicePressEventWrapperSig",
         make<RemoteDevicePressEventWrapperSig>(uint16_t{13}, 1u, 2u, std::string("Pump")),
         make<RemoteDevicePressEventWrapperSig>(), hex("00000001 00000002 50756D7000")},
        {"RemoteFlowProfileEventSig", make<RemoteFlowProfileEventSig>(uint16_t{14}, 1u, 2u, 3u, 4u),
         make<RemoteFlowProfileEventSig>(), plain(14, "00000001 00000002 00000003 00000004")},
        {"RemoteFlowProfileEventWrapperSig", make<RemoteFlowProfileEventWrapperSig>(uint16_t{14}, 1u, 2u, 3u, 4u),
         make<RemoteFlowProfileEventWrapperSig>(), hex("00000001 00000002 00000003 00000004")},
        {"RemoteCbltAndPressWrapperSig", make<RemoteCbltAndPressWrapperSig>(uint16_t{15}, 1, -1, 2),
         make<RemoteCbltAndPressWrapperSig>(), hex("00000001 FFFFFFFF 00000002")},
        {"RemotePressFreezeWrapperSig", make<RemotePressFreezeWrapperSig>(uint16_t{16}, 1, -1),
         make<RemotePressFreezeWrapperSig>(), hex("00000001 FFFFFFFF")},
        {"RemoteEquilTriggerWrapperSig", make<RemoteEquilTriggerWrapperSig>(uint16_t{17}, 1u, 2u, 3u),
         make<RemoteEquilTriggerWrapperSig>(), hex("00000001 00000002 00000003")},
        {"PartnerMessageSig", fill<PartnerMessageSig>([](PartnerMessageSig& s) {
             s.partnerValue1 = -1;
             s.partnerValue2 = 2;
             s.partnerValue3 = 3;
         }),
         make<PartnerMessageSig>(), hex("FFFFFFFF 00000002 00000003")},
        {"RemoteTemperatureSig", fill<RemoteTemperatureSig>([](RemoteTemperatureSig& s) {
             s.state = 1;
             s.temperature = 2150;
         }),
         make<RemoteTemperatureSig>(), hex("00000001 00000866")},
        {"GPIOCommandSig command 0", fill<GPIOCommandSig>([](GPIOCommandSig& s) { s.setArguments(9, 9); }),
         make<GPIOCommandSig>(), hex("0000")},
        {"GPIOCommandSig command 3", fill<GPIOCommandSig>([](GPIOCommandSig& s) {
             s.setCommand(3);
             s.setArguments(9, 9);
         }),
         make<GPIOCommandSig>(), hex("0003")},
        {"GPIOCommandSig command 1", fill<GPIOCommandSig>([](GPIOCommandSig& s) {
             s.setCommand(1);
             s.setArguments(0x00A5, 9);
         }),
         make<GPIOCommandSig>(), hex("0001 00A5"), 2},
        {"GPIOCommandSig command 2", fill<GPIOCommandSig>([](GPIOCommandSig& s) {
             s.setCommand(2);
             s.setArguments(0x0300, 0x0100);
         }),
         make<GPIOCommandSig>(), hex("0002 0300 0100")},
        {"GPIOEventSig", fill<GPIOEventSig>([](GPIOEventSig& s) { s.setLevelsAndEdges(0x0F0F, 0x8001); }),
         make<GPIOEventSig>(), hex("0F0F 8001 0000")},
        {"PeakDetDataSig mode 4", fill<PeakDetDataSig>([](PeakDetDataSig& s) {
             s.mode = 4;
             s.mode4Word = 7;
         }),
         make<PeakDetDataSig>(), hex("0004 0007")},
        {"PeakDetDataSig mode 2", fill<PeakDetDataSig>([](PeakDetDataSig& s) {
             s.mode = 2;
             s.threshold = 6000;
             s.upslope = -2;
             s.downslope = 3;
             s.reservedSlope = -7;
             s.upperThreshold = 4000000;
             s.timeout = 500;
             s.mode4Word = 9;
         }),
         make<PeakDetDataSig>(), hex("0002 00001770 FFFFFFFE 00000003 FFFFFFF9 003D0900 000001F4")},
        {"PeakDet_2DataSig mode 4", fill<PeakDet_2DataSig>([](PeakDet_2DataSig& s) {
             s.mode = 4;
             s.mode4Word = 7;
             s.signalId = 2;
         }),
         make<PeakDet_2DataSig>(), hex("0004 0007 00000002")},
        {"PeakDet_2DataSig mode 1", fill<PeakDet_2DataSig>([](PeakDet_2DataSig& s) {
             s.mode = 1;
             s.threshold = 6000;
             s.signalId = 3;
         }),
         make<PeakDet_2DataSig>(), hex("0001 00001770 00000001 00000001 FFFFFFFF 002DC6C0 00000000 00000003")},
        {"PeakDetEventSig", fill<PeakDetEventSig>([](PeakDetEventSig& s) {
             s.event = 3;
             s.eventTime = 0xFFFFFFFF;
         }),
         make<PeakDetEventSig>(), hex("0003 FFFFFFFF")},
        {"PeakDet_2EventSig", fill<PeakDet_2EventSig>([](PeakDet_2EventSig& s) {
             s.event = 3;
             s.eventTime = 10;
             s.signalId = 2;
         }),
         make<PeakDet_2EventSig>(), hex("0003 0000000A 00000002")},
        {"CanSlaveValveCommandSig", make<CanSlaveValveCommandSig>(uint16_t{1}, uint16_t{1}, -5),
         make<CanSlaveValveCommandSig>(), hex("0001 FFFFFFFB")},
        {"CanSlaveValveEventSig", make<CanSlaveValveEventSig>(uint16_t{1}, uint16_t{3}, 7),
         make<CanSlaveValveEventSig>(), hex("0003 00000007")},
        {"RemoteValvePositionSig", fill<RemoteValvePositionSig>([](RemoteValvePositionSig& s) {
             s.setEvent(3);
             s.setPosition(300);
         }),
         make<RemoteValvePositionSig>(), hex("00000003 0000002C")},
        {"FCClusterBroadcastSig", make<FCClusterBroadcastSig>(int16_t{2}, uint16_t{65535}),
         make<FCClusterBroadcastSig>(int16_t{0}, uint16_t{0}), hex("0002 FFFF")},
        {"RemoteFlowmetraFlowCmdSig", fill<RemoteFlowmetraFlowCmdSig>([](RemoteFlowmetraFlowCmdSig& s) {
             s.rsid = 0x0102;
             s.value1 = -1;
             s.value2 = 2;
             s.value3 = -3;
             s.value4 = 4;
             s.value5 = 5;
             s.value6 = -6;
             s.value7 = 7;
             s.value8 = true;
         }),
         make<RemoteFlowmetraFlowCmdSig>(), plain(0x0102, "FF 02 FFFD 0004 00000005 FFFFFFFA 0007 01")},
        {"RemoteFlowmetraFlowEventSig", fill<RemoteFlowmetraFlowEventSig>([](RemoteFlowmetraFlowEventSig& s) {
             s.rsid = 0x0203;
             s.value1 = 1;
             s.value2 = 2;
             s.value3 = 3;
             s.value4 = 4;
             s.value5 = 5;
             s.value6 = 6;
             s.value7 = -1;
             s.value8 = true;
         }),
         make<RemoteFlowmetraFlowEventSig>(),
         plain(0x0203, "00000001 00000002 00000003 00000004 00000005 00000006 FFFF 01")},
        {"Torvilan CLER", torvilan(Command::SSV, Command::CLER, nothing), make<Command>(), hex("0008")},
        {"Torvilan UNLOCK", torvilan(Command::VLV_1, Command::UNLOCK, nothing), make<Command>(), hex("0001 0002 0004")},
        {"Torvilan LOCK", torvilan(Command::PMP, Command::LOCK, [](Command& s) { s.setModule("P5160K:DEAAB00002"); }),
         make<Command>(), hex("0000 0001 0004 5035313630 4B 44454141423030303032")},
        {"Torvilan SSV", torvilan(Command::SSV, Command::SWITCH, [](Command& s) { s.setSSV(1, 0); }), make<Command>(),
         hex("0003 0000 0004 0001 0000")},
        {"Torvilan PMP", torvilan(Command::PMP, Command::PURGE_VOL, [](Command& s) { s.setPump(10, 20, 30); }),
         make<Command>(), hex("0004 0001 0004 000A 0014 001E")},
        {"Torvilan VLV_2", torvilan(Command::VLV_2, Command::SWITCH, [](Command& s) { s.setPosition(300); }),
         make<Command>(), hex("0003 0003 0004 002C")},
        {"Torvilan hardware 7", torvilan(7, Command::INIT, [](Command& s) { s.setSSV(1, 1); }), make<Command>(),
         hex("0002 0007 0004")},
        {"Torvilan EV_SSV_OVERCURRENT", make<Event>(uint16_t{Event::EV_SSV_OVERCURRENT}), make<Event>(), hex("0002")},
        {"Torvilan EV_LEAK", make<Event>(uint16_t{Event::EV_LEAK}, true), make<Event>(), hex("0000 0001")},
        {"Torvilan EV_FAN_FAILED", make<Event>(uint16_t{Event::EV_FAN_FAILED}, true), make<Event>(), hex("0001 0001")},
        {"Torvilan EV_LOCK", make<Event>(uint16_t{Event::EV_LOCK}, uint16_t{2}, true), make<Event>(),
         hex("0004 0002 0001")},
        {"Torvilan EV_CONFIG", make<Event>(uint16_t{Event::EV_CONFIG}, uint16_t{1}, true, true, std::string("ABC")),
         make<Event>(), hex("0003 0001 0001 0001 414243 00000000000000000000000000000000 00")},
    };
}
}  // namespace

TEST(RemotePayloadTest, EachVariantWritesItsExactBytesAndReadsBackEveryField)
{
    for (const PayloadCase& c : payloadCases())
    {
        SCOPED_TRACE(c.label);
        SignalHandle<> filled(c.filled());
        EXPECT_EQ(c.bytes.size(), SignalCodec::measureBody(*filled));
        ASSERT_EQ(c.bytes, bytesOf(*filled));
        // Every field differs from its default, so a field that is not read back shows in the bytes.
        SignalHandle<> read(c.blank());
        ASSERT_TRUE(readFromOutside(*read, c.bytes));
        EXPECT_EQ(c.bytes, bytesOf(*read));
    }
}

TEST(RemotePayloadTest, AStreamFromAnotherModuleIsReadFromExactlyItsBytes)
{
    for (const PayloadCase& c : payloadCases())
    {
        SCOPED_TRACE(c.label);
        for (size_t length = 0; length < c.bytes.size(); ++length)
        {
            SignalHandle<> read(c.blank());
            EXPECT_EQ(length == c.shortForm && length != 0,
                      readFromOutside(*read, Bytes(c.bytes.begin(), c.bytes.begin() + length)))
                << length << " bytes";
        }
        Bytes longer = c.bytes;
        longer.push_back(0);
        SignalHandle<> read(c.blank());
        EXPECT_FALSE(readFromOutside(*read, longer));
    }
}
