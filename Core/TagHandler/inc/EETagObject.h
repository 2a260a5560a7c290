#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the EEPROM tag handler knows of one tag: its identity, the image of the EEPROM as last read or as
// being written, the request image of the last accepted write, its pending jobs and its status. It turns
// a write request into the list of changed blocks and a read into a sequence of block reads.
//
// Touched only by the EEPROM tag handler's thread, except that the driver of a job that is out reads or
// writes the image region the job names (the handler sends no further job meanwhile).
class EETagObject
{
public:
    static constexpr int32_t JOB_WRITE = 0;
    static constexpr int32_t JOB_READ = 1;
    static constexpr int32_t JOB_DEACT = 2;
    static constexpr int32_t JOB_ACT = 3;
    static constexpr int32_t NO_JOB = 4;
    static constexpr int32_t STATUS_INACTIVE = 0;
    static constexpr int32_t STATUS_ACTIVE = 1;
    static constexpr int32_t STATUS_READY = 2;
    static constexpr int32_t STATUS_BUSY = 3;
    static constexpr int32_t STATUS_ERROR = 4;

    // type is a valid EEPROM type.
    EETagObject(int32_t block, const std::string& name, int32_t type, uint16_t channel, int32_t jobPid);

    int32_t GetBlock() const { return block; }
    const std::string& GetName() const { return name; }
    int32_t GetType() const { return type; }
    uint16_t GetChannel() const { return channel; }
    int32_t GetJobPid() const { return jobPid; }
    int32_t GetStatus() const { return status; }
    void SetStatus(int32_t value) { status = value; }
    int32_t GetKind() const;
    int32_t GetSize() const;
    int32_t GetBlockSize() const;

    // Sets the job's bit; DEACT first clears a pending ACT. Values outside 0 to 3 are ignored.
    void RequestJob(int32_t job);
    void ClearJob(int32_t job);
    void ClearJobs() { pendingJobs = 0; }
    bool IsPending(int32_t job) const;
    // The lowest pending job, NO_JOB when none is.
    int32_t FirstPendingJob() const;

    // The request image: a header over the first length bytes of data (cut to the user area, with a
    // warning line) and those bytes behind it.
    void SetWriteData(uint8_t revision, const uint8_t* data, int32_t length);
    // Copies every block of the request that differs from the tag image into it and marks it changed.
    void PrepareWrite();
    // The lowest changed block, which is then no longer marked; false when none is left.
    bool NextWriteBlock(int32_t& address, uint8_t*& data, int32_t& length);
    void StartRead() { readPhase = 0; }
    // The next chunk to read into the tag image: the header block, then the user data of a valid
    // header; false when the read is complete (a broken header or CRC then reads as 0 bytes used).
    bool NextReadStep(int32_t& address, uint8_t*& data, int32_t& length);
    // The read's revision byte, a malloc'ed copy of the user area (the caller owns it; filled only when
    // the header's length is not 0), its capacity and the bytes used.
    void GetReadResult(uint8_t& revision, uint8_t*& data, int32_t& capacity, int32_t& used) const;
    void ResetImages();

    // The contents a simulated driver gives a new tag at its activation.
    void SetInitData(std::unique_ptr<uint8_t[]> data, int32_t size);
    uint8_t* GetInitData() const { return initData.get(); }
    int32_t GetInitDataSize() const { return initDataSize; }

private:
    int32_t block;
    int32_t jobPid;
    std::string name;
    int32_t type;
    uint16_t channel;
    std::vector<uint8_t> tagImage;
    std::vector<uint8_t> requestImage;
    uint8_t pendingJobs = 0;
    std::vector<uint8_t> changedBlocks;
    int32_t blockCount;
    int32_t readPhase = 0;
    int32_t status = STATUS_INACTIVE;
    std::unique_ptr<uint8_t[]> initData;
    int32_t initDataSize = 0;
};
