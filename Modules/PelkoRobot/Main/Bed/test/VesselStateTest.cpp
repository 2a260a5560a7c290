#include "BedConfigMgrAct_Cmd.h"
#include "BedConfigMgrAct_QueryVesselStateWithLock.h"
#include "BedConfigMgrAct_UnlockVesselStateWithLock.h"
#include "BedConfigMgrAct_UpdateVesselState.h"
#include "BedConfigResult.h"
#include "BedManagerCell.h"
#include "DeviceBedConfigMgr.h"
#include "FractionConfigFeedBack.h"
#include "VesselStateInfo.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

// The vessels of the bed: a bed address resolved to its vessel through the user grids or, for trays 0
// and -1, the built-in racks; the volume updates of the six modes; the advisory locks on a grid.
namespace
{
constexpr char RACK[] = "P5120-60025";

ODF_LocationAddress Trurc(int32_t T, int32_t R, int32_t U, int32_t row, int32_t column)
{
    ODF_LocationAddress address;
    address.Set(T, R, U, row, column);
    return address;
}

// Four vessels: two of drawer 1's front grid, one of its back grid (a rack at the back position serves
// container 3) and one of drawer 2's.
const std::vector<ODF_LocationAddress>& Vessels()
{
    static const std::vector<ODF_LocationAddress> vessels = {Trurc(1, 1, 1, 1, 1), Trurc(1, 1, 1, 2, 3),
                                                             Trurc(1, 3, 1, 1, 1), Trurc(2, 1, 1, 1, 1)};
    return vessels;
}

// An update of the mode at the address with the volume 0.1, on the four vessels each holding 5 before.
struct UpdateCase
{
    int32_t mode;
    ODF_LocationAddress address;
    int32_t result;
    std::vector<double> volumes;
};

// Every mode but 1 writes 0; the grids without a location are passed over.
const std::vector<UpdateCase>& UpdateCases()
{
    const double tenth = static_cast<double>(0.1f);
    static const std::vector<UpdateCase> cases = {
        {1, Trurc(1, 1, 1, 1, 1), 0, {tenth, 5, 5, 5}},
        {6, Trurc(1, 1, 1, 2, 3), 0, {5, 0, 5, 5}},
        {5, Trurc(1, 1, 1, 0, 0), 0, {0, 0, 5, 5}},
        {4, Trurc(1, 3, 0, 0, 0), 0, {5, 5, 0, 5}},
        {3, Trurc(1, 0, 0, 0, 0), 0, {0, 0, 0, 5}},
        {2, Trurc(0, 0, 0, 0, 0), 0, {0, 0, 0, 0}},
        // A grid without a location: nothing to write, no error.
        {1, Trurc(3, 2, 1, 1, 1), 0, {5, 5, 5, 5}},
        {7, Trurc(1, 1, 1, 1, 1), RE_INVALID_USRACCGRID_LOC, {5, 5, 5, 5}},
        {6, Trurc(1, 1, 1, 4, 1), RE_INVALID_LOCATION_UNITRCPOS, {5, 5, 5, 5}},
        {5, Trurc(1, 1, 2, 0, 0), RE_INVALID_LOCATION_UNITRCPOS, {5, 5, 5, 5}},
        {1, Trurc(4, 1, 1, 1, 1), RE_INVALID_DRAWER, {5, 5, 5, 5}},
    };
    return cases;
}

// Tube racks at drawer 1's two positions and drawer 2's front, the wash port and the virtual positions
// configured; the racks leave the bed at the end.
class VesselStateTest : public ::testing::Test
{
protected:
    VesselStateTest()
    {
        for (int32_t HWPI : RACKS)
            EXPECT_EQ(0, BedManagerCell::Place(HWPI, RACK));
        EXPECT_EQ(0, ExecuteAndTakeBack(new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_SET_WASHPORT, Trurc(0, 0, 0, 0, 0),
                                                                "P5120-60415")));
        EXPECT_EQ(0, ExecuteAndTakeBack(new BedConfigMgrAct_Cmd(BedConfigMgrAction::JOB_CMD_SET_VIRTPOSRACK,
                                                                Trurc(-1, 0, 0, 0, 0), "P5120-HomePos")));
    }
    ~VesselStateTest() override
    {
        for (int32_t HWPI : RACKS)
            EXPECT_EQ(0, BedManagerCell::Clear(HWPI));
    }

    // The direct query of the address: its result, the state in state.
    int32_t Query(const ODF_LocationAddress& address, VesselStateInfo& state)
    {
        int32_t result = -1;
        cell.InHost([&] { result = DeviceBedConfigMgr::getInstance()->directQueryVesselState(address, state); });
        return result;
    }
    // The vessel's volume, or -1 when the query fails.
    double Volume(const ODF_LocationAddress& address)
    {
        VesselStateInfo state;
        return Query(address, state) == 0 ? state.content.volume_ul : -1.0;
    }
    // Each of the four vessels holds 5.
    void FillVessels()
    {
        for (const ODF_LocationAddress& vessel : Vessels())
            ASSERT_EQ(0, Update(1, vessel, 5.0));
    }
    std::vector<double> Volumes()
    {
        std::vector<double> volumes;
        for (const ODF_LocationAddress& vessel : Vessels())
            volumes.push_back(Volume(vessel));
        return volumes;
    }
    int32_t Update(int32_t mode, const ODF_LocationAddress& address, double volume)
    {
        return ExecuteAndTakeBack(new BedConfigMgrAct_UpdateVesselState(mode, address, volume));
    }
    // The lock job's result; the handle it answers in handle.
    int32_t Lock(BedConfigMgrAct_QueryVesselStateWithLock* job, int32_t& handle)
    {
        return ExecuteAndTakeBack(job, [&] { handle = job->LHN; });
    }
    int32_t Unlock(const ODF_LocationAddress& address, int32_t handle)
    {
        return ExecuteAndTakeBack(new BedConfigMgrAct_UnlockVesselStateWithLock(address, handle));
    }

    static constexpr int32_t RACKS[] = {1, 2, 3};
    BedManagerCell bed;
    StoreCell& cell = bed.cell;
};

// A bed address goes through the user grid of its drawer and container; tray 0 is the wash port's
// location, tray -1 the virtual positions' rack; each miss answers its own code.
TEST_F(VesselStateTest, AnAddressResolvesThroughTheGridOrTheBuiltInRacks)
{
    VesselStateInfo state;
    const struct
    {
        ODF_LocationAddress address;
        const char* unit;
    } hits[] = {
        {Trurc(1, 1, 1, 2, 3), "Bed_HW_D1F[P5120-60025]_L0_U1"},
        {Trurc(2, 1, 1, 1, 1), "Bed_HW_D2F[P5120-60025]_L0_U1"},
        {Trurc(0, 1, 1, 1, 1), "Bed_HW_Washport[P5120-60415]_L1_U1"},
        {Trurc(-1, 1, 1, 1, 1), "Bed_HW_VirtualPositions[P5120-HomePos]_L1_U1"},
    };
    for (const auto& each : hits)
    {
        SCOPED_TRACE(each.address.ToString());
        ASSERT_EQ(0, Query(each.address, state));
        EXPECT_TRUE(state.location == each.address);
        EXPECT_EQ(each.unit, state.name);
    }
    const struct
    {
        ODF_LocationAddress address;
        int32_t result;
    } misses[] = {
        {Trurc(4, 1, 1, 1, 1), RE_INVALID_DRAWER},
        {Trurc(1, 4, 1, 1, 1), RE_INVALID_USRACCGRID_LOC},
        {Trurc(3, 1, 1, 1, 1), RE_USRACCGRID_LOC_NOTASSOC},
        {Trurc(1, 1, 9, 1, 1), RE_INVALID_LOCATION_UNITRCPOS},
        {Trurc(1, 1, 1, 99, 1), RE_INVALID_LOCATION_UNITRCPOS},
        {Trurc(0, 99, 1, 1, 1), RE_INVALID_USRACCGRID_LOC},
    };
    for (const auto& each : misses)
        EXPECT_EQ(each.result, Query(each.address, state)) << each.address.ToString();
}

// What each update mode writes, and what it refuses.
TEST_F(VesselStateTest, EachUpdateModeWritesItsSelectionOfVessels)
{
    for (const UpdateCase& each : UpdateCases())
    {
        SCOPED_TRACE(std::to_string(each.mode) + " at " + each.address.ToString());
        FillVessels();
        EXPECT_EQ(each.result, Update(each.mode, each.address, 0.1));
        EXPECT_EQ(each.volumes, Volumes());
    }
}

// The fraction collector's feedback of types 1 to 6 is the update of that mode.
TEST_F(VesselStateTest, CollectorFeedbackUpdatesTheVesselsOfItsType)
{
    DeviceBedConfigMgr& manager = *DeviceBedConfigMgr::getInstance();
    for (const UpdateCase& each : UpdateCases())
    {
        if (each.result != 0 || each.volumes == std::vector<double>{5, 5, 5, 5})
            continue;
        SCOPED_TRACE(std::to_string(each.mode) + " at " + each.address.ToString());
        FillVessels();
        int32_t T = 0, R = 0, U = 0, row = 0, column = 0;
        each.address.Get(T, R, U, row, column);
        cell.InHost([&] { manager.sigHandler(new FractionConfigFeedBack(each.mode, T, R, U, row, column, 0.1)); });
        EXPECT_TRUE(WaitUntil([&] { return Volumes() == each.volumes; })) << ::testing::PrintToString(Volumes());
    }
}

// The wash port's functional positions are read, never written.
TEST_F(VesselStateTest, FunctionalGridsAreRefusedForUpdates)
{
    VesselStateInfo state;
    ASSERT_EQ(0, Query(Trurc(0, 1, 1, 1, 1), state));
    EXPECT_NE(0u, static_cast<uint32_t>(state.grid.grid_type) & 0x00FF0000u) << "a functional grid";
    for (int32_t mode : {1, 5, 6})
        EXPECT_EQ(RE_INVALID_LOCATION_UNITRCPOS, Update(mode, Trurc(0, 1, 1, 1, 1), 3.0)) << mode;
    EXPECT_EQ(state.content.volume_ul, Volume(Trurc(0, 1, 1, 1, 1)));
}

// Locks are cookies of a grid under handles of a program-wide counter: each new lock has a handle of
// its own, an unlocked handle is gone, and a lock keeps nobody from the vessels.
TEST_F(VesselStateTest, AdvisoryLocksHaveHandlesOfTheirOwnAndAnUnlockedHandleIsGone)
{
    const ODF_LocationAddress first = Trurc(1, 1, 1, 1, 1);
    const ODF_LocationAddress second = Trurc(1, 1, 1, 2, 2);
    int32_t handle1 = 0;
    int32_t handle2 = 0;
    ASSERT_EQ(0, Lock(new BedConfigMgrAct_QueryVesselStateWithLock(first, std::string("sampler")), handle1));
    ASSERT_EQ(0, Lock(new BedConfigMgrAct_QueryVesselStateWithLock(second, std::string("collector")), handle2));
    EXPECT_GE(handle1, 1);
    EXPECT_GT(handle2, handle1);
    // The held handle is known on its grid only; the lock holds no update back.
    int32_t again = 0;
    EXPECT_EQ(0, Lock(new BedConfigMgrAct_QueryVesselStateWithLock(first, handle1), again));
    EXPECT_EQ(handle1, again);
    EXPECT_EQ(RE_INVALID_LOCKHANDLE, Lock(new BedConfigMgrAct_QueryVesselStateWithLock(Trurc(2, 1, 1, 1, 1), handle1), again));
    EXPECT_EQ(0, Update(1, first, 2.0));
    EXPECT_EQ(RE_INVALID_LOCKHANDLE, Unlock(Trurc(1, 3, 1, 1, 1), handle1));

    EXPECT_EQ(0, Unlock(first, handle1));
    EXPECT_EQ(RE_INVALID_LOCKHANDLE, Unlock(first, handle1));
    EXPECT_EQ(RE_INVALID_LOCKHANDLE, Lock(new BedConfigMgrAct_QueryVesselStateWithLock(first, handle1), again));
    EXPECT_EQ(0, Unlock(second, handle2));
    // The built-in racks have no grid to lock on; a failed query locks nothing.
    EXPECT_EQ(RE_INVALID_USRACCGRID_LOC_FORLOCK,
              Lock(new BedConfigMgrAct_QueryVesselStateWithLock(Trurc(0, 1, 1, 1, 1), std::string("sampler")), again));
    EXPECT_EQ(RE_INVALID_USRACCGRID_LOC_FORLOCK, Unlock(Trurc(0, 1, 1, 1, 1), 1));
    EXPECT_EQ(RE_USRACCGRID_LOC_NOTASSOC,
              Lock(new BedConfigMgrAct_QueryVesselStateWithLock(Trurc(3, 1, 1, 1, 1), std::string("sampler")), again));
}
}  // namespace
