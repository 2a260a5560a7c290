#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

class TraceScope;

// The file side of one file-transfer socket: the block protocol with which a controller writes,
// reads and deletes files in the transfer folder "FTRANS" of drive "RAM" (its core's folder of the
// drive). Each received unit gets exactly one answer unit, or none where the protocol sends none.
// Writes go to a temporary file in the target's folder that takes the target's name when the last
// block has come; until then the old target stays as it was, also when the write is given up. Written
// files in the folder may not exceed 1 MiB in all, the target replaced not counted.
//
// Threads: used by the thread of the process that owns the socket's unit.
class FileTransfer
{
public:
    enum Opcode : uint8_t
    {
        OPC_WRQ = 1,
        OPC_RRQ = 2,
        OPC_DAT = 3,
        OPC_ACK = 4,
        OPC_ERR = 5,
        OPC_VER = 6,
        OPC_DEL = 7,
    };
    enum Error : uint16_t
    {
        ERROR_WRITE = 1,
        ERROR_FILE_NOT_FOUND = 2,
        ERROR_SEQUENCE = 3,
        ERROR_DATA_WITHOUT_WRITE = 4,
        ERROR_ACK_WITHOUT_DATA = 5,
        ERROR_UNKNOWN_OPCODE = 6,
        ERROR_READ = 8,
        ERROR_SIZE_LIMIT = 9,
        ERROR_PERMISSION = 10,
    };
    enum State
    {
        IDLE = 0,
        WRITING = 1,
        READING = 2,
    };

    // The largest unit; one with fewer bytes is the last data block of its transfer.
    static constexpr uint16_t UNIT_SIZE = 4096;
    static constexpr uint16_t HEAD_SIZE = 3;
    static constexpr uint16_t BLOCK_SIZE = UNIT_SIZE - HEAD_SIZE;
    // Bytes that the files in the transfer folder may hold in all.
    static constexpr uint32_t QUOTA = 0x100000;
    static constexpr uint16_t PROTOCOL_VERSION = 1;

    // The trace scope "FiCuHandleIndication" of a received unit's handling, shared with the file unit
    // that receives it (a scope name stands for one scope only).
    static TraceScope& indicationScope();

    // socketId names the socket in the trace lines.
    explicit FileTransfer(uint32_t socketId);
    // Ends a running transfer (an unfinished write leaves no temporary file and the old target).
    ~FileTransfer();
    FileTransfer(const FileTransfer&) = delete;
    FileTransfer& operator=(const FileTransfer&) = delete;

    // Creates the transfer folder of the calling core.
    static void createFolder();

    // Handles the data bytes of one received unit; answer becomes the unit to send back, empty when the
    // protocol sends none.
    void handleUnit(const uint8_t* data, uint16_t length, std::vector<uint8_t>& answer);
    // Ends the running transfer: the file is closed and a temporary file of a write deleted.
    void closeTransfer();

    State getState() const { return state; }

private:
    // The fields of the last received unit.
    struct Unit
    {
        uint8_t opcode = 0;
        uint16_t block = 0xFFFF;  // none
        int drive = 0;
        std::string path;
        uint16_t errorCode = 0;
        std::string errorText;
        const uint8_t* data = nullptr;
        uint16_t dataLength = 0;
        bool lastBlock = false;
    };

    void parseUnit(const uint8_t* data, uint16_t length);
    bool mayAccess();
    bool fitsQuota(uint32_t length) const;
    // The operations; each answers 0 or the error to send.
    uint16_t writeRequest(std::vector<uint8_t>& answer);
    uint16_t readRequest(std::vector<uint8_t>& answer);
    uint16_t dataBlock(std::vector<uint8_t>& answer);
    uint16_t acknowledge(std::vector<uint8_t>& answer);
    uint16_t deleteRequest(std::vector<uint8_t>& answer);
    // Closes the written file and gives it the target's name; false when either fails.
    bool finishWrite();
    void sendAck(uint16_t block, std::vector<uint8_t>& answer);
    // The next block of the file being read; the file is closed once its end has been sent.
    void sendData(uint16_t block, std::vector<uint8_t>& answer);
    void sendError(uint16_t code, std::vector<uint8_t>& answer);
    void sendVersion(std::vector<uint8_t>& answer);

    uint32_t socketId;
    State state = IDLE;
    FILE* file = nullptr;
    int writeDrive = 0;
    std::string targetPath;
    std::string temporaryPath;
    uint32_t bytesWritten = 0;
    // What the current write may still add; none while no limit applies.
    std::optional<uint32_t> remainingQuota;
    uint16_t lastBlock = 0;
    Unit unit;
};
