#pragma once

#include <cstdint>
#include <memory>

#include "AppProcess.h"

class SigPlain;

// The storage process "SimStorage" of the PC: a block storage medium of 512-byte blocks kept in memory,
// which answers the examine, read and write requests of the result storage (ReStoStorageMessage). It
// handles one request at a time in arrival order and answers each in that order; a request that fails
// a check is answered with a status other than 0 and nothing is transferred. Blocks 0 and N - 1 are
// never transferred. After SigSimStorageProcessStop it deletes every request unanswered.
//
// Its creator makes it and ends it; the handlers and the medium belong to its own thread.
class SimStorageProcess : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 9;
    static constexpr uint32_t STACK_SIZE = 8000;

    // A medium of (sizeInBytes + 511) / 512 blocks, allocated once and not cleared.
    explicit SimStorageProcess(uint32_t sizeInBytes);
    ~SimStorageProcess() override;

    void sigHandler(SigBase* signal) override;

    uint32_t GetNumberOfBlocks() const { return numberOfBlocks; }

private:
    // Whether a transfer of count blocks from start may run, with the buffer under bufferHandle; each
    // failed check panics with its text.
    bool CheckDdbOperation(uint32_t startBlock, uint32_t count, uint32_t bufferHandle, uint8_t*& buffer);
    void ExamineRequest(SigPlain* request);
    void ReadRequest(SigPlain* request);
    void WriteRequest(SigPlain* request);
    // Checks and carries out a read (medium to buffer) or write, and returns the request as its reply.
    void Transfer(SigPlain* request, bool read);

    uint32_t numberOfBlocks;
    uint32_t memorySize;
    std::unique_ptr<uint8_t[]> memory;
    bool stop = false;
};
