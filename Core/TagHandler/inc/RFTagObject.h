#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "RFTagBackup.h"

// What the RF tag handler knows of one registered RF tag: its parameters, status and pending jobs, the
// transponder image (what the transponder holds as far as known; reads land here) and the request image
// (what it is to hold; writes are prepared from it), the read or write in progress and the backup of the
// last good image.
//
// Image: bytes 0-3 the data id, 4-5 the CRC-16 of the user data, 6 the revision, 7-10 the user-data
// length, 11-15 0xFF, the user data from byte 16; big-endian. Image size by protocol index 96, 448, 224.
//
// Made on the registering thread; from its add on touched only by the handler's thread, except that
// the driver of a job that is out reads or writes the image region the job names.
class RFTagObject
{
public:
    static constexpr int32_t STATUS_INACTIVE = 0;
    static constexpr int32_t STATUS_ACTIVE = 1;
    static constexpr int32_t STATUS_READY = 2;
    static constexpr int32_t STATUS_BUSY = 3;
    static constexpr int32_t STATUS_ERROR = 4;
    static constexpr int32_t HEADER_SIZE = 16;
    static constexpr int32_t PIECE_SIZE = 96;
    static constexpr int32_t MAX_TRIES = 5;
    static constexpr int32_t PROTOCOLS = 3;

    // The image size of a protocol index 0 to 2; 0 for another.
    static int32_t ImageSizeOf(int32_t protocolIndex);

    RFTagObject(int32_t block, const std::string& name, int32_t driverPid, int32_t antenna, uint8_t option,
                int32_t backupSize, uint8_t protocolMask);
    ~RFTagObject();
    RFTagObject(const RFTagObject&) = delete;
    RFTagObject& operator=(const RFTagObject&) = delete;

    int32_t GetBlock() const { return block; }
    const std::string& GetName() const { return name; }
    int32_t GetDriverPid() const { return driverPid; }
    int32_t GetAntenna() const { return antenna; }
    uint8_t GetOption() const { return option; }
    int32_t GetProtocolIndex() const { return protocolIndex; }
    uint8_t GetProtocolMask() const { return protocolMask; }
    uint32_t GetId() const { return transponderId; }
    void SetId(uint32_t id) { transponderId = id; }
    uint32_t GetNewId() const { return newId; }
    bool NewIdPending() const { return newIdPending; }
    bool IdChanged() const { return idChanged; }
    int32_t GetStatus() const { return status; }
    void SetStatus(int32_t value) { status = value; }
    int32_t GetGain() const { return gain; }
    void SetGain(int32_t value) { gain = value; }
    uint8_t GetPhase() const { return phase; }
    void SetPhase(uint8_t value) { phase = value; }
    uint8_t GetConfigCommand() const { return configCommand; }
    void SetConfigCommand(uint8_t value) { configCommand = value; }
    uint8_t GetConfigResult() const { return configResult; }
    void SetConfigResult(uint8_t value) { configResult = value; }
    bool Restored() const { return restored; }
    bool Stable() const { return stable; }
    bool CrcError() const { return crcError; }

    // Job bits 0 to 6; DEACT also clears a pending ACT; other values are ignored.
    void RequestJob(int32_t job);
    void ClearJob(int32_t job);
    // Clears every pending job but DEACT.
    void ClearJobs();
    bool IsPending(int32_t job) const;
    // The lowest pending job, 7 when none is.
    int32_t FirstPendingJob() const;

    void StartRead();
    // The next piece to read into the transponder image; false when the read is over (then Stable,
    // Restored and CrcError tell how).
    bool ReadStep(int32_t& address, uint8_t*& data, int32_t& length);
    // The revision, a malloc'ed copy of the user area (capacity bytes, the caller owns it), the
    // capacity and the bytes used.
    void GetReadResult(uint8_t& revision, uint8_t*& data, int32_t& capacity, int32_t& used) const;

    // The request image of the user data; data above the capacity: the panic "RFTagObject, user data
    // exceeds available memory" and nothing changes.
    void SetWriteData(uint8_t revision, const uint8_t* data, int32_t length);
    // Queues every block of the request that differs from the transponder image, copying it there.
    void PrepareWrite();
    // The next queued block; false when none is left (a pending new id then becomes the tag's id).
    bool NextWriteBlock(int32_t& address, uint8_t*& data, int32_t& length);

    void SetInitData(std::unique_ptr<uint8_t[]> data, int32_t length, int32_t protocolIndex);
    uint8_t* GetInitData() const { return initData.get(); }
    int32_t GetInitDataLength() const { return initDataLength; }
    int32_t GetInitDataProtocolIndex() const { return initDataProtocolIndex; }

    // An index 0 to 2 that differs from the current one reallocates both images, zero-filled.
    void SetProtocolIndex(int32_t index);
    int32_t ImageSize() const { return static_cast<int32_t>(transponderImage.size()); }
    int32_t Capacity() const { return ImageSize() - HEADER_SIZE; }
    const std::vector<uint8_t>& TransponderImage() const { return transponderImage; }

    // Wait time := now + ms (millisecond clock); the time left, 0 once passed (wrap-safe).
    void SetWait(uint32_t ms);
    uint32_t WaitRemaining() const;

    // 1 written, 0 nothing to do, -1 failed (the backup too small, or not reachable).
    int32_t Backup();
    bool RestoreFromBackup();
    // Seconds since the last backup attempt, 0 when there was none.
    uint32_t BackupAge() const;
    bool HasBackupTime() const { return backup.BackupTime() != 0; }

private:
    void checkFailed(int32_t& address, uint8_t*& data, int32_t& length, bool& more);
    bool check(int32_t& address, uint8_t*& data, int32_t& length);
    void firstPiece(int32_t& address, uint8_t*& data, int32_t& length);
    void makeNewId();

    int32_t driverPid;
    int32_t block;
    std::string name;
    int32_t protocolIndex;
    uint32_t transponderId = 0;
    uint32_t newId = 0;
    int32_t antenna;
    uint8_t phase = 64;
    int32_t gain = 4;
    uint8_t option;
    std::vector<uint8_t> transponderImage;
    std::vector<uint8_t> requestImage;
    uint8_t pendingJobs = 0;
    std::deque<int32_t> writeQueue;
    int32_t readPhase = 0;
    int32_t readTries = 0;
    int32_t readOffset = 0;
    bool newIdPending = false;
    bool idChanged = false;
    int32_t status = STATUS_INACTIVE;
    uint32_t waitTime = 0;
    std::unique_ptr<uint8_t[]> initData;
    int32_t initDataLength = 0;
    int32_t initDataProtocolIndex = 3;
    uint8_t configCommand = 0;
    uint8_t configResult = 0;
    bool restored = false;
    bool stable = true;
    bool crcError = false;
    RFTagBackup backup;
    uint8_t protocolMask;
};
