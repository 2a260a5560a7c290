#pragma once

#include <functional>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "CommandHandlerFixture.h"
#include "ControlCode.h"
#include "FileSystemTestRoot.h"
#include "HandlerRegistry.h"
#include "ManualTimers.h"
#include "ModuleRecord.h"
#include "NetworkSig.h"
#include "StatusLines.h"
#include "TimeOverSignal.h"
#include "VersionInfo.h"

using StatusLine = std::pair<std::string, std::string>;

inline Bytes Text(const std::string& text)
{
    Bytes bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

inline Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The command handler with two controllers (one disconnected) and a bus whose modules come and go.
// Time runs through the test's timers, the status lines are kept.
struct CommandHandlerBusFixture : CommandHandlerFixture
{
    static constexpr uint8_t CONTROLLER_NODE = 2;
    // The own module.
    const std::string ownType = "P5107K";
    const std::string ownSerial = "DEABC12345";
    FileSystemTestRoot root;


    CommandHandlerBusFixture()
    {
        // The own module as the handler reads it when it starts; the version files lie in the root.
        VersionInfo::Init(VersionInfo::CORE_MAIN);
        EXPECT_TRUE(VersionInfo::SetType(ownType));
        EXPECT_TRUE(VersionInfo::SetSerialNumber(ownSerial));
        CommandHandler::setStatusCallback(&RecordStatus);
        TakeStatus();
        // Sockets of the first controller: its control sockets and two towards modules of nodes 6 and 7.
        AddController(5, CommandHandler::SOURCE_LAN, CONTROLLER_NODE, {0xF800, 0xF801, 0xF802, 0x3001, 0x3801});
        AddController(6, CommandHandler::SOURCE_LAN, 3, {0xF803, 0xF804, 0xF805, 0x3002})->setDisconnected();
        handler.setActive(true);
    }
    // The handler starts once the test has entered what it needs before.
    void SetUp() override { Start(); }
    ~CommandHandlerBusFixture() override
    {
        CommandHandler::setStatusCallback(nullptr);
    }

    void Network(int32_t event, int32_t nodeType, uint8_t node, uint16_t attributes)
    {
        auto* signal = new NetworkSig();
        signal->setSource(CommandHandler::SOURCE_CAN);
        signal->setNode(node);
        signal->setNodeType(nodeType);
        signal->setEvent(event);
        signal->setAttributes(attributes);
        Send(signal);
    }
    // An answer or announcement of another node's handler, in the given socket word.
    void FromNode(uint8_t node, uint16_t socket, const Bytes& message)
    {
        Send(MakeUnit(Concat({message, {0xFF, 0xFF}}), MakeSid(CommandHandler::SOURCE_CAN, node, socket)));
    }
    void Describe(uint8_t node, const std::string& type, const std::string& serial)
    {
        FromNode(node, TavokSig::SOCKET_CONTROL_ROUTED, Concat({{ControlCode::FIRST_MOD_DESC}, Text(type), Text(serial)}));
    }
    // A master that joins, is asked and answers.
    void Join(uint8_t node, const std::string& type, const std::string& serial, uint16_t attributes = 0x0002)
    {
        Network(NetworkSig::NEW_NODE, NetworkSig::MASTER, node, attributes);
        Describe(node, type, serial);
    }
    void Announce(uint8_t code, uint8_t host, uint8_t slave, const std::string& type, const std::string& serial)
    {
        FromNode(host, TavokSig::SOCKET_CONTROL_FORWARD, Concat({{code, slave}, Text(type), Text(serial)}));
    }
    // What reached the dispatcher once the handler has handled everything sent before.
    std::vector<SignalHandle<>> Sync() { return DispatcherAfterSync(CommandHandler::SOURCE_LAN, CONTROLLER_NODE); }
    // The units that the handler gave the bus transport.
    std::vector<SignalHandle<TavokSig>> BusUnits()
    {
        std::vector<SignalHandle<TavokSig>> units;
        for (SignalHandle<>& signal : TakeFrom(busTransport, busProcess.pid))
            units.emplace_back(signalCast<TavokSig>(signal.release()));
        return units;
    }
    // A request of the first controller on its config socket; the reply, none when there is none.
    Bytes Request(const Bytes& request)
    {
        TavokSig* unit = MakeUnit(request, MakeSid(CommandHandler::SOURCE_LAN, CONTROLLER_NODE, 0xF800));
        unit->setCid(5);
        Send(unit);
        EXPECT_TRUE(Returned());
        std::vector<SignalHandle<>> sent = Sync();
        EXPECT_LE(sent.size(), 1u);
        auto* reply = sent.empty() ? nullptr : signalCast<TavokSig>(sent[0].get());
        return reply != nullptr ? DataOf(*reply) : Bytes{};
    }
    // The configuration-change timers set so far that still run.
    std::vector<ManualTimers::Timer> RunningTimers()
    {
        std::vector<ManualTimers::Timer> running;
        for (const ManualTimers::Timer& timer : timers.Timers())
            if (!timer.killed)
                running.push_back(timer);
        return running;
    }
    // The registry, read while the handler waits (after a Sync).
    const HandlerRegistry& Registry() { return handler.getRegistry(); }

    ManualTimers timers;
};
