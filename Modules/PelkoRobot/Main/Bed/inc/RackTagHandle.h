#pragma once

#include "ContainerTagDataBlock.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class DeviceBedControl;
class DiagBuffer;
class InitSignal;
class TagDataCmdSig;
class TagEventSig;

// The RFID tag of one rack position of the bed: activated while its drawer is in, its four fields read
// when it first answers, what it gave latched (or, in simulation, a block set by hand) and reported to
// the bed configuration through the bed control. Owned by the bed control and used on its thread.
class RackTagHandle
{
public:
    RackTagHandle(DeviceBedControl& owner, int32_t hwLocationIndex);
    virtual ~RackTagHandle();

    const std::string& getTagName() const { return tagName; }
    int32_t getDrawer() const { return drawer; }
    ContainerTagDataBlock getLatchedBlock() const { return latchedBlock; }
    ContainerTagDataBlock getSimBlock() const { return simBlock; }
    bool isTagPresent() const { return latchedBlock.isPresent(); }

    // Registration with the RF tag layer and the diagnostic buffer (INIT 2); the client registration
    // with the tag handler (INIT 5); the buffer goes at DEINIT 5.
    void initPhase2(InitSignal* signal);
    void initPhase5();
    void deinitPhase5();

    // The drawer came in or went away; the two response time-outs after it came in.
    void startTagDetection();
    void clearDrawerPresent();
    void firstResponseTimeOut();
    void lateResponseDelayTimeOut();

    void setSimMode(bool on);
    void setSimPresent(bool present);
    void setSimTagData(const ContainerTagDataBlock& block);

    // The tag handler's event and a field read's answer of this rack's tag; the signals stay the caller's.
    void handleTagEvent(const TagEventSig& signal);
    void handleTagDataCmd(TagDataCmdSig& signal);

    // The field index of a name: 0 PN, 1 SN, 2 US, 3 GD, else UNKNOWN_FIELD.
    static int32_t fieldIndex(const std::string& name);
    static constexpr int32_t UNKNOWN_FIELD = 5;

private:
    void updateLatchedContainerTagDataBlock();
    void updateToClient();
    void sendActivation(int32_t command);
    void requestFields();
    void log(const std::string& reason, const std::string& info);

    DeviceBedControl& owner;
    int32_t hwLocationIndex;
    int32_t drawer;
    int32_t container;
    std::string tagName;
    int32_t tagHandlerPid = -1;
    bool drawerPresent = false;
    bool firstResponseDone = false;
    bool lateUpdatePending = false;
    bool lateDelayDone = false;
    bool dataRequested = false;
    bool tagDataRead = false;
    std::array<bool, 4> fieldOk{};
    int32_t answerCount = 0;
    ContainerTagDataBlock readBlock;
    ContainerTagDataBlock latchedBlock;
    std::unique_ptr<DiagBuffer> diag;
    bool simulated = false;
    ContainerTagDataBlock simBlock;
};
