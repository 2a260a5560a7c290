#include <string>
#include <vector>

#include "CommandHandlerBusFixture.h"
#include "CuKindRecord.h"

namespace
{
Bytes Error(uint8_t code, const Bytes& request)
{
    return Concat({{ControlCode::ERROR, 0x00, code}, request});
}

// The module list of the handler: the own module, then masters, slaves and hidden ones in the order in
// which they came.
struct CommandHandlerDescriptorsTest : CommandHandlerBusFixture
{
    void AddModules()
    {
        Join(6, "G1", "S6");
        Announce(ControlCode::NEW_HOST, 6, 9, "G2", "S9");
        Join(8, "G1", "S8", 0x0402);
        Network(NetworkSig::NEW_NODE, NetworkSig::SLAVE, 10, 0x0404);
        Announce(ControlCode::NEW_HOST, 6, 10, "G2", "S10");
        Join(7, "G1", "S7");
        Sync();
        BusUnits();
    }
    Bytes Module(uint8_t code, const std::string& type, const std::string& serial)
    {
        return Concat({{code}, Text(type), Text(serial)});
    }
};

TEST_F(CommandHandlerDescriptorsTest, AloneTheModuleListHoldsTheOwnModule)
{
    EXPECT_EQ(Module(ControlCode::FIRST_MOD_DESC, ownType, ownSerial), Request({ControlCode::FIRST_MOD_DESC}));
    const Bytes next = Module(ControlCode::NEXT_MOD_DESC, ownType, ownSerial);
    EXPECT_EQ(Error(ControlError::LAST_MODULE, next), Request(next));
    EXPECT_EQ(Error(ControlError::LAST_MODULE, {ControlCode::FIRST_SLAVE_DESC}), Request({ControlCode::FIRST_SLAVE_DESC}));
}

TEST_F(CommandHandlerDescriptorsTest, WalksShowMastersAndSlavesApart)
{
    AddModules();
    const struct
    {
        Bytes request;
        Bytes reply;
    } cases[] = {
        // Masters skip slaves and hidden modules.
        {Module(ControlCode::NEXT_MOD_DESC, ownType, ownSerial), Module(ControlCode::NEXT_MOD_DESC, "G1", "S6")},
        {Module(ControlCode::NEXT_MOD_DESC, "G1", "S6"), Module(ControlCode::NEXT_MOD_DESC, "G1", "S7")},
        {Module(ControlCode::NEXT_MOD_DESC, "G2", "S9"), Module(ControlCode::NEXT_MOD_DESC, "G1", "S7")},
        {Module(ControlCode::NEXT_MOD_DESC, "G1", "S7"), Error(ControlError::LAST_MODULE, Module(ControlCode::NEXT_MOD_DESC, "G1", "S7"))},
        // Slaves, hidden ones too.
        {{ControlCode::FIRST_SLAVE_DESC}, Module(ControlCode::FIRST_SLAVE_DESC, "G2", "S9")},
        {Module(ControlCode::NEXT_SLAVE_DESC, "G2", "S9"), Module(ControlCode::NEXT_SLAVE_DESC, "G2", "S10")},
        {Module(ControlCode::NEXT_SLAVE_DESC, "G2", "S10"), Error(ControlError::LAST_MODULE, Module(ControlCode::NEXT_SLAVE_DESC, "G2", "S10"))},
        // Names that are not known or not there.
        {Module(ControlCode::NEXT_MOD_DESC, "G1", "S99"), Error(ControlError::UNKNOWN_MODULE, Module(ControlCode::NEXT_MOD_DESC, "G1", "S99"))},
        {Module(ControlCode::NEXT_SLAVE_DESC, "G1", "S99"), Error(ControlError::UNKNOWN_MODULE, Module(ControlCode::NEXT_SLAVE_DESC, "G1", "S99"))},
        {Module(ControlCode::NEXT_MOD_DESC, "G1", ""), Error(ControlError::WRONG_FORMAT, Module(ControlCode::NEXT_MOD_DESC, "G1", ""))},
        {{ControlCode::NEXT_SLAVE_DESC}, Error(ControlError::WRONG_FORMAT, {ControlCode::NEXT_SLAVE_DESC})},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.reply, Request(c.request));
    EXPECT_TRUE(BusUnits().empty());
}

struct CommandHandlerCuDescriptorsTest : CommandHandlerDescriptorsTest
{
    void SetUp() override
    {
        auto* input = new CuKindRecord("IN", 0);
        input->setBuffers(2, 300, 3, 400);
        auto* list = new CuKindRecord("LI", 0);
        list->setBuffers(1, 0x1234, 1, 16);
        handler.getRegistry().addCuKind(input);
        handler.getRegistry().addCuKind(list);
        CommandHandlerDescriptorsTest::SetUp();
    }
    Bytes Unit(uint8_t code, const std::string& type, const std::string& serial, const std::string& name)
    {
        return Concat({{code}, Text(type), Text(serial), Text(name)});
    }
};

TEST_F(CommandHandlerDescriptorsTest, WithoutCommandUnitsTheFirstIsMissing)
{
    const Bytes first = Module(ControlCode::FIRST_CU_DESC, ownType, ownSerial);
    EXPECT_EQ(Error(ControlError::NO_CU, first), Request(first));
}

TEST_F(CommandHandlerCuDescriptorsTest, TheOwnCommandUnitsAreWalkedAndNamed)
{
    const Bytes input = Concat({Unit(ControlCode::FIRST_CU_DESC, ownType, ownSerial, "IN"), {2, 0x01, 0x2C, 3, 0x01, 0x90}});
    const Bytes list = Concat({Unit(ControlCode::NEXT_CU_DESC, ownType, ownSerial, "LI"), {1, 0x12, 0x34, 1, 0x00, 0x10}});
    const Bytes specific = Concat({Unit(ControlCode::SPECIFIC_CU_DESC, ownType, ownSerial, "LI"), {1, 0x12, 0x34, 1, 0x00, 0x10}});
    const struct
    {
        Bytes request;
        Bytes reply;
    } cases[] = {
        {Module(ControlCode::FIRST_CU_DESC, ownType, ownSerial), input},
        {Unit(ControlCode::NEXT_CU_DESC, ownType, ownSerial, "IN"), list},
        {Unit(ControlCode::NEXT_CU_DESC, ownType, ownSerial, "LI"),
         Error(ControlError::LAST_CU, Unit(ControlCode::NEXT_CU_DESC, ownType, ownSerial, "LI"))},
        {Unit(ControlCode::NEXT_CU_DESC, ownType, ownSerial, "XX"),
         Error(ControlError::UNKNOWN_CU, Unit(ControlCode::NEXT_CU_DESC, ownType, ownSerial, "XX"))},
        {Unit(ControlCode::SPECIFIC_CU_DESC, ownType, ownSerial, "LI"), specific},
        {Unit(ControlCode::SPECIFIC_CU_DESC, ownType, ownSerial, "XX"),
         Error(ControlError::UNKNOWN_CU, Unit(ControlCode::SPECIFIC_CU_DESC, ownType, ownSerial, "XX"))},
        {Module(ControlCode::SPECIFIC_CU_DESC, ownType, ownSerial),
         Error(ControlError::WRONG_FORMAT, Module(ControlCode::SPECIFIC_CU_DESC, ownType, ownSerial))},
        {Module(ControlCode::FIRST_CU_DESC, "G1", "S99"),
         Error(ControlError::UNKNOWN_MODULE, Module(ControlCode::FIRST_CU_DESC, "G1", "S99"))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.reply, Request(c.request));
}

// Another module's command units are asked there: a slave's at its host.
TEST_F(CommandHandlerCuDescriptorsTest, OtherModulesAreAskedAtTheirNode)
{
    AddModules();
    const struct
    {
        Bytes request;
        uint8_t node;
    } cases[] = {
        {Module(ControlCode::FIRST_CU_DESC, "G1", "S7"), 7},
        {Unit(ControlCode::NEXT_CU_DESC, "G1", "S8", "IN"), 8},
        {Unit(ControlCode::SPECIFIC_CU_DESC, "G2", "S10", "IN"), 6},
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE(Request(c.request).empty());
        std::vector<SignalHandle<TavokSig>> sent = BusUnits();
        ASSERT_EQ(1u, sent.size());
        EXPECT_EQ(MakeSid(CommandHandler::SOURCE_CAN, c.node, 0xFFFD), sent[0]->getSid());
        EXPECT_EQ(Concat({c.request, {0x00, 0x05}}), DataOf(*sent[0]));
    }
}

// Another node's handler asks for this module's description and gets it back in answer form.
TEST_F(CommandHandlerDescriptorsTest, AnotherNodeLearnsTheOwnModule)
{
    FromNode(6, TavokSig::SOCKET_CONTROL_FORWARD, {ControlCode::FIRST_MOD_DESC});
    Sync();
    std::vector<SignalHandle<TavokSig>> sent = BusUnits();
    ASSERT_EQ(1u, sent.size());
    EXPECT_EQ(MakeSid(CommandHandler::SOURCE_CAN, 6, 0xFFFE), sent[0]->getSid());
    EXPECT_EQ(Concat({Module(ControlCode::FIRST_MOD_DESC, ownType, ownSerial), {0xFF, 0xFF}}), DataOf(*sent[0]));
}
} // namespace
