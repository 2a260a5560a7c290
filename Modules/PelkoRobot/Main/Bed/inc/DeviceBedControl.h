#pragma once

#include "BedDevice.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

class ActionBedControl;
class DiagBuffer;
class DiagCounter;
class FPGADriver;
class IntervalTimer;
class ListSignal;
class RackTagHandle;
class TagActivationCmdSig;
class TimeOverSignal;

// The bed control: the three drawers, polled every 100 ms for their presence, locked by their solenoids
// for any number of requesting devices, their LEDs, and the six rack tags, two per drawer, whose tag data
// it reports to the bed configuration. It simulates drawers and tags on demand. Lockable; the robot's
// locked actions lock it. The one instance is made on first use; everything runs on its host's thread.
class DeviceBedControl : public BedDevice
{
public:
    // The bed's listings, served by the host process.
    static constexpr const char* LISTINGS[] = {"BED:DRAWER",     "BED:CONTAINER", "BED_LOCATIONS",
                                               "BED_LOCATIONS2", "BED_UNITS",     "BED_CALIBSTATE"};
    static constexpr uint32_t DRAWER_SENSOR_REGISTER = 0x40020E28;
    static constexpr int32_t RE_INVALID_DRAWER = 29515;
    static constexpr int32_t RE_INVALID_CONTAINER = 29516;
    static constexpr int32_t RE_DRAWER_NOT_PRESENT = 29518;

    static DeviceBedControl* instance();
    static DeviceBedControl* getInstance() { return instance(); }
    ~DeviceBedControl() override;

    // A returned activation of one of the rack tags: true when it is theirs (a failed one is fatal).
    bool handleTagActivationCmdSig(TagActivationCmdSig* signal);

    RackTagHandle* findRackTag(const std::string& tagName) const;
    RackTagHandle* getRackTagByIndex(int32_t hwLocationIndex) const;
    // Null with 29515 for a drawer outside 1..3, 29516 for a container other than 1 or 2.
    RackTagHandle* getRackTag(int32_t drawer, int32_t container, int32_t& error) const;
    int32_t getLockCount(int32_t drawerIndex) const;
    bool isDrawerPresent(int32_t drawerIndex) const { return drawerPresent[static_cast<size_t>(drawerIndex)]; }
    // The drawer's presence and its two latched tag data blocks go to the bed configuration.
    void updateContainerTagClients(int32_t drawerIndex);

protected:
    bool handleTotabSignal(TotabSignal* signal) override;
    bool handleListSignal(ListSignal* signal) override;
    void handleTagEventSig(TagEventSig* signal) override;
    void handleTagDataCmdSig(TagDataCmdSig* signal) override;
    void initPhase2(InitSignal* signal) override;
    void initPhase5(InitSignal* signal) override;
    void initPhase6(InitSignal* signal) override;
    void deinitPhase5(DeInitSignal* signal) override;
    void deinitPhase6(DeInitSignal* signal) override;
    void doAction(uint32_t channel, bool abortRequested) override;
    void receiveSignal(SigBase* signal) override;

private:
    DeviceBedControl();

    int32_t answerCommand(TotabSignal& command);
    void handleTimeOverSignal(TimeOverSignal* signal);
    uint32_t readDrawerSensors() const;
    void pollDrawerPresence();
    void checkRemovedWhileLocked();
    void blinkLockedDrawerLeds();
    void handleUnlockTimer(const TimeOverSignal& signal);
    void updateDrawerLed(int32_t drawerIndex);
    void jobDrawerLock(ActionBedControl& action, uint32_t channel);
    void jobDrawerUnlock(ActionBedControl& action, uint32_t channel);
    void logHolders(int32_t drawerIndex);
    void releaseSolenoid(int32_t drawerIndex);
    bool isLocked(int32_t drawerIndex) const { return !lockHolders[static_cast<size_t>(drawerIndex)].empty(); }

    std::map<std::string, RackTagHandle*> rackTagsByName;
    std::array<std::array<std::unique_ptr<RackTagHandle>, 2>, 3> rackTags;
    IntervalTimer* pollTimer = nullptr;
    std::array<int32_t, 3> presenceCount{};
    std::array<bool, 3> drawerPresent{};
    std::array<int32_t, 3> tagResponseTicks{};
    std::array<std::map<std::string, uint32_t>, 3> lockHolders;
    std::array<IntervalTimer*, 3> releaseTimer{};
    int32_t ledBlinkPhase = 0;
    std::unique_ptr<DiagBuffer> drawerDiag;
    std::array<std::unique_ptr<DiagBuffer>, 3> lockDiag;
    std::array<std::unique_ptr<DiagCounter>, 3> lockCounter;
    bool simulationOn = false;
    std::array<bool, 3> simDrawerPresent{};
};
