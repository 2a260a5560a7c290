// The entries of the firmware register themselves before main from the library's own object file;
// nothing here refers to them by symbol, so they are found only when the library is linked whole.
#include <gtest/gtest.h>

#include "CARegEntry.h"
#include "CARegistry.h"

#include <string>
#include <vector>

namespace
{
// Keeps the order in which the registry hands out the entries, which the tests below compare as
// well.
std::vector<std::string> KeysOf(const std::string& group)
{
    std::vector<std::string> keys;
    for (const CARegEntry* entry : CARegistry::Instance().GroupEntries(group))
        keys.push_back(entry->GetKey());
    return keys;
}

// Gives the first entry with that key, or null if the group has none. The caller does not own the
// entry.
const CARegEntry* Find(const std::string& group, const std::string& key)
{
    for (const CARegEntry* entry : CARegistry::Instance().GroupEntries(group))
        if (entry->GetKey() == key)
            return entry;
    return nullptr;
}
}  // namespace

// Compares whole lists, so an added, removed or moved registration fails here. SAMPLER and
// Sampler, like ROBOT and Robot, are separate groups that differ only in case.
TEST(RegistryEntriesTest, GroupsHoldTheirKeysInRegistrationOrder)
{
    EXPECT_EQ((std::vector<std::string>{"BSVolDist_ul", "CalPeriPump_HighFlow_VolumerPerTurn_Nom",
                                        "CalPeriPump_Precision_PumpType", "CalPeriPump_Precision_VolumerPerTurn_Nom"}),
              KeysOf("SAMPLER"));
    EXPECT_EQ((std::vector<std::string>{"InjectionValveAdjustAngle", "InjectionValveDriveType", "InjectionValvePod"}),
              KeysOf("Sampler"));
    EXPECT_EQ((std::vector<std::string>{"FunctionalRackID", "WashPortRackID"}), KeysOf("ConcurrentTransportAccess"));
    EXPECT_EQ((std::vector<std::string>{"Y-Accel", "Y-Current", "Y-Speed", "Y-SpeedInit", "ThetaDriveParams",
                                        "Z-Accel", "Z-Current", "Z-CurrentHome", "Z-CurrentLeaveHome", "Z-Speed",
                                        "Z-SpeedInit"}),
              KeysOf("ROBOT"));

    // The expected list is put together in registration order: 2 enclosure keys, 18 for the
    // drawers, 2 further bed keys, 14 for the racks and 1 for the scan, 37 in all.
    std::vector<std::string> robot = {"EnclosureInstalled", "EnclosureStateStored"};
    for (const char* drawer : {"D1B", "D1F", "D1M", "D2B", "D2F", "D2M", "D3B", "D3F", "D3M"})
    {
        // The two keys of a drawer follow each other, so D1B is complete before D1F begins; two
        // separate loops would give another order.
        robot.push_back(std::string("BedConfig_") + drawer + "_Rot");
        robot.push_back(std::string("BedConfig_") + drawer + "_SBSPlate");
    }
    robot.push_back("BedConfig_VirtualPosRack");
    robot.push_back("BedConfig_WashPortRack");
    for (const char* rack : {"D01", "D11", "D12", "D21", "D22", "D31", "D32"})
    {
        // The same pairing holds for the racks: _ManSvc comes before _OTF for each of them.
        robot.push_back(std::string("RC_") + rack + "_ManSvc");
        robot.push_back(std::string("RC_") + rack + "_OTF");
    }
    robot.push_back("CalibScanAlgorithm");
    EXPECT_EQ(robot, KeysOf("Robot"));
    // 4 + 3 + 37 + 2 + 11 = 57. A new entry in one of these groups needs a change both here and in
    // its list.
    EXPECT_EQ(57u, KeysOf("SAMPLER").size() + KeysOf("Sampler").size() + KeysOf("Robot").size() +
                       KeysOf("ConcurrentTransportAccess").size() + KeysOf("ROBOT").size());
}

// Takes samples from each of the five groups, with integer, floating-point, string and object
// defaults among them.
TEST(RegistryEntriesTest, DefaultsHaveTheirKindsAndValues)
{
    struct Case
    {
        const char* group;
        const char* key;
        // The type of the literal matters: 4000.0 expects a floating-point default and 2500 an
        // integer one.
        CAVariant expected;
    };
    const Case cases[] = {
        {"SAMPLER", "BSVolDist_ul", CAVariant(1100.0)},
        {"SAMPLER", "CalPeriPump_Precision_PumpType", CAVariant(0)},
        {"Sampler", "InjectionValveAdjustAngle", CAVariant(0.0)},
        {"Sampler", "InjectionValvePod", CAVariant(VARIANT_OBJECT)},
        {"Robot", "EnclosureInstalled", CAVariant(1)},
        {"Robot", "BedConfig_D3M_Rot", CAVariant(2)},
        {"Robot", "RC_D32_OTF", CAVariant(VARIANT_OBJECT)},
        {"Robot", "CalibScanAlgorithm", CAVariant(1)},
        {"ConcurrentTransportAccess", "FunctionalRackID", CAVariant("P5120-HomePos")},
        {"ConcurrentTransportAccess", "WashPortRackID", CAVariant("P5120-60415")},
        {"ROBOT", "Y-Accel", CAVariant(4000.0)},
        {"ROBOT", "Y-Current", CAVariant(2500)},
        {"ROBOT", "ThetaDriveParams", CAVariant(VARIANT_OBJECT)},
        {"ROBOT", "Z-CurrentLeaveHome", CAVariant(3000)},
        {"ROBOT", "Z-SpeedInit", CAVariant(100.0)},
    };
    for (const Case& item : cases)
    {
        SCOPED_TRACE(std::string(item.group) + "/" + item.key);
        const CARegEntry* entry = Find(item.group, item.key);
        // Ends the test on a missing entry, since the checks below use the pointer.
        ASSERT_NE(nullptr, entry);
        // The kind is checked apart from the value, because it also decides the form in which the
        // value is written to a file.
        EXPECT_EQ(item.expected.GetKind(), entry->GetDefault().GetKind());
        EXPECT_TRUE(item.expected == entry->GetDefault());
        // No value was set for this core name, so the entry has to answer with its default.
        EXPECT_TRUE(item.expected == entry->GetForCore("RegistryEntriesTestCore"));
    }
}

// The same spelling in another case must miss, in the lookup as well as in the file name;
// otherwise two groups would share one file.
TEST(RegistryEntriesTest, GroupNamesAreCaseSensitive)
{
    EXPECT_EQ(nullptr, Find("Robot", "Y-Accel"));
    EXPECT_EQ(nullptr, Find("ROBOT", "EnclosureInstalled"));
    EXPECT_NE(CARegistry::FileName("Robot"), CARegistry::FileName("ROBOT"));
    EXPECT_EQ("Registry/Reg_Robot.REG", CARegistry::FileName("Robot"));
    // An empty core name adds no folder, so the path equals that of FileName; a named core puts
    // its own folder in front.
    EXPECT_EQ("Registry/Reg_Robot.REG", CARegistry::CoreFileName("Robot", ""));
    EXPECT_EQ("X/Registry/Reg_Robot.REG", CARegistry::CoreFileName("Robot", "X"));
    EXPECT_TRUE(CARegistry::Instance().GroupEntries("NoSuchGroup").empty());
}
