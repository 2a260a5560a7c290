/*
 * Turns driver calls into request signals that processes of the driver execute, so that work on a
 * unit runs in order in one process. Operations on the whole device go to a common process, which
 * DriverInit starts; the others go to a process per unit, made at the first request for that unit
 * and ended by StopUnit or the destructor. The public operations fill a request and pass it to
 * submit, which picks the process and either waits for the answer or returns at once. The unit map
 * is shared by the callers and guarded by mUnitLock.
 */
#include "QueuedDriver.h"

#include "Assertion.h"
#include "OSUtil.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilReceive.h"
#include "QueuedDriverProcess.h"
#include "QueuedDriverSignal.h"

QueuedDriver::QueuedDriver(const char* name, uint32_t parameter, uint8_t priority)
    : DriverBase(name, parameter), mCommonPid(-1), mPriority(priority)
{
}

QueuedDriver::~QueuedDriver()
{
    if (mCommonProcess != nullptr)
        endProcess(mCommonProcess, mCommonPid);
    mCommonPid = -1;
    std::lock_guard<std::mutex> guard(mUnitLock);
    for (auto& [unit, entry] : mUnits)
        endProcess(entry.process, entry.pid);
    mUnits.clear();
}

// Returns the new pid, or -1 with process left null. The name is the driver's name with a suffix,
// such as "I2CCommon" or "I2C0".
int32_t QueuedDriver::startProcess(std::unique_ptr<QueuedDriverProcess>& process, const std::string& name)
{
    process = std::make_unique<QueuedDriverProcess>();
    int32_t pid = OSUtil::CreateProcess(process.get(), name.c_str(), PROCESS_STACK_SIZE, mPriority, 0, 0);
    if (pid <= 0)
    {
        // No process: the driver stays without one, so that a later start can try again.
        process.reset();
        return -1;
    }
    OSUtil::StartProcess(pid);
    return pid;
}

// The process must have ended before its object is deleted, as it runs on that object; hence the
// kill without a time limit comes first.
void QueuedDriver::endProcess(std::unique_ptr<QueuedDriverProcess>& process, int32_t pid)
{
    if (pid > 0)
        (void)OSUtil::KillProcess(pid, OSUtil::WAIT_INFINITE);  // another process, no time limit: never false
    process.reset();
}

int32_t QueuedDriver::getUnitPid(uint32_t unit) const
{
    std::lock_guard<std::mutex> guard(mUnitLock);
    auto found = mUnits.find(unit);
    return found != mUnits.end() ? found->second.pid : -1;
}

// Finds the process for a request and makes a missing unit process; a missing common process is
// not made here, so device operations before DriverInit get -1.
int32_t QueuedDriver::targetOf(const QueuedDriverSignal& request)
{
    if (request.getOperation() <= OP_DEVINFO)
        return mCommonPid;
    // Held across lookup and creation, so that two first calls for the same unit cannot make two
    // processes.
    std::lock_guard<std::mutex> guard(mUnitLock);
    auto found = mUnits.find(request.getUnit());
    if (found != mUnits.end())
        return found->second.pid;
    UnitProcess entry;
    entry.pid = startProcess(entry.process, getName() + std::to_string(request.getUnit()));
    const int32_t pid = entry.pid;
    // A failed start is not stored, so the next request for the unit tries again.
    if (pid > 0)
        mUnits.emplace(request.getUnit(), std::move(entry));
    return pid;
}

// Takes over the request on all paths; callers must not touch it afterwards. A waiting call
// returns the operation's result, and 0 also stands for a request that could not be run.
int32_t QueuedDriver::submit(QueuedDriverSignal* request, bool wait, uint32_t* length)
{
    if (request == nullptr)
        return 0;
    if (request->getOperation() >= OPERATION_COUNT)
    {
        PANIC("unexpected operation");
        request->free();
        return 0;
    }
    // A thread that is no process cannot receive the answer: the request, and the tag list or buffer
    // it refers to, would stay in use after the call has returned.
    const int32_t target = wait && OSUtil::GetCurrentPid() == -1 ? -1 : targetOf(*request);
    if (target <= 0)
    {
        // No process to run it (the driver is not initialised, or no thread could be made).
        request->free();
        return 0;
    }
    // Without waiting, 0 says nothing about the outcome. The request comes back to the sender's
    // queue later, so a tag list or buffer it refers to must live until then.
    if (!wait)
    {
        request->Send(target);
        if (length != nullptr)
            *length = 0;
        return 0;
    }
    // Waits for this very request, so that the answers of earlier queued calls stay in the caller's
    // queue for its own handling.
    SigBase* answer = request;
    // If the request does not come back it is neither read nor freed here, since a process killed
    // during the operation frees it through its handle.
    if (OSUtil::SendSynchronousSignal(answer, target, nullptr, OSUtil::RECEIVE_WAIT_FOREVER) != OSUtil::SYNC_RETURNED)
        return 0;
    const int32_t result = request->getResult();
    if (length != nullptr)
        *length = request->getLength();
    request->free();
    return result;
}

int32_t QueuedDriver::DriverInit()
{
    // A repeated call keeps the running process and just queues OP_INIT again; after a failed
    // start the pid is -1 and submit returns 0.
    if (mCommonProcess == nullptr)
        mCommonPid = startProcess(mCommonProcess, getName() + std::string("Common"));
    return submit(new QueuedDriverSignal(this, OP_INIT), true, nullptr);
}

int32_t QueuedDriver::DeviceClass(bool wait)
{
    return submit(new QueuedDriverSignal(this, OP_DEVCLASS), wait, nullptr);
}

int32_t QueuedDriver::DeviceInfo(TagList* tags, bool wait)
{
    auto* request = new QueuedDriverSignal(this, OP_DEVINFO);
    request->setTagList(tags);
    return submit(request, wait, nullptr);
}

int32_t QueuedDriver::submitUnit(uint32_t operation, uint32_t unit, bool wait)
{
    auto* request = new QueuedDriverSignal(this, operation);
    request->setUnit(unit);
    return submit(request, wait, nullptr);
}

int32_t QueuedDriver::submitUnitTags(uint32_t operation, uint32_t unit, TagList* tags, bool wait)
{
    auto* request = new QueuedDriverSignal(this, operation);
    request->setUnit(unit);
    request->setTagList(tags);
    return submit(request, wait, nullptr);
}

int32_t QueuedDriver::submitTransfer(uint32_t operation, uint32_t unit, uint32_t word, void* buffer,
                                     uint32_t* length, bool wait)
{
    auto* request = new QueuedDriverSignal(this, operation);
    request->setUnit(unit);
    // The length travels as a copy, 0 for a null pointer, and submit writes the answered value
    // back through the caller's pointer.
    request->setTransferArguments(word, buffer, length != nullptr ? *length : 0);
    return submit(request, wait, length);
}

int32_t QueuedDriver::UnitInfo(uint32_t unit, TagList* tags, bool wait)
{
    return submitUnitTags(OP_UNITINFO, unit, tags, wait);
}

int32_t QueuedDriver::OpenUnit(uint32_t unit, uint32_t openWord, Peripheral* peripheral, uint32_t furtherWord,
                               bool wait)
{
    auto* request = new QueuedDriverSignal(this, OP_OPEN);
    request->setUnit(unit);
    request->setOpenArguments(openWord, peripheral, furtherWord);
    return submit(request, wait, nullptr);
}

int32_t QueuedDriver::StartUnit(uint32_t unit, bool wait)
{
    return submitUnit(OP_START, unit, wait);
}

// Stops the unit and then ends its process. A waiting stop on a unit never used first makes a
// process for it, runs the stop there and removes it again.
int32_t QueuedDriver::StopUnit(uint32_t unit, bool wait)
{
    const int32_t result = submitUnit(OP_STOP, unit, wait);
    UnitProcess entry{nullptr, -1};
    {
        // The entry leaves the map under the lock, but its process is ended outside, so that calls
        // for other units are not held up by the kill.
        std::lock_guard<std::mutex> guard(mUnitLock);
        auto found = mUnits.find(unit);
        if (found == mUnits.end())
            return result;
        entry = std::move(found->second);
        mUnits.erase(found);
    }
    endProcess(entry.process, entry.pid);
    return result;
}

int32_t QueuedDriver::GetConfig(uint32_t unit, TagList* tags, bool wait)
{
    return submitUnitTags(OP_GETCONF, unit, tags, wait);
}

int32_t QueuedDriver::SetConfig(uint32_t unit, TagList* tags, bool wait)
{
    return submitUnitTags(OP_SETCONF, unit, tags, wait);
}

int32_t QueuedDriver::Write(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait)
{
    return submitTransfer(OP_WRITE, unit, word, buffer, length, wait);
}

int32_t QueuedDriver::Read(uint32_t unit, uint32_t word, void* buffer, uint32_t* length, bool wait)
{
    return submitTransfer(OP_READ, unit, word, buffer, length, wait);
}

int32_t QueuedDriver::SimulateInterrupt(uint32_t unit, bool wait)
{
    return submitUnit(OP_SIMINT, unit, wait);
}
