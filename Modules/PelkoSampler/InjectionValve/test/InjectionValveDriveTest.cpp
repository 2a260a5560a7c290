/*
 * Reads the built-in pod definitions through the JSON reader and checks which motor parameters a
 * drive takes from them. A pod keeps its parameters under the drive type, and a new drive has type
 * 0, so just an entry with key 0 counts. Such an entry is clamped between the drive's floor and
 * ceiling records, and without one the default record applies. The expected records are compared
 * whole, so a change to a built-in definition or to a limit has to be repeated here.
 */
#include "InjectionValveBuiltInPods.h"
#include "InjectionValveDrive.h"
#include "ODFObject_InjectionValvePod.h"
#include "ODF_JsonNode.h"
#include "ODF_JsonReader.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Returns the first built-in pod with this key, filled from its JSON. Because it returns a value
// it can't use the ASSERT macros; a failure is recorded and the test goes on, with an unfilled pod
// if the key is unknown.
ODFObject_InjectionValvePod ReadBuiltIn(const std::string& nameKey)
{
    ODFObject_InjectionValvePod pod(nameKey, "", 1);
    for (const InjectionValveBuiltInPod& each : InjectionValveBuiltInPods::all())
    {
        if (each.nameKey != nameKey)
            continue;
        ODF_JsonReader reader;
        reader.AddPiece(each.json);
        EXPECT_TRUE(reader.Parse()) << each.json;
        {
            // The node's scope ends before the errors and warnings are read, so anything reported
            // up to its destruction is included.
            const ODF_JsonNode root(reader);
            pod.PopulateFromJson(root);
        }
        // The message operands are evaluated just when the expectation fails, so errors()[0] is
        // not touched while the list is empty.
        EXPECT_FALSE(reader.HasErrors()) << nameKey << ": " << reader.errors()[0].text;
        EXPECT_FALSE(reader.HasWarnings()) << nameKey << ": " << reader.warnings()[0].text;
        return pod;
    }
    ADD_FAILURE() << "no built-in pod " << nameKey;
    return pod;
}
}  // namespace

TEST(InjectionValveDriveTest, TheBuiltInPodsReadAsDefined)
{
    ASSERT_EQ(InjectionValveBuiltInPods::all().size(), 3u);
    EXPECT_STREQ(InjectionValveBuiltInPods::VOLUME, "default");

    const ODFObject_InjectionValvePod analytical = ReadBuiltIn("4710-2290");
    EXPECT_EQ(analytical.angles, (std::vector<double>{0, 30, 56, 90}));
    // ASSERT ends the test on a wrong count, before groups[0] could read past the end of the
    // vector.
    ASSERT_EQ(analytical.groups.size(), 1u);
    // The -1 marks a group without a depressurising position; the preparative groups name an index
    // there.
    EXPECT_EQ(analytical.groups[0], (InjectionValvePositionGroup{1, 0, 3, 1, -1, 0.0, {0, 1, 2, 3}, 10000}));
    EXPECT_TRUE(analytical.driveparams.empty());

    const ODFObject_InjectionValvePod preparative = ReadBuiltIn("4710-2291");
    EXPECT_EQ(preparative.angles, (std::vector<double>{-30.6, 0, 27, 59.4}));
    ASSERT_EQ(preparative.groups.size(), 1u);
    EXPECT_EQ(preparative.groups[0], (InjectionValvePositionGroup{2, 0, 1, 3, 2, 5.0, {0, 1, 2, 3}, 200000}));

    const ODFObject_InjectionValvePod both = ReadBuiltIn("4710-2292");
    EXPECT_EQ(both.angles, (std::vector<double>{0, 65, 97, 110, 180, -115, -87, -70}));
    EXPECT_EQ(both.indexangle, 0.0);
    ASSERT_EQ(both.groups.size(), 2u);
    const std::vector<int32_t> all{0, 1, 2, 3, 4, 5, 6, 7};
    EXPECT_EQ(both.groups[0], (InjectionValvePositionGroup{1, 4, 3, 1, -1, 0.0, all, 10000}));
    EXPECT_EQ(both.groups[1], (InjectionValvePositionGroup{2, 0, 7, 5, 6, 5.0, all, 200000}));
    // The key is the drive type, not a running index; at(0) throws if that entry is missing.
    ASSERT_EQ(both.driveparams.size(), 1u);
    EXPECT_EQ(both.driveparams.at(0), (InjectionValveDriveParams{10000, 10000, 325, 425, 1350, 330, -5}));
}

TEST(InjectionValveDriveTest, TheDriveTypeSetsItsRecords)
{
    const InjectionValveDrive drive;
    EXPECT_EQ(drive.driveType, 0);
    EXPECT_EQ(drive.currentScale, 0.00512);
    // Compared as a fraction, since 142.22... has no exact floating-point value.
    EXPECT_TRUE(drive.countsPerDegree == Rational(51200, 360));
    EXPECT_EQ(drive.defaultDriveParams, (InjectionValveDriveParams{10000, 6000, 325, 450, 1350, 330, -5}));
    EXPECT_EQ(drive.driveParamFloor, (InjectionValveDriveParams{100, 100, 36, 36, 36, 36, -5}));
    EXPECT_EQ(drive.driveParamCeiling, (InjectionValveDriveParams{12000, 12000, 1800, 3600, 3600, 3600, 0}));
    // A new drive is usable before a pod is applied: its active record already equals the
    // defaults.
    EXPECT_EQ(drive.activeDriveParams, drive.defaultDriveParams);
}

TEST(InjectionValveDriveTest, ThePodsEntryOfTheDriveTypeIsClampedElseTheDefaultsApply)
{
    const ODFObject_InjectionValvePod withDrive = ReadBuiltIn("4710-2292");
    const ODFObject_InjectionValvePod withoutDrive = ReadBuiltIn("4710-2290");
    ODFObject_InjectionValvePod otherType = withDrive;
    // The same values under key 1 must be ignored by a drive of type 0.
    otherType.driveparams = {{1, withDrive.driveparams.at(0)}};
    ODFObject_InjectionValvePod beyondLimits = withDrive;
    // The reader allows an initialisation current above the valve's ceiling; out-of-range values of
    // a pod built in memory are clamped too.
    beyondLimits.driveparams = {{0, {15000, 10000, 20, 4000, 4000, 10, -9}}};
    const InjectionValveDriveParams defaults{10000, 6000, 325, 450, 1350, 330, -5};
    // The pod's entry differs from the defaults in the second and fourth values, 10000 against
    // 6000 and 425 against 450, which shows the record that was applied. In the last case each
    // value is clamped separately: 15000 falls to 12000, 20 rises to 36 and -9 rises to -5.
    const struct
    {
        const char* name;
        const ODFObject_InjectionValvePod* pod;
        InjectionValveDriveParams active;
    } cases[] = {
        {"pod with an entry of drive type 0", &withDrive, {10000, 10000, 325, 425, 1350, 330, -5}},
        {"pod without drive parameters", &withoutDrive, defaults},
        {"pod with another drive type only", &otherType, defaults},
        {"no pod", nullptr, defaults},
        {"entry beyond the limits", &beyondLimits, {12000, 10000, 36, 3600, 3600, 36, -5}},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.name);
        InjectionValveDrive drive;
        // Cleared first, because the defaults set at construction would otherwise satisfy the
        // default cases even if the call did nothing.
        drive.activeDriveParams = {};
        drive.applyDriveParams(each.pod);
        EXPECT_EQ(drive.podDriveParams, each.active);
        EXPECT_EQ(drive.activeDriveParams, each.active);
    }
}
