#pragma once

#include "OpSeqDeviceGeneric.h"
#include "SignalHandle.h"
#include "TransportPosState.h"
#include "VesselStateInfo.h"

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct CalibCmd;
class ConcurrentTransportAction;
class ConcurrTrnspAct_CalibCmd;
class ConcurrTrnspAct_ClientConfig;
class ConcurrTrnspAct_ControlFractionValve;
class ConcurrTrnspAct_MoveToPos;
class ConcurrTrnspAct_MoveToolNeedle;
class ConcurrTrnspAllocationGranted;
class CTALP;
class DTSR;
class DiagBuffer;
class OpSeqActionSerial;
class PhysPosXYZ;
class RCP;
class RobotCoordinateTranslation_Base;
class SigConsumer;
class SyncSignal;
class TotabSignal;

// The arbiter of the one robot arm between its client modules: it keeps the registry of clients (client
// key, client ID, event-controller group), the allocation of the robot (its holder, the handles issued to
// it, the requesters waiting for it, the handles taken through the instrument command), the transport's
// position as the clients see it with the receivers told of every change, and it runs the clients' jobs
// one at a time on its single channel. The allocation jobs run on its allocation device beside it.
//
// Threads: everything runs on the device's host process (actions and notifications arrive as signals);
// the fields have no lock. Before the device has a host, the caller's thread is the only one using it.
class DeviceConcurrentTransport : public OpSeqDeviceGeneric
{
public:
    static constexpr const char* DEVICE_NAME = "DeviceConcurrentTransport";
    // The most handles one holder may have at once.
    static constexpr size_t MAX_HANDLES = 20;
    // The event-controller group of a client registered without one.
    static constexpr int32_t DEFAULT_EC_GROUP = 6;
    static constexpr const char* NOT_ALLOCATED = "<NotAllocated>";
    // The client ID of the device's own process.
    static constexpr const char* OWN_CLIENT_ID = "ConcurrentTransportAccess";

    // Replies and events.
    enum : int32_t
    {
        PELKO_ROBOT_ALLOCATION_FAILED = 29600,
        PELKO_ROBOT_ALLOCATION_LIMIT = 29601,
        PELKO_ROBOT_DEALLOCATION_FAILED = 29602,
        PELKO_ROBOT_ACCESS_DENIED = 29603,
        PELKO_ROBOT_INVALID_POSITION = 29605,
        PELKO_ROBOT_INVALID_TOOL = 29606,
        PELKO_ROBOT_POSITION_ACCESS_MISMATCH = 29609,
        PELKO_ROBOT_POSITION_TOOLSTATE_MISMTACH = 29610,
        PELKO_ROBOT_MOVE_FAILURE = 29612,
        PELKO_ROBOT_CALIB_UNKNOWN = 29620,
        PELKO_ROBOT_CALIB_USING_UNCAL_POS = 29621,
        PELKO_ROBOT_CMD_DONE = 29520,
        PELKO_ROBOT_CMD_ABORTED = 29521,
    };
    // The transport's instrument commands.
    enum : int32_t
    {
        TOKEN_POS = 17403,
        TOKEN_FCVALVE = 17404,
        TOKEN_POS_QUERY = 17405,
        TOKEN_ZAXIS_POS_QUERY = 17406,
        TOKEN_FCVALVE_QUERY = 17407,
        TOKEN_ZAXIS_POS = 17411,
        TOKEN_CALIB_STATE_QUERY = 17412,
        TOKEN_CALIB_SCAN = 17420,
        TOKEN_CALIB_EXEC = 17425,
        TOKEN_CALIB_TEST = 17430,
        TOKEN_ACT_POS_QUERY = 17431,
        TOKEN_ANAENDOK = 17432,
        TOKEN_VALVECLOSED = 17433,
        TOKEN_HOME = 17434,
    };
    // The reply of a calibration execute command whose variant is outside 0 to MAX_CALIB_EXEC_VARIANT.
    static constexpr int32_t RE_BAD_PARAMETER = 502;
    static constexpr int32_t MAX_CALIB_EXEC_VARIANT = 5;
    // The robot-locked action of the commands that lock the robot: the transport and the Z axis.
    static constexpr uint32_t ROBOT_LOCK_MASK = 1;
    // The highest position state and tool a command may ask for.
    static constexpr int32_t MAX_POS_STATE = 33;
    static constexpr int32_t MAX_TOOL = 3;

    // The needle's Z axis as the jobs last saw it (um); top and bottom are those of the vessel at the
    // current position.
    struct ZState
    {
        bool StateOK = false;
        bool StateRetracted = false;
        int32_t target = 0;
        int32_t current = 0;
        int32_t top = 0;
        int32_t bottom = 0;
        int32_t retracted = 0;
    };

    static DeviceConcurrentTransport& instance();
    ~DeviceConcurrentTransport() override;

    // Client registration: the registered ID (group) of the key; an unknown key is registered with the
    // given one, a known one only when overwrite is set. An empty ID becomes "C<key>", group 0 the default.
    std::string queryAndRegisterClientID(int32_t clientKey, const std::string& givenId, bool overwrite);
    int32_t queryAndRegisterClientECGroup(int32_t clientKey, int32_t givenGroup, bool overwrite);
    // The client key of an instrument command: the sending process for a host's command, -1000 (-2000
    // within an analysis) minus the sending process's block for one of a sequencer list.
    static int32_t clientKey(const TotabSignal& command);
    // Answers the command: acknowledged for reply 0, with the reply code.
    static void answerCommand(TotabSignal* command, int32_t reply);

    // Allocation: 0 with the handle issued, or 29600 (another client holds the robot) or 29601 (the
    // holder has MAX_HANDLES); refusals change nothing.
    int32_t allocateAndIssueHandle(int32_t clientKey, int32_t& handle);
    // Releases the handle (all handles with removeAll); false for a handle not issued, handle 0 too. The
    // last release frees the robot and hands it to the first waiting requester.
    bool removeAllocationHandle(int32_t handle, bool removeAll);
    bool hasHandle(int32_t handle) const;
    // True when the handle is issued; else allocates for the key and writes the new handle to handle and
    // temporaryHandle; false when refused.
    bool ensureAccess(int32_t clientKey, int32_t& handle, int32_t& temporaryHandle);
    bool ensureAccess(ConcurrentTransportAction& action);
    // The command-handle stack: the top for the key that filled it, else 0.
    int32_t commandHandle(int32_t clientKey) const;
    void pushCommandHandle(int32_t clientKey, int32_t handle);
    void popCommandHandle(bool resetAll);
    // The refused requester waits for the robot; the list takes the signal.
    void appendToWaitList(ConcurrTrnspAllocationGranted* request);
    // The client ID of a fresh action: the holder's when its handle is issued, else its key's.
    void stampClientID(ConcurrentTransportAction& action);

    // The calibration record of a calibration command (scan, execute or hit test) from its arguments: 0,
    // or RE_BAD_PARAMETER for an execute variant outside 0 to MAX_CALIB_EXEC_VARIANT.
    static int32_t calibRecord(int32_t token, const int32_t (&arguments)[5], CalibCmd& record);
    // The position with the aliases of home (30) and waste (31 to 33) changed to them.
    static TransportPosState remapTarget(const TransportPosState& position);
    // The functional position (PosState) whose bed location is the location; unchanged when none is.
    void functionalPositionOf(const ODF_LocationAddress& location, int32_t& posState) const;
    // A location target taken for the functional position at its location; a functional position with its
    // tool, name and bed location; anything else unknown. A tool outside 1 to 3 becomes 0.
    TransportPosState expandFunctionalPosition(const TransportPosState& position) const;
    // The position the transport's status record reports: unknown unless it holds a valid position.
    TransportPosState positionFromDTSR(const DTSR& record) const;
    // Whether a vessel with the access byte (the top byte of its access word) may be approached with the
    // tool: byte 2 bars the needle, byte 1 the valve; any other tool may go anywhere.
    static bool accessMatches(uint8_t accessByte, int32_t tool);
    // Whether the target suits the valve's state: a bed location always, a functional position only with
    // the valve closed.
    static bool toolStateMatches(int32_t posState, bool valveOpen);
    // The transport's move of the tool to the Cartesian position with the calibration: the valve's or the
    // needle's, or for the beam its indication at a beam translation of the position, which the device
    // keeps in beamTranslation (replacing the one before). The caller owns the job.
    OpSeqActionSerial* transportMoveJob(int32_t tool, const PhysPosXYZ& position, const RCP& rcp, const CTALP& tag,
                                        SigConsumer* requester);
    // A notification of the position to every registered receiver but except.
    void broadcastPosition(const TransportPosState& position, SigConsumer* except);

    // The job line of the action in "TRANSPACT" (when the buffer exists).
    void logJob(ConcurrentTransportAction& action);
    // What every job's end does: the reply, the job log, the command's answer, the implicit allocation
    // released.
    void closeJob(ConcurrentTransportAction& action, int32_t resultCode);
    // The state dumps, each its title line and then its content.
    std::string allocationStateText() const;
    std::string clientConfigText() const;
    // The functional positions but the robot park, each expanded with the bed configuration's location.
    std::string functionalPositionsText() const;
    std::string transportStateText() const;

    // The job log "TRANSPACT" is made (phase 2) and goes (de-initialisation phase 5); the device's own
    // process registers as a client (phase 3); the wait list is emptied at de-initialisation phase 6.
    // At phase 6 the needle at the bed's home vessel becomes the transport's home destination, when the
    // bed configuration knows that vessel.
    void initPhase2(InitSignal* signal) override;
    void initPhase3(InitSignal* signal) override;
    void initPhase6(InitSignal* signal) override;
    // The needle at the vessel of the location becomes the transport's home destination ("Home Pos
    // Default"), with no calibration parameters; a location the bed configuration cannot answer changes
    // nothing.
    void adoptHomeDestination(const ODF_LocationAddress& home);
    void deinitPhase5(DeInitSignal* signal) override;
    void deinitPhase6(DeInitSignal* signal) override;
    void handleEvent(EventSignal* signal) override;
    // A system abort closes the fraction-collector valve at once, whatever its state; once the abort is
    // done (or the next job ends) the trailing operations of every abort not yet handled run once.
    void abortStart() override;
    void abortDone() override;
    // The transport's commands; false for any other token.
    bool handleTotabSignal(TotabSignal* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;
    // The job end: reply, job log, command answer and the release of an implicit allocation.
    void finishAction(int32_t resultCode, uint32_t channel) override;
    // A job that arrives while the device aborts (or its channel is locked) never starts: it ends as a job
    // does, so that it is logged, its command answered and the allocation made for it released.
    void refuseRequest(OpSeqAction* action, int32_t resultCode) override;
    // Registrations of position receivers and calls from other threads; everything else to the engine.
    void receiveSignal(SigBase* signal) override;

    int32_t holderPID = -1;
    std::string holderClientID = NOT_ALLOCATED;
    int32_t holderECGroup = DEFAULT_EC_GROUP;
    std::vector<int32_t> handles;
    std::deque<SignalHandle<ConcurrTrnspAllocationGranted>> waitList;
    int32_t commandClientKey = -1;
    std::vector<int32_t> commandHandles;
    std::vector<std::pair<int32_t, SigConsumer*>> positionReceivers;
    std::map<int32_t, std::string> clientIDs;
    std::map<int32_t, int32_t> clientECGroups;
    TransportPosState targetPosition;
    TransportPosState currentPosition;
    TransportPosState lastPosition;
    ZState zState;
    bool valveOpen = false;
    int32_t AbortHandlingCounter_Current = 0;
    int32_t AbortHandlingCounter_Handled = 0;
    VesselStateInfo vesselState;
    std::array<double, 3> nominalMachinePos{};
    std::array<double, 3> actualMachinePos{};
    // The translation of the last beam indication.
    std::unique_ptr<RobotCoordinateTranslation_Base> beamTranslation;

private:
    DeviceConcurrentTransport();

    void jobClientConfig(ConcurrTrnspAct_ClientConfig& action, uint32_t channel);
    // The needle's Z command: a query, or a move, bottom sensing or homing of the Z axis relative to the
    // vessel at the current position.
    void jobNeedle(ConcurrTrnspAct_MoveToolNeedle& action, uint32_t channel);
    // The valve's state, or its switching (collecting needs access; the arm must carry the valve).
    void jobValve(ConcurrTrnspAct_ControlFractionValve& action, uint32_t channel);
    void valveSwitched(ConcurrTrnspAct_ControlFractionValve& action, uint32_t channel);
    // The current position, or a move (with access): the target remapped and expanded, the valve closed
    // when the tool changes, the target vessel asked for, its position calibrated and approached.
    void jobMoveToPos(ConcurrTrnspAct_MoveToPos& action, uint32_t channel);
    // The move's steps once the vessel is known: its access checked and its position translated, then
    // the transport move with the tool; each answers the next state.
    int32_t checkTargetVessel(ConcurrTrnspAct_MoveToPos& action, uint32_t channel);
    int32_t moveToTranslatedPosition(ConcurrTrnspAct_MoveToPos& action, uint32_t channel);
    void finishMove(ConcurrTrnspAct_MoveToPos& action, uint32_t channel);
    // The transport's initialisation (nothing without access), the valve closed first when it collects.
    void jobInit(ConcurrentTransportAction& action, uint32_t channel);
    // A move to the home position, run on this device.
    void jobHome(ConcurrentTransportAction& action, uint32_t channel);
    // A calibration command or job on the calibration device (with access and the valve closed).
    void jobCalib(ConcurrTrnspAct_CalibCmd& action, uint32_t channel);
    // Closes the valve by an action of its own, outside the channel's job.
    void closeValveDirectly();
    void trailingAbort();
    // A job whose device the program lacks (the valve's in some programs) fails without switching anything.
    void finishNotAvailable(uint32_t channel);
    // The job's error event, then its finish.
    void fail(int32_t reply, int32_t event, uint32_t channel);

    // The commands that start jobs: the device idle, the arguments checked, then access for the client;
    // any refusal answers the command and issues no handle.
    void commandMoveToPos(TotabSignal* command, int32_t key);
    void commandValve(TotabSignal* command, int32_t key);
    void commandNeedle(TotabSignal* command, int32_t key);
    // True (the command answered 29603) while a job runs.
    bool refusedBusy(TotabSignal* command, int32_t key);
    // A handle for the command's job: the client's command handle, or one issued for the job alone
    // (temporary). False (the command answered 29603) when the robot is held by another client.
    bool commandAccess(TotabSignal* command, int32_t key, int32_t& handle, int32_t& temporary);
    // The calibration commands: a scan, an execute (its variant checked first) and a hit test, which is
    // answered with its results when its job ends.
    void commandCalib(TotabSignal* command, int32_t key);
    // A move home inside a robot-locked action; answered at once.
    void commandHome(TotabSignal* command, int32_t key);
    // The command's completion signal and events go to the job, which runs on this device; the command
    // is answered at once.
    void startCommandJob(TotabSignal* command, ConcurrentTransportAction* job, int32_t key, int32_t temporary);
    // The job's events, its client key and the handle issued for it alone.
    void prepareCommandJob(ConcurrentTransportAction* job, int32_t key, int32_t temporary);
    // The same for a job run inside a robot-locked action (mask 1) that takes the completion signal.
    void startLockedCommandJob(TotabSignal* command, ConcurrentTransportAction* job, int32_t key, int32_t temporary);
    // Executes the job inside a robot-locked action of the mask, which gets the reply signal; without the
    // robot module's maker the job runs alone with it.
    void executeLocked(ConcurrentTransportAction* job, SyncSignal* replySignal, uint32_t mask);
    // Answers the failure; a command that did not come from a host also raises 29603 in its client's group.
    void failCommand(TotabSignal* command, int32_t key, int32_t reply);
    void commandPositionQuery(TotabSignal* command);
    void commandEndOfAnalysisCheck(TotabSignal* command, int32_t key);

    std::unique_ptr<DiagBuffer> jobLog;
};
