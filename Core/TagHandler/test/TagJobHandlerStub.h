/*
 * Stands in for the job handler that a TagObject sends its signals to, so a test can run without a
 * real tag. The test thread sets up the image, the receiver of the reads and the write result,
 * then starts the process; sigHandler answers each request on its own thread. SetTagHandler has to
 * come before the first activation, since the read goes to that pid.
 */
#pragma once

#include "AppProcess.h"
#include "Mutex.h"
#include "OSUtil.h"
#include "OSUtilSignal.h"
#include "TagActivationSig.h"
#include "TagConfigurationSig.h"
#include "TagReadSig.h"
#include "TagStatusSig.h"
#include "TagWriteSig.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <vector>

// A tag job handler for the tests: one tag image in memory (EEPROM kind, length width 2). An activation
// is answered and followed by the read of the image; writes store the used bytes unless a write
// result is set; the configuration values are kept.
class TagJobHandlerStub : public AppProcess
{
public:
    // The capacity fixes the image size for good: SetImage and the write branch copy in place and
    // never resize it.
    explicit TagJobHandlerStub(int32_t capacity = 64) : AppProcess("TagJobStub", 25, 8000, 0), image(capacity, 0) {}
    // Waits for the thread to end before the members go, because sigHandler uses them.
    ~TagJobHandlerStub() override { (void)OSUtil::KillProcess(GetPid(), OSUtil::WAIT_INFINITE); }

    void SetTagHandler(int32_t pid) { tagHandler = pid; }
    void SetWriteResult(int32_t result) { writeResult = result; }
    // The image the next activation reads, with its bytes used and revision.
    void SetImage(const std::vector<uint8_t>& bytes, int32_t used, uint8_t revision = 1)
    {
        MutexLock hold(lock);
        // Only the leading bytes are replaced; a shorter image leaves the old bytes behind it. The
        // bytes must fit the capacity.
        std::copy(bytes.begin(), bytes.end(), image.begin());
        bytesUsed = used;
        readRevision = revision;
    }
    std::vector<uint8_t> Written() const
    {
        MutexLock hold(lock);
        return std::vector<uint8_t>(image.begin(), image.begin() + bytesUsed);
    }
    int32_t Writes() const { return writes; }

    void sigHandler(SigBase* signal) override
    {
        if (auto* activation = signalCast<TagActivationSig>(signal))
        {
            activation->setResult(0);
            // Only job 0 activates; any other job number makes the tag inactive and sends no read.
            active = activation->getJob() == 0;
            // Block and name are copied first because the activation is given away before the read
            // is built.
            const int32_t block = activation->getBlock();
            const std::string name = activation->getTagName();
            activation->ReturnToSender();
            if (active)
                sendRead(block, name);
        }
        else if (auto* status = signalCast<TagStatusSig>(signal))
        {
            status->setStatus(active ? 2 : 0);
            status->ReturnToSender();
        }
        else if (auto* write = signalCast<TagWriteSig>(signal))
        {
            // Counts refused writes too, so Writes() tells attempts and not stored images.
            ++writes;
            write->setResult(writeResult);
            if (writeResult == 0)
            {
                MutexLock hold(lock);
                std::memcpy(image.data(), write->getData(), static_cast<size_t>(write->getBytesUsed()));
                bytesUsed = write->getBytesUsed();
            }
            write->ReturnToSender();
        }
        else if (auto* configuration = signalCast<TagConfigurationSig>(signal))
        {
            // Job 0 stores the values; any other job gets the stored ones back in the same signal.
            if (configuration->getJob() == 0)
                values = configuration->getValues();
            else
                configuration->setValues(values);
            configuration->setResult(0);
            configuration->ReturnToSender();
        }
        else
            handleSystemSignal(signal);
    }

private:
    void sendRead(int32_t block, const std::string& name)
    {
        auto* read = new TagReadSig(block, name);
        MutexLock hold(lock);
        // The read carries its own copy, so a later write cannot change it. The whole capacity is
        // copied: with 64 bytes and 9 used, 64 are sent and the used count says 9.
        auto* data = static_cast<uint8_t*>(std::malloc(image.size()));
        std::memcpy(data, image.data(), image.size());
        read->setData(data);
        read->setCapacity(static_cast<int32_t>(image.size()));
        read->setBytesUsed(bytesUsed);
        read->setKind(2);
        read->setRevision(readRevision);
        OSUtil::Send(read, tagHandler);
    }

    mutable Mutex lock;
    std::vector<uint8_t> image GUARDED_BY(lock);
    int32_t bytesUsed GUARDED_BY(lock) = 0;
    uint8_t readRevision GUARDED_BY(lock) = 1;
    // Atomic like the two below, as the test thread and the handler thread share them without the
    // lock.
    std::atomic<int32_t> tagHandler{-1};
    std::atomic<int32_t> writeResult{0};
    std::atomic<int32_t> writes{0};
    // This and the values are touched by sigHandler alone and need no lock.
    bool active = false;
    std::vector<int32_t> values;
};
