#include <gtest/gtest.h>

#include "CARegEntry.h"
#include "CARegUpdateJob.h"
#include "CARegistry.h"
#include "RegistryTestSupport.h"

#include <optional>
#include <string>

namespace
{
// Three entries of one group registered in the order Zeta, Alpha, Mid but lying in memory the other way
// round, so that neither the order of their addresses nor that of their keys is the registration order.
struct ReversedEntries
{
    ReversedEntries()
    {
        slots[2].emplace(CAVariant(0), "WriteOrderGroup", "Zeta");
        slots[1].emplace(CAVariant(0), "WriteOrderGroup", "Alpha");
        slots[0].emplace(CAVariant(0), "WriteOrderGroup", "Mid");
    }
    CARegEntry& Zeta() { return *slots[2]; }
    CARegEntry& Alpha() { return *slots[1]; }
    CARegEntry& Mid() { return *slots[0]; }

    std::optional<CARegEntry> slots[3];
};
ReversedEntries entries;

const std::string kHead = "<DF_VER_INFO DFVer=\"1.1\"/>\n<DFHeader DFVer=\"1\" DFCom=\"\" DFKey=\"\"/>\n";
}  // namespace

TEST(RegistryWriteOrderTest, TheEntriesOfAGroupFileStandInRegistrationOrder)
{
    FileSystemTestRoot root(true);
    CARegistry::Instance().LoadCoreFiles("");
    RegistryProcessFixture registry;
    {
        CARegUpdateJob job;
        job.Set(entries.Mid(), CAVariant(3));
        job.Set(entries.Alpha(), CAVariant(2));
        job.Set(entries.Zeta(), CAVariant(1));
    }
    ASSERT_TRUE(registry.Flush());
    const std::string all = kHead + "<Zeta p=\"{i|1}\"/>\n<Alpha p=\"{i|2}\"/>\n<Mid p=\"{i|3}\"/>\n";
    EXPECT_EQ(all, root.Read("FLASH/Registry/Reg_WriteOrderGroup.REG"));

    // A later job that changes one value writes the same order again.
    {
        CARegUpdateJob job;
        job.Set(entries.Alpha(), CAVariant(0));
    }
    ASSERT_TRUE(registry.Flush());
    EXPECT_EQ(kHead + "<Zeta p=\"{i|1}\"/>\n<Mid p=\"{i|3}\"/>\n", root.Read("FLASH/Registry/Reg_WriteOrderGroup.REG"));
}
