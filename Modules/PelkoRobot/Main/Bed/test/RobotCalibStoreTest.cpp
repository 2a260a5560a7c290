/*
 * Checks which records the calibration store takes or refuses, what survives a restart, how points
 * are found and how the shell dump looks. The helpers Read and Update make the store calls through
 * InHost on a StoreCell, while Persisted looks at the registry entry past the store, so that a
 * test can compare the two. A restart is played by letting one cell go out of scope, calling
 * ReloadAfterWrites and making a second cell. The order in which records are made matters
 * throughout, because a record older than the one in its slot is refused as stale.
 */
#include "ActionRobotCalibStore.h"
#include "ActionTestSupport.h"
#include "CAVariant.h"
#include "CARegEntry.h"
#include "CARegistry.h"
#include "RegistryEntries.h"
#include "RegistryFiles.h"
#include "SignalRegistry.h"
#include "StoreCell.h"
#include "StringTokenizer.h"
#include "FileSystemForcedLines.h"
#include "TraceFunction.h"
#include "TraceRegistry.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

namespace
{
// A record measured with the housing open: measured normal poses and unmeasured alternative poses.
RCSDDB Measured(int32_t measured, int32_t total = 3)
{
    // Making a record settles its age: of two records the one made later counts as newer, even
    // when setTime gives both the same time. Tests therefore make records in the order in which
    // they are to be stored.
    RCSDDB record;
    record.Def = true;
    record.setTime(1700000000u);
    for (int32_t i = 0; i < total; ++i)
    {
        CMR point(i, Vector3(-50.0 + 30.0 * i, 200.0 + 20.0 * i, -28.6), 1.5, 100);
        // EXPECT and not ASSERT, because an ASSERT returns without a value and does not compile in
        // a function that returns a record.
        EXPECT_TRUE(record.points.addPoint(point));
        // back() is the point just added, so the first points up to the wanted count become CS_OK.
        // A count above total marks them all: Measured(4) gives 3 of 3.
        if (i < measured)
            record.points.NormPose.back().CS = CS_OK;
    }
    record.rcp = RCP(0.001, 120.0);
    record.tool.Theta_offset = 0.15;
    record.recount();
    return record;
}

RCSDDB Read(StoreCell& cell, int32_t KB, int32_t KD, int32_t origin, bool* def = nullptr)
{
    RCSDDB out;
    cell.InHost([&] {
        const bool held = cell.store.getRCSDDB(KB, KD, origin, out);
        if (def != nullptr)
            *def = held;
    });
    return out;
}

// False means refused, whatever the cause: a pair that names no domain, a stale record, too few
// marks for the mode, or a registry or object database that cannot take the record.
bool Update(StoreCell& cell, int32_t KB, int32_t KD, int32_t origin, int32_t mode, const RCSDDB& record)
{
    bool stored = false;
    cell.InHost([&] { stored = cell.store.updateRCSDDB(KB, KD, origin, mode, record); });
    return stored;
}

// Reads the entry itself and not the store's slot, so a test can take a value before a refused
// update and compare it afterwards.
CAVariant Persisted(StoreCell& cell, const CARegEntry& entry)
{
    CAVariant value;
    cell.Run([&] { value = entry.Get(); });
    return value;
}

TEST(RobotCalibStoreTest, SevenDomainsWithTheirSlotKeys)
{
    // The four calls cover each origin once: 0 and 1 end in _PER, the persistent slots, 2 and 3 in
    // _TMP, the runtime ones. The digits are the domain pair, so (1, 2) with origin 1 gives
    // RMD_12_OTF_PER.
    EXPECT_EQ("RMD_01_SVC_PER", DeviceRobotCalibStore::slotKey(0, 1, 0));
    EXPECT_EQ("RMD_12_OTF_PER", DeviceRobotCalibStore::slotKey(1, 2, 1));
    EXPECT_EQ("RMD_31_DEF_B_TMP", DeviceRobotCalibStore::slotKey(3, 1, 2));
    EXPECT_EQ("RMD_32_DEF_TMP", DeviceRobotCalibStore::slotKey(3, 2, 3));
    StoreCell cell;
    const std::vector<std::pair<int32_t, int32_t>> domains = {{0, 1}, {1, 1}, {1, 2}, {2, 1}, {2, 2}, {3, 1}, {3, 2}};
    for (const auto& [KB, KD] : domains)
    {
        bool def = true;
        const RCSDDB record = Read(cell, KB, KD, 0, &def);
        EXPECT_FALSE(def);
        EXPECT_EQ((std::pair{KB, KD}), (std::pair{record.KB, record.KD}));
        EXPECT_EQ("RCSDDB store", record.points.name);
    }
    // Any other pair names no domain: nothing is read or stored.
    for (const auto& [KB, KD] : std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 2}, {4, 1}, {-10, -10}})
    {
        bool def = true;
        Read(cell, KB, KD, 0, &def);
        EXPECT_FALSE(def);
        // Three marks in mode 4 would fit an empty slot, so the pair alone causes the refusal. In
        // (0, 2) both numbers occur in valid pairs, only not together.
        EXPECT_FALSE(Update(cell, KB, KD, 3, 4, Measured(3)));
    }
}

// The modes' rules on the counts of measured marks, in one runtime slot after another.
TEST(RobotCalibStoreTest, UpdateModes)
{
    StoreCell cell;
    struct Case
    {
        const char* name;
        int32_t mode;
        int32_t measured;
        bool stored;
    };
    // The order is part of the test, since each case meets what the earlier ones left. The slot
    // goes from empty to 1 mark, 1 again, 3, back to 1 by mode 3, then 2, and at last 0 by mode 7.
    // Mode 0 wants more marks than are held, mode 1 at least as many, and modes 2 and 3 want a
    // fixed minimum of 2 and 1.
    const std::vector<Case> cases = {
        {"mode 2 needs two marks even in an empty slot", 2, 1, false},
        {"mode 0 stores one mark in an empty slot", 0, 1, true},
        {"mode 0 refuses as many marks", 0, 1, false},
        {"mode 1 takes as many marks", 1, 1, true},
        {"mode 1 refuses fewer marks", 1, 0, false},
        {"mode 0 takes more marks", 0, 3, true},
        {"mode 3 takes one mark whatever is stored", 3, 1, true},
        {"mode 3 refuses none", 3, 0, false},
        {"mode 2 takes two marks", 2, 2, true},
        {"any other mode takes none", 7, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Made inside the loop, the record is newer than the one in the slot, so that only the
        // mode and the counts decide.
        const RCSDDB record = Measured(c.measured);
        EXPECT_EQ(c.stored, Update(cell, 2, 1, CDO_PRESENT, c.mode, record));
        if (c.stored)
        {
            EXPECT_EQ(record.S, Read(cell, 2, 1, CDO_PRESENT).S);
        }
    }
    // The same record again is stale in every mode; an origin outside 0 to 3 is slot 3.
    const RCSDDB again = Read(cell, 2, 1, CDO_PRESENT);
    // The slot now holds a record with 0 marks. Modes 0, 2 and 3 would turn it down by its count
    // already; modes 1 and 4 refuse it by its id alone.
    for (int32_t mode : {0, 1, 2, 3, 4})
        EXPECT_FALSE(Update(cell, 2, 1, CDO_PRESENT, mode, again)) << mode;
    EXPECT_EQ(again.S, Read(cell, 2, 1, 7).S);
    const RCSDDB viaSeven = Measured(2);
    EXPECT_TRUE(Update(cell, 2, 1, 7, 4, viaSeven));
    EXPECT_EQ(viaSeven.S, Read(cell, 2, 1, 3).S);
}

// A record made before the slot was read is still newer than the one stored: reading does not renew
// the slot's id.
TEST(RobotCalibStoreTest, ALaterRecordIsStoredOverAnEarlierOneAfterReads)
{
    StoreCell cell;
    const RCSDDB first = Measured(2);
    // Both records are made before either is stored. If a read gave the slot a fresh id, this one
    // would be older than the slot and be refused.
    const RCSDDB second = Measured(2);
    EXPECT_TRUE(Update(cell, 1, 1, CDO_PERM_SERVICE, 4, first));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(first.S, Read(cell, 1, 1, CDO_PERM_SERVICE).S);
    EXPECT_TRUE(Update(cell, 1, 1, CDO_PERM_SERVICE, 1, second));
    EXPECT_EQ(second.S, Read(cell, 1, 1, CDO_PERM_SERVICE).S);
    EXPECT_FALSE(Update(cell, 1, 1, CDO_PERM_SERVICE, 4, first));
}

// A persistent slot whose registry file cannot be written refuses a record, measured or empty: the slot
// keeps what its entry holds.
TEST(RobotCalibStoreTest, ARecordThatTheRegistryCannotTakeIsRefused)
{
    RegistryFiles files;
    StoreCell cell;
    ASSERT_TRUE(Update(cell, 1, 1, CDO_PERM_SERVICE, 4, Measured(2)));
    std::string core;
    // The name is asked for inside the cell, as it depends on the calling process, and SetWritable
    // needs it to pick the file.
    cell.Run([&] { core = CARegistry::CallerCoreName(); });
    struct Case
    {
        const char* name;
        int32_t origin;
        const CARegEntry& entry;
        RCSDDB refused;
        bool heldBefore;
    };
    // The refused records are made after the one stored above, so they are newer and mode 4 would
    // take both, the one without marks too. Only the unwritable file stands in their way.
    const Case cases[] = {
        {"measured into an empty slot", CDO_PERM_ONTHEFLY, RegistryEntries::Robot_RC_D11_OTF, Measured(3), false},
        {"empty over a measured one", CDO_PERM_SERVICE, RegistryEntries::Robot_RC_D11_ManSvc, RCSDDB(), true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const CAVariant persisted = Persisted(cell, c.entry);
        files.SetWritable(core, "Robot", false);
        EXPECT_FALSE(Update(cell, 1, 1, c.origin, 4, c.refused));
        files.SetWritable(core, "Robot", true);
        // Preset to the opposite of the expected answer, so that a read which leaves it alone
        // fails the check.
        bool def = !c.heldBefore;
        const RCSDDB kept = Read(cell, 1, 1, c.origin, &def);
        EXPECT_EQ(c.heldBefore, def);
        EXPECT_EQ(c.heldBefore ? 2 : 0, kept.measuredCount());
        EXPECT_TRUE(persisted == Persisted(cell, c.entry));
    }
}

// A record whose object the object database refuses (a radius correction beyond what a stored object
// may hold) is refused, and the slot keeps what it held, in memory and in its registry entry, also when
// it was restored at the start or stored earlier in the same run.
TEST(RobotCalibStoreTest, ARecordThatTheObjectDatabaseCannotTakeIsRefused)
{
    // Declared outside the cells' scopes because it has to outlast each run: it reloads what one
    // cell wrote before the next one starts.
    RegistryFiles files;
    {
        StoreCell cell;
        ASSERT_TRUE(Update(cell, 2, 2, CDO_PERM_SERVICE, 4, Measured(2)));
    }
    files.ReloadAfterWrites("StoreCell", "Robot");
    struct Case
    {
        const char* name;
        int32_t KB;
        int32_t origin;
        bool storedInThisRun;
        bool held;
        const CARegEntry* entry;
    };
    const Case cases[] = {
        {"persistent slot restored at the start", 2, CDO_PERM_SERVICE, false, true, &RegistryEntries::Robot_RC_D22_ManSvc},
        {"persistent slot stored in this run", 2, CDO_PERM_ONTHEFLY, true, true, &RegistryEntries::Robot_RC_D22_OTF},
        {"runtime slot stored in this run", 2, CDO_PRESENT, true, true, nullptr},
        {"empty persistent slot", 3, CDO_PERM_SERVICE, false, false, &RegistryEntries::Robot_RC_D32_ManSvc},
    };
    {
        StoreCell cell;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            if (c.storedInThisRun)
            {
                ASSERT_TRUE(Update(cell, c.KB, 2, c.origin, 4, Measured(2)));
            }
            const RCSDDB before = Read(cell, c.KB, 2, c.origin);
            const CAVariant persisted = c.entry != nullptr ? Persisted(cell, *c.entry) : CAVariant();
            RCSDDB refused = Measured(3);
            // The record is newer, has 3 marks and goes in by mode 4, so this radius is the only
            // thing that can get it refused.
            refused.rcp.Radius_corr = 20000.0;
            EXPECT_FALSE(Update(cell, c.KB, 2, c.origin, 4, refused));
            bool def = !c.held;
            const RCSDDB kept = Read(cell, c.KB, 2, c.origin, &def);
            EXPECT_EQ(c.held, def);
            EXPECT_EQ(before.S, kept.S);
            EXPECT_EQ(c.held ? 2 : 0, kept.measuredCount());
            if (c.entry != nullptr)
            {
                EXPECT_TRUE(persisted == Persisted(cell, *c.entry));
            }
        }
    }
    // The second restart reads the entries afresh, so a refused record that had reached the
    // registry would show up now.
    files.ReloadAfterWrites("StoreCell", "Robot");
    StoreCell restarted;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        if (c.entry == nullptr)
            continue;
        bool def = !c.held;
        EXPECT_EQ(c.held ? 2 : 0, Read(restarted, c.KB, 2, c.origin, &def).measuredCount());
        EXPECT_EQ(c.held, def);
    }
}

// The persistent slots are kept in their registry entries and come back at the next start, their marks
// numbered in the group of their origin; the runtime slots start empty. A record without data clears
// what was kept.
TEST(RobotCalibStoreTest, PersistentSlotsComeBackAfterARestart)
{
    RegistryFiles files;
    RCSDDB stored[4];
    {
        StoreCell cell;
        for (int32_t origin = 0; origin < 4; ++origin)
        {
            // The count tells the origins apart: 1, 2 and 3 marks, and for origin 3 the wanted 4
            // marks all 3 points.
            stored[origin] = Measured(origin + 1);
            EXPECT_TRUE(Update(cell, 1, 2, origin, 4, stored[origin])) << origin;
        }
        const CAVariant kept = Persisted(cell, RegistryEntries::Robot_RC_D12_OTF);
        ASSERT_TRUE(kept.IsObject());
        EXPECT_EQ("RMD_12_OTF_PER", kept.Find("KeyName").GetString());

        // Cleared: the service slot of domain (2, 2) is stored, then cleared by a newer empty record.
        EXPECT_TRUE(Update(cell, 2, 2, CDO_PERM_SERVICE, 4, Measured(2)));
        EXPECT_TRUE(Persisted(cell, RegistryEntries::Robot_RC_D22_ManSvc).HasMember("KeyName"));
        RCSDDB empty;
        EXPECT_TRUE(Update(cell, 2, 2, CDO_PERM_SERVICE, 4, empty));
        EXPECT_FALSE(Persisted(cell, RegistryEntries::Robot_RC_D22_ManSvc).HasMember("JSONData"));
        bool def = true;
        Read(cell, 2, 2, CDO_PERM_SERVICE, &def);
        EXPECT_FALSE(def);
    }
    files.ReloadAfterWrites("StoreCell", "Robot");
    StoreCell restarted;
    for (int32_t origin = 0; origin < 4; ++origin)
    {
        SCOPED_TRACE(origin);
        bool def = false;
        const RCSDDB back = Read(restarted, 1, 2, origin, &def);
        // Origins 0 and 1 are persistent and come back; 2 and 3 are runtime slots and read as
        // empty, with nothing further to compare.
        EXPECT_EQ(origin < 2, def);
        if (origin >= 2)
            continue;
        EXPECT_EQ(stored[origin].DT, back.DT);
        // 1700000000 seconds after the epoch is 22:13:20 UTC on that day; the text has hyphens in
        // place of the colons.
        EXPECT_EQ("2023-11-14T22-13-20", back.DT);
        ASSERT_EQ(3u, back.points.NormPose.size());
        EXPECT_EQ(origin + 1, back.CMRS_COH);
        // The group is the origin plus 10, and an alternative pose lies 50 above its normal pose:
        // point 1 gives 1001 and 1051 for origin 0, 1101 and 1151 for origin 1.
        EXPECT_EQ((origin + 10) * 100 + 1, back.points.NormPose[1].PID);
        EXPECT_EQ((origin + 10) * 100 + 51, back.points.AltPose[1].PID);
        EXPECT_EQ((std::vector<int32_t>{1, 2}), back.points.NormPose[1].SK);
        EXPECT_EQ(CSL_DOMAIN, back.points.AltPose[1].SL);
        EXPECT_NEAR(stored[origin].points.NormPose[2].XYZ_Nom.X, back.points.NormPose[2].XYZ_Nom.X, 1e-9);
        // Angles are kept in degrees, to the digits of the JSON text, and come back in radians.
        EXPECT_NEAR(0.001, back.rcp.Theta_corr, 1e-6);
        EXPECT_NEAR(0.15, back.tool.Theta_offset, 1e-6);
        EXPECT_EQ(120.0, back.rcp.Radius_corr);
        // The slot's id is renewed by the load: a record made before it is stale.
        EXPECT_FALSE(Update(restarted, 1, 2, origin, 4, stored[origin]));
    }
    bool def = true;
    Read(restarted, 2, 2, CDO_PERM_SERVICE, &def);
    EXPECT_FALSE(def);
}

// A persistent slot keeps the last record stored into it, also when an earlier one was stored or cleared
// before in the same run.
TEST(RobotCalibStoreTest, TheLastRecordOfAPersistentSlotComesBackAfterARestart)
{
    struct Case
    {
        const char* name;
        int32_t KB;
        int32_t origin;
        bool clearedBetween;
    };
    const Case cases[] = {
        {"service slot, stored over a stored record", 1, CDO_PERM_SERVICE, false},
        {"on-the-fly slot, stored over a stored record", 2, CDO_PERM_ONTHEFLY, false},
        {"service slot, stored after the first record was cleared", 3, CDO_PERM_SERVICE, true},
    };
    RegistryFiles files;
    RCSDDB last[std::size(cases)];
    {
        StoreCell cell;
        for (size_t i = 0; i < std::size(cases); ++i)
        {
            const Case& c = cases[i];
            SCOPED_TRACE(c.name);
            EXPECT_TRUE(Update(cell, c.KB, 1, c.origin, 4, Measured(1)));
            if (c.clearedBetween)
            {
                EXPECT_TRUE(Update(cell, c.KB, 1, c.origin, 4, RCSDDB()));
            }
            last[i] = Measured(3);
            // One hour after the time that Measured sets, so the time text tells this record from
            // the first one, as do its 3 marks against 1.
            last[i].setTime(1700003600u);
            EXPECT_TRUE(Update(cell, c.KB, 1, c.origin, 4, last[i]));
        }
    }
    files.ReloadAfterWrites("StoreCell", "Robot");
    StoreCell restarted;
    for (size_t i = 0; i < std::size(cases); ++i)
    {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        bool def = false;
        const RCSDDB back = Read(restarted, c.KB, 1, c.origin, &def);
        EXPECT_TRUE(def);
        EXPECT_EQ(last[i].DT, back.DT);
        EXPECT_EQ(3, back.CMRS_COH);
    }
}

TEST(RobotCalibStoreTest, FindPointSearchesTheSlotsInOrder)
{
    StoreCell cell;
    // Both records get the same group, so PID 451 exists in both slots and the search order
    // decides which one is found.
    RCSDDB onTheFly = Measured(1);
    onTheFly.points.setPidGroup(4);
    RCSDDB present = Measured(2);
    present.points.setPidGroup(4);
    EXPECT_TRUE(Update(cell, 3, 1, CDO_PRESENT, 4, present));
    EXPECT_TRUE(Update(cell, 3, 1, CDO_PERM_ONTHEFLY, 4, onTheFly));
    int32_t origin = -1;
    int32_t index = -1;
    CMR found;
    bool hit = false;
    cell.InHost([&] { hit = cell.store.findPoint(3, 1, 451, origin, index, found); });
    EXPECT_TRUE(hit);
    EXPECT_EQ(1, origin);
    // The index runs through the normal poses first: 3 normal poses plus position 1 among the
    // alternative ones gives 4.
    EXPECT_EQ(4, index);
    EXPECT_EQ(451, found.PID);
    cell.InHost([&] { hit = cell.store.findPoint(3, 1, 499, origin, index, found); });
    EXPECT_FALSE(hit);
}

// Finds the command by its usage text, compared as a string. A changed usage text makes this null,
// and the dump test then stops at its ASSERT.
const TraceFunction* StateCommand()
{
    for (const TraceFunction* function : TraceRegistry::instance().getFunctions())
        if (std::string("DevRCS_State([int base, int domain])") == function->getUsage())
            return function;
    return nullptr;
}

// The shell's dump is made on the store's host: the table of all domains without arguments, one domain
// with its slots for a pair that names one.
TEST(RobotCalibStoreTest, ShellDumpOfTheTableAndOfOneDomain)
{
    StoreCell cell;
    EXPECT_TRUE(Update(cell, 0, 1, CDO_PRESENT, 4, Measured(2)));
    const TraceFunction* command = StateCommand();
    ASSERT_NE(nullptr, command);
    std::vector<std::string> forcedLines;
    {
        FileSystemForcedLines forced;
        // No tokens ask for the table, two tokens for one domain. The separators are the comma and
        // the blank, so "0, 1" splits into 0 and 1.
        StringTokenizer none("", ", ");
        EXPECT_EQ(TraceFunction::SUCCESS, command->call(none));
        StringTokenizer one("0, 1", ", ");
        EXPECT_EQ(TraceFunction::SUCCESS, command->call(one));
        forcedLines = forced.Take();
    }
    ASSERT_EQ(2u, forcedLines.size());

    // The width is 5 characters for the domain pair with its bar plus 4 columns of 23 with theirs:
    // 5 + 92 = 97.
    const std::string rule97(97, '=');
    const std::string& table = forcedLines[0];
    EXPECT_EQ(0u, table.find(rule97 + "\n B D|_SVC_PER              |_OTF_PER              |_DEF_B_TMP            |"
                                      "_DEF_TMP              |\n 0 1|[UNKNOWN]             |[UNKNOWN]             |"
                                      "[UNKNOWN]             |2023-11-14T22-13-20   |\n"));
    EXPECT_NE(std::string::npos, table.find("  NP|                      |                      |                      |"
                                            "#COH= 2/ 3 #CCH= 2/ 3 |\n"));
    EXPECT_NE(std::string::npos, table.find("\n 3 2|[UNKNOWN]"));
    EXPECT_EQ(table.size() - rule97.size(), table.rfind(rule97));
    for (size_t start = 0; start < table.size();)
    {
        const size_t end = table.find('\n', start);
        // The last line has no line break, so find gives npos: the rest of the text is taken, and
        // setting start to the size ends the loop.
        const std::string line = table.substr(start, end == std::string::npos ? std::string::npos : end - start);
        EXPECT_EQ(97u, line.size()) << line;
        start = end == std::string::npos ? table.size() : end + 1;
    }

    const std::string& domain = forcedLines[1];
    EXPECT_EQ(0u, domain.find("RobotCalibStoreDomainState: KB=0,KD=1:\n" + std::string(80, '=') + "\n|CQL=0(Perm/Service):\n|"));
    EXPECT_NE(std::string::npos, domain.find("\n|CQL=3(Present):\n|"));
    EXPECT_NE(std::string::npos, domain.find("\n|RCSDDB: KB=0,KD=1,Def=1:\n|.DT=2023-11-14T22-13-20,RFCH=0,S="));
    EXPECT_NE(std::string::npos, domain.find("\n|.CMRS_COH=2,CMRS_CCH=2,CMRSAP_COH=0,CMRSAP_CCH=0\n|.RTP("));
    EXPECT_NE(std::string::npos, domain.find("\n|RCSDDB: KB=0,KD=1,Def=0:"));
}

// The store runs no jobs: an action given to it comes back at once with RE_DEPENDENT_ACTION_FAILED.
TEST(RobotCalibStoreTest, AnActionIsCompletedAtOnceWithDependentActionFailed)
{
    auto* made = dynamic_cast<ActionRobotCalibStore*>(SignalRegistry::instance().createByName("ActionRobotCalibStore"));
    ASSERT_NE(nullptr, made);
    ExpectRegisteredAction(*made, "ActionRobotCalibStore");
    EXPECT_EQ(-1, made->getActionCode());
    made->free();
    ActionRobotCalibStore action(5, 1, -2, 30);
    EXPECT_EQ("para[ 1, -2, 30] ", action.printParams(""));
    EXPECT_EQ(5, action.getActionCode());
    EXPECT_STREQ("JOB_UNDEF", ActionRobotCalibStore::jobName(-1));
    EXPECT_STREQ("undefined", ActionRobotCalibStore::jobName(0));
    action.setReply(3);
    EXPECT_STREQ("RE_DEPENDENT_ACTION_FAILED", action.getResultText());
    action.setReply(4);
    EXPECT_STREQ("NO_TEXT_DEFINED", action.getResultText());

    // Without a host it comes back aborted; with its host, failed.
    EXPECT_EQ(OpSeqAction::RE_ABORTED, ExecuteAndTakeBack(new ActionRobotCalibStore(0, 0, 0, 0)));
    // Made only now, so that the execution above finds no host.
    StoreCell cell;
    int32_t reply = -1;
    cell.Run([&] { reply = ExecuteAndTakeBack(new ActionRobotCalibStore(0, 1, 2, 3)); });
    EXPECT_EQ(OpSeqAction::RE_DEPENDENT_ACTION_FAILED, reply);
}
}  // namespace
