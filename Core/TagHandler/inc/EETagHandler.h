#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "TagJobHandlerBase.h"
#include "TagObjectList.h"

class EETagAdminSig;
class EETagDriverProxy;
class EETagDriverSimul;
class EETagJobSig;
class EETagObject;
class TagActivationSig;
class TagStatusSig;
class TagWriteSig;

// The process "EETagHandler": the one owner of the program's EEPROM tags. Components register their tags
// by name; the process keeps one EETagObject per tag, queues the jobs the tag handler's requests call
// for, hands one job at a time to the driver of the tag's bus (the simulated SPI and 1-Wire drivers, or
// the proxy for tags on slave boards) and turns the answers into status changes, read results and error
// reports for the process "TagHandler".
//
// RegisterTag, UnregisterTag and SetInitData run on the caller's thread and reach the tag list only by
// signals to the process; the list, the objects and the scheduling belong to the process's thread.
class EETagHandler : public TagJobHandlerBase
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    // Tag status values; 5 answers a status request for an unknown tag.
    static constexpr int32_t STATUS_INACTIVE = 0;
    static constexpr int32_t STATUS_READY = 2;
    static constexpr int32_t STATUS_INVALID = 5;
    static constexpr size_t MAX_TAG_NAME = 8;
    static constexpr int32_t MAX_SLAVE_EEPROM_TYPE = 2;

    // Becomes the program's instance and makes and starts the drivers "EESpiTagDriver" and
    // "EEOneWireTagDriver" and the proxy; a second instance is fatal.
    EETagHandler();
    ~EETagHandler() override;

    // The program's handler; "EETagHandler: Instance does not exist." when none was created.
    static EETagHandler* Instance();

    // Registers an EEPROM tag of the caller's block, on this board (local) or on a slave board, and
    // announces it to the tag handler. Every misuse is fatal: a name above 8 characters, a type above 6,
    // a slave tag of a type above 2, a local tag after its driver's INIT phase 4.
    void RegisterTag(const char* tagName, int32_t eepromType, uint16_t channel, bool local);
    void UnregisterTag(const char* tagName);
    // A copy of the size bytes becomes the contents a simulated driver gives the tag at its activation.
    void SetInitData(const char* tagName, const uint8_t* data, int32_t size);

    void sigHandler(SigBase* signal) override;

private:
    void handleAdmin(EETagAdminSig& admin);
    void handleJobAnswer(EETagJobSig* job);
    void handleActivation(TagActivationSig& activation);
    void handleWrite(TagWriteSig& write);
    void handleStatus(TagStatusSig& status) const;
    // Starts the first pending job, searching from the tag at index start in list order, wrapping round.
    void StartNextJob(size_t start);
    // Starts the job of the tag; false when none had to be sent (a write with nothing to write).
    bool startJob(EETagObject& tag, int32_t job);
    void jobDone(const EETagObject& tag);
    bool isSlaveTag(const EETagObject& tag) const;

    bool busy = false;
    std::unique_ptr<EETagDriverSimul> drivers[2];
    std::unique_ptr<EETagDriverProxy> proxy;
    TagObjectList<EETagObject> tags;
    // The tag whose job is out, and a removed tag kept until its job has come back (the job's data
    // points into it).
    EETagObject* jobTag = nullptr;
    std::unique_ptr<EETagObject> removedWithJob;
};
