/*
 * Checks the registry that finds a socket by its 32-bit id: which ids it accepts, what it answers
 * and warns on refusal, and how it lists its entries. A registered socket belongs to the registry,
 * which deletes it at its end; one that was refused or taken out again stays with the test, which
 * has to delete it.
 */
#include "AsyncTraceLines.h"
#include "LocalSocket.h"
#include "Registry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
LocalSocket* NamedSocket(const char* name)
{
    LocalSocket* socket = new LocalSocket(1, 1, true);
    socket->setName(name);
    return socket;
}

TEST(RegistryTest, ValidIds)
{
    const struct
    {
        // The low byte is the source and the next byte the node. Source 0 takes node 31 (0x1F00)
        // but not 32, source 1 takes 7 but not 8, and source 2 takes 0 but not 1. Source 4 is
        // accepted, 5 and 0x20 are not.
        uint32_t sid;
        bool valid;
    } cases[] = {
        {0x00000020u, false}, {0x00000801u, false}, {0xFFFF0701u, true}, {0x00001F00u, true},
        {0x00002000u, false}, {0x00000002u, true},  {0x00000102u, false}, {0x00000004u, true},
        {0x00000005u, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.valid, Registry::isValid(c.sid)) << std::hex << c.sid;
}

TEST(RegistryTest, DuplicateNumberKeepsTheFirstAndAnswersFalse)
{
    Registry registry;
    LocalSocket* first = NamedSocket("first");
    LocalSocket* second = NamedSocket("second");
    EXPECT_TRUE(registry.registerSocket(0xF8000101u, first));
    EXPECT_FALSE(registry.registerSocket(0xF8000101u, second));
    TavokSocket* found = nullptr;
    ASSERT_TRUE(registry.find(0xF8000101u, found));
    EXPECT_EQ(first, found);
    // The refused socket never became the registry's; the first one is deleted with the registry.
    delete second;
}

TEST(RegistryTest, UnregisterLastSocketEmptiesTheSlot)
{
    AsyncTraceLines lines({"TavokDspReg"}, TraceScope::ASYNC | TraceScope::LEVEL1 | TraceScope::LEVEL2);
    Registry registry;
    LocalSocket* socket = NamedSocket("one");
    ASSERT_TRUE(registry.registerSocket(0xF8000101u, socket));
    TavokSocket* removed = nullptr;
    // Source and node are right but the number 0xF801 is not registered, so the warning speaks of
    // the socket number.
    EXPECT_FALSE(registry.unregisterSocket(0xF8010101u, removed));
    ASSERT_TRUE(registry.unregisterSocket(0xF8000101u, removed));
    EXPECT_EQ(socket, removed);
    TavokSocket* found = nullptr;
    // With its last socket the node's entry went too, hence the warning "node not found" and not
    // one about the number.
    EXPECT_FALSE(registry.find(0xF8000101u, found));
    // Node 8 is beyond the limit for source 1. The socket is refused and still has to be deleted
    // here.
    EXPECT_FALSE(registry.registerSocket(0xF8000801u, socket));
    EXPECT_EQ((std::vector<std::string>{
                  "WARNING: TavokDspReg, unregister socket, socket number not found, Sid 0xf8010101",
                  "WARNING: TavokDspReg, node not found, Sid 0xf8000101",
                  "WARNING: TavokDspReg, register socket, invalid socket id, Sid 0xf8000801",
              }),
              lines.Lines());
    delete socket;
}

TEST(RegistryTest, ListBySlotAndSocketNumberAndDeletesSharedSocketOnce)
{
    Registry registry;
    LocalSocket* a = NamedSocket("A:1:IN");
    LocalSocket* b = NamedSocket("B:2:IN");
    a->setSids(0xF8010101u, 0xF8010101u);
    b->setSids(0xF8000101u, 0xF8000101u);
    ASSERT_TRUE(registry.registerSocket(0xF8010101u, a));
    ASSERT_TRUE(registry.registerSocket(0xF8000101u, b));
    // The same socket under a second id, in another slot: it must appear twice in the list but be
    // deleted once.
    ASSERT_TRUE(registry.registerSocket(0x18000000u, a));
    const std::string counters = ", ExtTx 0, ExtRx 1, IntTx 1, IntRx 1, ExtQ 0, IntQ 0";
    // Slots are listed by source, and within a slot by number, so B at 0xF800 precedes A at 0xF801
    // although A was registered first. No cid was set; 4294967295 is 0xFFFFFFFF.
    EXPECT_EQ("\n(Src 0, Node 0)\nA:1:IN (L), Cid 4294967295, ExtSid 0xF8010101" + counters + "\n" +
                  "\n(Src 1, Node 1)\nB:2:IN (L), Cid 4294967295, ExtSid 0xF8000101" + counters +
                  "\nA:1:IN (L), Cid 4294967295, ExtSid 0xF8010101" + counters + "\n",
              registry.list());
}
} // namespace
