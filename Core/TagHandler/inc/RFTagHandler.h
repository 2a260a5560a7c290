#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TagJobHandlerBase.h"
#include "TagObjectList.h"

class DiagBuffer;
class IntervalTimer;
class RFTagAdminSig;
class RFTagDriverProxy;
class RFTagDriverSimul;
class RFTagJobSig;
class RFTagObject;
class TagActivationSig;
class TagConfigurationSig;
class TagStatusSig;
class TagWriteSig;

// The process "RFTagHandler": the one owner of the program's RF tags. Components register their tags
// by name; the process keeps one RFTagObject per tag with its pending jobs and, on every tick of its
// 200 ms timer, hands at most one job over all tags to the tag's driver: the simulated reader
// "RFTagDriver" or, for tags on slave boards, the proxy "RFTagDriverProxy" (whose slave the simulated
// reader plays). It turns the answers into status changes, read results, error reports for the process
// "TagHandler" and the lines of the diagnostic buffers "RFHIST" and "RFDATA".
//
// RegisterTag, UnregisterTag and SetInitData run on the caller's thread and reach the tag list only by
// signals to the process; the list, the objects and the scheduler belong to the process's thread.
class RFTagHandler : public TagJobHandlerBase
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint32_t TICK_MS = 200;
    static constexpr int32_t TIME_BASE_MS = 20;
    static constexpr uint32_t WAIT_MS = 3000;
    static constexpr uint32_t BACKUP_INTERVAL_S = 3600;
    static constexpr size_t MAX_TAG_NAME = 8;
    // Status answered for a tag that is not registered.
    static constexpr int32_t STATUS_INVALID = 5;

    // Makes the process, the program's instance and the started drivers; with an instance already
    // there, the panic "RFTagHandler: Instance already exists." and the new one becomes the instance.
    static RFTagHandler* Create();
    // The instance; the panic "RFTagHandler: Instance does not exist." and none when there is none.
    static RFTagHandler* Instance();
    ~RFTagHandler() override;

    // Registers an RF tag of the caller's block and announces it to the tag handler. direct tags are
    // served by the simulated reader, the others (protocol mask 3 only) by the proxy. Misuse is fatal:
    // a name above 8 characters, an antenna above 10, a gain above 3, a phase above 63, a mask of 0.
    void RegisterTag(const char* name, int32_t antenna, int32_t gain, uint8_t phase, uint8_t option, bool direct,
                     int32_t backupSize, uint8_t protocolMask);
    void UnregisterTag(const char* name);
    // A copy of the data becomes what an activation puts on a blank transponder of the caller's tag;
    // a protocol index outside 0 to 2, no data or more than the protocol's capacity (80, 432, 208
    // bytes) is fatal: "RFTagHandler: invalid init data!".
    void SetInitData(const char* name, const uint8_t* data, int32_t length, int32_t protocolIndex);

    // The scheduler: starts the next pending job, one tick's work.
    void StartNextJob();

    void sigHandler(SigBase* signal) override;
    // Phase 1: the pid of "TagHandler"; 2: the diagnostic buffers; 6: the time base, the timer and the
    // seed of the id generator.
    void DefaultInitHandler(InitSignal* signal) override;
    // Phase 5: the diagnostic buffers go.
    void DefaultDeInitHandler(DeInitSignal* signal) override;
    // The timer ends with the process's thread.
    void onThreadEnd() override;

private:
    RFTagHandler();

    void handleAdmin(RFTagAdminSig& admin);
    void handleReply(RFTagJobSig* reply);
    void replyDone(RFTagObject& tag, const RFTagJobSig& reply);
    void readDone(RFTagObject& tag);
    void pollDone(RFTagObject& tag, const RFTagJobSig& reply);
    void lost(RFTagObject& tag, int32_t job);
    void handleActivation(TagActivationSig& activation);
    void handleConfiguration(TagConfigurationSig& configuration);
    void handleWrite(TagWriteSig& write);
    void handleStatus(TagStatusSig& status) const;
    void startJob(RFTagObject& tag, int32_t job);
    void sendJob(RFTagObject& tag, RFTagJobSig* job);
    // The end of a write: a restored image was written back, or the tag is Ready again.
    void writeDone(RFTagObject& tag);
    void sendError(const RFTagObject& tag, int32_t error);
    void history(const RFTagObject& tag, const char* leadIn, const std::string& tail, const std::string* idText = nullptr);
    void recovery(const RFTagObject& tag, const std::string& tail);

    IntervalTimer* timer = nullptr;
    int32_t currentJob;
    TagObjectList<RFTagObject> tags;
    std::unique_ptr<RFTagDriverProxy> proxy;
    std::unique_ptr<RFTagDriverSimul> simulDriver;
    std::unique_ptr<DiagBuffer> historyBuffer;
    std::unique_ptr<DiagBuffer> recoveryBuffer;
    // The scheduler's tag and the job it last started there.
    const RFTagObject* currentTag = nullptr;
    int32_t lastStartedJob;
    // The tag whose job is out, and a removed tag kept until its job has come back (the job's data
    // points into it).
    RFTagObject* jobTag = nullptr;
    std::unique_ptr<RFTagObject> removedWithJob;
};
