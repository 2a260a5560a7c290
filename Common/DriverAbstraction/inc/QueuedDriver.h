#pragma once

#include "DriverBase.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

class QueuedDriverProcess;
class QueuedDriverSignal;

// A driver whose operations run on driver processes instead of the caller's thread. Each call becomes
// a QueuedDriverSignal; a synchronous call (wait true) waits for its answer and returns its result, a
// queued call returns 0 at once and the executed request comes back later to the caller as a signal.
// Operations on the whole driver run on the common process "<name>Common"; operations on a unit run
// on the unit's process "<name><unit>", created on first use and ended by the unit's stop, so that
// units work independently and the calls to one unit run in the order they were made. Any process may
// call its operations; a synchronous call waits for its answer, so its caller must be a process.
class QueuedDriver : public DriverBase
{
public:
    static constexpr uint32_t PROCESS_STACK_SIZE = 8192;

    // priority: of every process of the driver.
    QueuedDriver(const char* name, uint32_t parameter, uint8_t priority);
    // Ends the common process and every unit process, waiting for each.
    ~QueuedDriver() override;

    // Creates and starts the common process (once), then runs OP_INIT on it; always synchronous.
    int32_t DriverInit() override;
    int32_t DeviceClass(bool wait) override;
    int32_t DeviceInfo(TagList* tags, bool wait) override;
    int32_t UnitInfo(uint32_t unit, TagList* tags, bool wait) override;
    int32_t OpenUnit(uint32_t unit, uint32_t openWord, Peripheral* peripheral, uint32_t furtherWord,
                     bool wait) override;
    int32_t StartUnit(uint32_t unit, bool wait) override;
    // Runs OP_STOP on the unit's process, then ends that process and forgets the unit.
    int32_t StopUnit(uint32_t unit, bool wait) override;
    int32_t GetConfig(uint32_t unit, TagList* tags, bool wait) override;
    int32_t SetConfig(uint32_t unit, TagList* tags, bool wait) override;
    int32_t Write(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait) override;
    int32_t Read(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait) override;
    int32_t SimulateInterrupt(uint32_t unit, bool wait) override;

    uint8_t getPriority() const { return mPriority; }
    // The common process; -1 before DriverInit.
    int32_t getCommonPid() const { return mCommonPid; }
    // The process of the unit; -1 when the unit has none.
    int32_t getUnitPid(uint32_t unit) const;

protected:
    // Hands the request to its process. Not waiting: *length becomes 0 and the answer is 0. Waiting:
    // waits for this very request to come back, writes its length to *length, frees it and answers its
    // result. An operation code above 11 panics "unexpected operation"; the request is then freed and
    // the answer is 0. length may be null; a null request answers 0.
    int32_t submit(QueuedDriverSignal* request, bool wait, uint32_t* length);

private:
    struct UnitProcess
    {
        std::unique_ptr<QueuedDriverProcess> process;
        int32_t pid;
    };

    // A new started process of the driver; its pid, or -1 when it could not be made.
    int32_t startProcess(std::unique_ptr<QueuedDriverProcess>& process, const std::string& name);
    // The process of the request's operation: the common one, or the unit's (made on first use).
    int32_t targetOf(const QueuedDriverSignal& request);
    // A request for a unit with its tag list.
    int32_t submitUnitTags(uint32_t operation, uint32_t unit, TagList* tags, bool wait);
    int32_t submitUnit(uint32_t operation, uint32_t unit, bool wait);
    int32_t submitTransfer(uint32_t operation, uint32_t unit, uint32_t word, void* buffer, uint32_t* length,
                           bool wait);
    // Ends the process and waits for it, then deletes its object.
    static void endProcess(std::unique_ptr<QueuedDriverProcess>& process, int32_t pid);

    std::unique_ptr<QueuedDriverProcess> mCommonProcess;
    int32_t mCommonPid;
    std::map<uint32_t, UnitProcess> mUnits;
    uint8_t mPriority;
    // Guards the unit table against callers of several processes.
    mutable std::mutex mUnitLock;
};
