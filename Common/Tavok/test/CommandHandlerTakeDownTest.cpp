#include <memory>
#include <string>
#include <vector>

#include "CloseCuSig.h"
#include "CommandHandlerBusFixture.h"
#include "LocalSocket.h"
#include "TakenDownSig.h"
#include "UnregSocketSig.h"

namespace
{
// The command handler of a core that is taken down while it serves command units for controllers of
// other nodes: the units of the module at node 6 (two) and at node 8 (one), each opened by a
// controller of that node.
struct CommandHandlerTakeDownTest : CommandHandlerBusFixture
{
    struct Served
    {
        uint8_t node;
        uint16_t number;
        int32_t cid;
    };
    const std::vector<Served> served = {{6, 0x0001, 0x1234}, {6, 0x0002, 0x00FE}, {8, 0x0003, 0xBEEF}};

    CommandHandlerTakeDownTest()
    {
        AddModule("G1", "S6", 6);
        AddModule("G3", "S8", 8);
        for (const Served& unit : served)
            handler.getRegistry().findModuleByNode(unit.node)->addRemoteSocket(unit.number);
    }
    void AddModule(const std::string& type, const std::string& serial, uint8_t node)
    {
        auto* module = new ModuleRecord(type, serial, 0x0002);
        module->setNode(node);
        handler.getRegistry().addModule(module);
    }
    // The socket that the dispatcher gives back for a served unit: the command unit's own socket.
    TavokSocket* SocketOf(const Served& unit)
    {
        auto* socket = new LocalSocket(2, 3, false);
        const uint32_t sid = MakeSid(CommandHandler::SOURCE_CAN, unit.node, unit.number);
        socket->setSids(sid, sid);
        socket->setPids(busProcess.pid, ownerProcess.pid);
        socket->setCid(unit.cid);
        return socket;
    }
    // The units that the bus transport has been given, once count of them have come.
    std::vector<SignalHandle<TavokSig>> BusUnitsOnceThere(size_t count)
    {
        std::vector<SignalHandle<TavokSig>> units;
        EXPECT_TRUE(WaitUntil([&] {
            for (SignalHandle<TavokSig>& unit : BusUnits())
                units.push_back(std::move(unit));
            return units.size() >= count;
        }));
        return units;
    }

    SignalCollector owner;
    ScopedProcess ownerProcess{owner, "FakeOwner"};
};

TEST_F(CommandHandlerTakeDownTest, EveryServedUnitLeavesTheDispatcherAndItsControllersNodeIsToldWithRemovedCu)
{
    Send(new TakenDownSig());
    std::vector<SignalHandle<UnregSocketSig>> unregistrations;
    for (const Served& unit : served)
    {
        SCOPED_TRACE(unit.number);
        unregistrations.push_back(dispatcher.TakeOne<UnregSocketSig>());
        ASSERT_TRUE(unregistrations.back());
        EXPECT_EQ(MakeSid(CommandHandler::SOURCE_CAN, unit.node, unit.number), unregistrations.back()->getSid());
        EXPECT_EQ(UnregSocketSig::REASON_TAKEN_DOWN, unregistrations.back()->getReason());
    }
    Sync();
    for (const Served& unit : served)
        EXPECT_TRUE(Registry().findModuleByNode(unit.node)->getRemoteSockets().empty()) << unsigned{unit.node};

    for (size_t index = 0; index < served.size(); ++index)
    {
        unregistrations[index]->setSocket(SocketOf(served[index]));
        Send(unregistrations[index].release());
    }
    const std::vector<SignalHandle<TavokSig>> units = BusUnitsOnceThere(served.size());
    ASSERT_EQ(served.size(), units.size());
    for (size_t index = 0; index < served.size(); ++index)
    {
        const Served& unit = served[index];
        SCOPED_TRACE(unit.number);
        // REMOVED_CU in forward form: the socket number and the controller's id as trailer.
        EXPECT_EQ(MakeSid(CommandHandler::SOURCE_CAN, unit.node, TavokSig::SOCKET_CONTROL_FORWARD), units[index]->getSid());
        EXPECT_EQ(Bytes({ControlCode::REMOVED_CU, static_cast<uint8_t>(unit.number >> 8), static_cast<uint8_t>(unit.number),
                         static_cast<uint8_t>(unit.cid >> 8), static_cast<uint8_t>(unit.cid)}),
                  DataOf(*units[index]));
        // The command unit's owner ends its side of the connection.
        SignalHandle<CloseCuSig> closing = owner.TakeOne<CloseCuSig>();
        ASSERT_TRUE(closing);
        EXPECT_EQ(MakeSid(CommandHandler::SOURCE_CAN, unit.node, unit.number), closing->getSid());
        EXPECT_EQ(unit.cid, closing->getCid());
    }
}

TEST_F(CommandHandlerTakeDownTest, ASocketTheDispatcherNoLongerHeldIsAnnouncedToNoNode)
{
    Send(new TakenDownSig());
    for (size_t index = 0; index < served.size(); ++index)
    {
        SignalHandle<UnregSocketSig> unregistration = dispatcher.TakeOne<UnregSocketSig>();
        ASSERT_TRUE(unregistration);
        Send(unregistration.release());
    }
    Sync();
    EXPECT_TRUE(BusUnits().empty());
    EXPECT_EQ(0u, owner.Count());
}
}  // namespace
