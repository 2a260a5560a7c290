#pragma once

#include "BedDevice.h"
#include "BedFunctionalLocations.h"
#include "ChangeId.h"
#include "HwLocationTable.h"
#include "UserAccessGrid.h"

#include <array>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

class BedConfigMgrAction;
class BedConfigMgrAct_Cmd;
class BedConfigMgrAct_ConfigPhysDrawer;
class BedConfigMgrAct_ConfigPhysPayLoad;
class BedConfigMgrAct_LockPhysDrawer;
class BedConfigMgrAct_ProcessCalibJobReply;
class BedConfigMgrAct_QueryVesselState;
class BedConfigMgrAct_QueryVesselStateWithLock;
class BedConfigMgrAct_UnlockVesselStateWithLock;
class BedConfigMgrAct_UpdateVesselState;
class BedControlNotificationSig;
class BedUnit;
class BuiltInRack;
class ContainerTagDataBlock;
class DiagBuffer;
class FcPositionQueue;
class FractionConfigFeedBack;
class HwPayloadContainer;
class HwPayloadLocation;
struct ODF_LocationAddress;
class TotabSignal;
class VirtualPosRack;
class WashPortRack;
struct CalibJob;
struct VesselContent;
struct VesselStateInfo;

// The bed configuration manager: what stands on the robot's bed. It keeps the payload at each of the six
// drawer positions, the nine user grids (drawer 1 to 3, container 1 to 3) they are mapped to, the two
// built-in racks (wash port T 0, virtual positions T -1) with their functional positions, the vessel
// contents and each location's calibration state. All its work runs as jobs on its one channel in the
// robot module's process; the other devices reach it by actions and signals and read it through the
// accessors below on that same thread. The one instance is made on first use.
class DeviceBedConfigMgr : public BedDevice
{
public:
    static DeviceBedConfigMgr* getInstance();
    ~DeviceBedConfigMgr() override;

    // The published functional positions; each is the empty address until the built-in racks were
    // configured.
    const BedFunctionalLocations& functionalLocations() const { return locations; }
    ODF_LocationAddress copyHomeTRURC() const { return locations.home; }
    ODF_LocationAddress copyNeedleMaintenanceTRURC() const { return locations.needleMaintenance; }
    ODF_LocationAddress copyFCValveMaintenanceTRURC() const { return locations.valveMaintenance; }
    ODF_LocationAddress copyRobotParkTRURC() const { return locations.robotPark; }
    ODF_LocationAddress copyWasteTRURC() const { return locations.waste; }
    ODF_LocationAddress copyNeedleWashTRURC() const { return locations.needleWash; }
    ODF_LocationAddress copyDrawTRURC() const { return locations.draw; }
    ODF_LocationAddress copyNoLocationTRURC() const;

    // The vessel query of a job run at once in the caller, which must be on the manager's thread; traces
    // "DirectQuery_VesselState".
    int32_t directQueryVesselState(const ODF_LocationAddress& address, VesselStateInfo& state);

    // A drawer's tag data becomes a drawer job on the manager itself; the signal is deleted.
    void onBedControlNotification(BedControlNotificationSig* signal);
    using OpSeqDeviceGeneric::sigHandler;
    // The fraction collector's feedback: an announcement keeps the collector's process and sends it the
    // bed's limits at once, any other message updates vessel states by its type (1 one vessel, 2 to 6
    // empty ranges). The signal is deleted.
    void sigHandler(FractionConfigFeedBack* signal);

    // Lookups: the user grid of (drawer, container), RE_INVALID_USRACCGRID_LOC outside 1..3; the payload
    // of a drawer position, RE_INVALID_HWPOSIDX outside 1..6 (0 and null for an empty position).
    int32_t findGrid(int32_t drawer, int32_t container, UserAccessGrid*& grid);
    int32_t findPayload(int32_t HWPI, HwPayloadContainer*& payload) const;
    // The location a grid, or a built-in rack's location R for T 0 and -1, stands for.
    int32_t resolveLocation(int32_t T, int32_t R, HwPayloadLocation*& location);
    // The location, unit and vessel of a full address.
    int32_t resolveVessel(const ODF_LocationAddress& address, HwPayloadLocation*& location, BedUnit*& unit,
                          VesselContent*& vessel);

    // Texts of the queries and lists: the location as text and as JSON between single quotes.
    std::string locationText(const UserAccessGrid& grid) const;
    std::string locationJson(const UserAccessGrid& grid) const;
    std::string unitText(const UserAccessGrid& grid, int32_t unitIndex, int32_t& result) const;
    std::string calibStateText(const UserAccessGrid& grid) const;
    // The list's name upper-cased, then the lines of list job job.
    void fillList(int32_t job, ListSignal& list) const;
    // The dumps: the bed of an HWPI (all six outside 1..6), the shadow store, a user grid with its
    // location or one unit with its fill-state map (unit NOT_SET for the location); missing integer
    // arguments are NOT_SET.
    std::string bedText(int32_t HWPI, int32_t locationIndex) const;
    std::string shadowText(int32_t HWPI, int32_t position, int32_t locationIndex) const;
    std::string gridText(int32_t drawer, int32_t container, int32_t unitIndex);
    static std::string payloadText(const HwPayloadContainer& payload, int32_t locationIndex);
    static std::string hwLocationText(const HwPayloadLocation& location);
    static std::string unitDumpText(const BedUnit& unit);
    // A unit's vessels in tenths of the nominal volume.
    static std::string fillStateText(const BedUnit& unit);

protected:
    bool handleTotabSignal(TotabSignal* signal) override;
    bool handleListSignal(ListSignal* signal) override;
    void initPhase2(InitSignal* signal) override;
    void initPhase3(InitSignal* signal) override;
    void initPhase6(InitSignal* signal) override;
    void deinitPhase5(DeInitSignal* signal) override;
    // The manager's jobs keep the bed model whole: a system abort neither refuses its requests nor marks
    // the jobs it runs.
    void abortStart() override;
    void abortDone() override;
    void doAction(uint32_t channel, bool abortRequested) override;
    void finishAction(int32_t resultCode, uint32_t channel) override;
    // A job refused before it runs ends as a finished one does: its command or list is answered with the
    // refusal's result.
    void refuseRequest(OpSeqAction* action, int32_t resultCode) override;
    // The shell's dumps run here.
    void receiveSignal(SigBase* signal) override;

private:
    // What the location lists tell of a user grid.
    struct LocationFacts
    {
        const HwPayloadLocation* location = nullptr;
        std::string volume;
        std::string key;
        std::string niceName;
        std::string serial;
        // The assignment, shown only while the grid's container holds the plate object.
        std::string assignedKey;
        int32_t rotation = 0;
        std::string shadowKey;
        bool mismatch = false;
        int32_t locationIndex = 0;
    };

    DeviceBedConfigMgr();
    LocationFacts locationFacts(const UserAccessGrid& grid) const;

    // The queued updates of one receiver, sent by an emission job of their own.
    enum class Emission
    {
        COLLECTOR,
        CALIBRATION,
    };

    // The command's job, or null when the command is answered at once.
    BedConfigMgrAction* jobOfCommand(TotabSignal& command);
    // Answers what the job holds: its command with the job's outputs and the reply code of the result, its
    // list as it stands.
    void answerCommand(BedConfigMgrAction& action, int32_t result);
    // Ends a job of the manager: keeps the first error as its result, writes its lines into the
    // transaction log, then answers its command, and answers the result kept.
    int32_t closeJob(BedConfigMgrAction& action, int32_t resultCode);
    void logJob(BedConfigMgrAction& action, int32_t result);

    // The jobs that run in steps answer false while a sub-action they started runs on the channel, true
    // when the job has ended with result.
    bool jobCommand(BedConfigMgrAct_Cmd& action, uint32_t channel, int32_t& result);
    // A command's work; emits: whether it queued updates that are to be sent before it finishes.
    int32_t runCommand(BedConfigMgrAct_Cmd& action, bool& emits);
    // Sets a built-in rack by the command's name; on success its calibration and positions follow.
    int32_t setBuiltInRack(BuiltInRack& rack, BedConfigMgrAct_Cmd& action, bool& emits);
    int32_t jobQueryVesselState(const ODF_LocationAddress& address, VesselStateInfo& state);
    int32_t jobQueryVesselStateWithLock(BedConfigMgrAct_QueryVesselStateWithLock& action);
    int32_t jobUpdateVesselState(BedConfigMgrAct_UpdateVesselState& action);
    int32_t jobUnlockVesselStateWithLock(BedConfigMgrAct_UnlockVesselStateWithLock& action);
    int32_t jobLockPhysDrawer(BedConfigMgrAct_LockPhysDrawer& action);
    // The drawer job runs the payload job of each of its positions as a sub-action.
    bool jobConfigPhysDrawer(BedConfigMgrAct_ConfigPhysDrawer& action, uint32_t channel, int32_t& result);
    bool jobConfigPhysPayLoad(BedConfigMgrAct_ConfigPhysPayLoad& action, uint32_t channel, int32_t& result);
    bool jobProcessCalibJobReply(BedConfigMgrAct_ProcessCalibJobReply& action, uint32_t channel, int32_t& result);
    // The reply's work: the step from which the emission it needs runs, or 0 when the job ends with result.
    int32_t processCalibJobReply(BedConfigMgrAct_ProcessCalibJobReply& action, Emission& emission, int32_t& result);

    // Runs the emission job of the queued updates as a sub-action of the channel's job from step: the job
    // goes on in step + 1 once the emission has returned, whatever it answered (the updates it could not
    // send stay queued for the next one).
    void emitAsSubAction(Emission emission, int32_t step, uint32_t channel);
    // The end of a job that changed the bed, from step first on: the collector's updates, then in first + 1
    // the calibration's, each by emitAsSubAction. False while one runs, true in first + 2, when both have
    // returned.
    bool emitQueuedUpdates(int32_t step, int32_t first, uint32_t channel);

    // The payload steps: the first (answers the next step, or the end with result), the payload put back
    // from the shadow store (false when it holds none), the look-up of a new payload's rack object in the
    // default volumes (a sub-action; false when the block has no object device), the new payload from the
    // object found, the rack object copied into its position's volume or removed from it (sub-actions),
    // the payload moved into the shadow store, and the stored states of the configured rack dropped from
    // every position's store.
    int32_t startPayload(BedConfigMgrAct_ConfigPhysPayLoad& action, int32_t& result);
    bool takeFromShadow(BedConfigMgrAct_ConfigPhysPayLoad& action);
    bool lookUpRack(BedConfigMgrAct_ConfigPhysPayLoad& action, uint32_t channel);
    int32_t createPayload(BedConfigMgrAct_ConfigPhysPayLoad& action, uint32_t channel);
    void copyToVolume(int32_t HWPI, int32_t step, uint32_t channel);
    void removeFromVolume(int32_t HWPI, int32_t step, uint32_t channel);
    int32_t moveToShadow(int32_t HWPI);
    void dropOlderStates(BedConfigMgrAct_ConfigPhysPayLoad& action);
    // Maps the payload's locations at the HWPI to the user grids, or frees the grids it held.
    int32_t mapToUserGrids(int32_t HWPI);
    void dissociate(UserAccessGrid& grid);
    // Plates: the grid's assigned plate applied to its mapped plate-loading location; a plate-loading
    // location's own plate adopted by the grid it is mapped to; the set-plate command; the assignments
    // from the registry (INIT phase 3).
    int32_t applyAssignment(UserAccessGrid& grid);
    int32_t adoptLocationPlate(UserAccessGrid& grid, HwPayloadLocation& location, const HwPayloadContainer& payload);
    int32_t jobSetPlate(BedConfigMgrAct_Cmd& action, bool& emits);
    void loadPlateAssignments();
    void takeStamps(const UserAccessGrid& grid);

    // Queued calibration jobs, sent by the calibration's emission job (emitCalibJobs).
    void queuedUpdateCalibJob_CreatePayLoad(const HwPayloadContainer& payload, int32_t domainType, const ChangeId& stamp);
    void queuedUpdateCalibJob_RemovePayLoad(int32_t drawer, int32_t position, const ChangeId& stamp);
    void queuedUpdateCalibJob_QueryCalibrationForLocation(int32_t T, int32_t R, const HwPayloadLocation& location,
                                                          const HwPayloadContainer& payload, const ChangeId& stamp);
    void emitCalibJobs(BedConfigMgrAction& action);
    // Queued updates of the fraction collector's positions, sent by the collector's emission job
    // (emitFCConfiguration): the units of a location (T, R) that the collector may use, the units of a
    // built-in rack's payload (or the removal of drawer T without one), the removal of container (T, R).
    void queuedUpdateFCPositionStore_CreateLocation(int32_t T, int32_t R, const HwPayloadLocation& location);
    void queuedUpdateFCPositionStore_PayLoad(int32_t T, const HwPayloadContainer* payload);
    void queuedUpdateFCPositionStore_RemoveLocation(int32_t T, int32_t R);
    // Sends the queued updates to the collector that announced itself; without one they are dropped.
    void emitFCConfiguration(BedConfigMgrAction& action);
    // The unit of the no-location TRURC.
    void queueInvalidLocation();
    // The change events 29702 (bed) and 29703 (calibration) when a stamp is newer than reported.
    void sendChangeEvents();
    // The built-in racks' published positions become the functional locations.
    void publishFunctionalLocations();

    HwLocationTable const& table;
    int32_t fractionCollectorPid = -1;
    // Drawer by drawer, containers 1 to 3.
    std::vector<UserAccessGrid> grids;
    ChangeId bedStamp;
    ChangeId calibStamp;
    bool suppressEvents = false;
    ChangeId reportedBedStamp;
    ChangeId reportedCalibStamp;
    std::array<bool, 3> drawerLocked{};
    std::unique_ptr<WashPortRack> washPort;
    std::unique_ptr<VirtualPosRack> virtualPositions;
    std::array<std::unique_ptr<HwPayloadContainer>, 6> payloads;
    std::array<ChangeId, 6> lastTagStamps;
    std::array<std::vector<std::unique_ptr<HwPayloadContainer>>, 6> shadows;
    std::list<std::unique_ptr<CalibJob>> calibQueue;
    std::unique_ptr<FcPositionQueue> fcQueue;
    std::unique_ptr<DiagBuffer> transactions;
    BedFunctionalLocations locations;
};
