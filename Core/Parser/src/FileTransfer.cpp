#include "FileTransfer.h"

#include "FileSystem.h"
#include "FileTransferPath.h"
#include "Trace.h"

#include <algorithm>
#include <cstring>

namespace
{
TraceScope& handleIndicationScope = FileTransfer::indicationScope();
TraceScope closeScope("FiCuCloseOpenFileActivities");
TraceScope sendAckScope("FiCuSendIndicAck");
TraceScope sendDataScope("FiCuSendIndicData");
TraceScope sendErrorScope("FiCuSendIndicErr");
TraceScope sendVersionScope("FiCuSendIndicVer");

// The texts sent with the error codes, by code.
const char* const ERROR_TEXTS[] = {
    "no error",       "write error",        "file not found",      "wrong sequence number",
    "data without write request", "ack without data", "unknown opcode", "not implemented yet",
    "read error",     "size limit",         "permission denied",
};

void putWord(std::vector<uint8_t>& unit, size_t at, uint16_t value)
{
    unit[at] = static_cast<uint8_t>(value >> 8);
    unit[at + 1] = static_cast<uint8_t>(value & 0xFF);
}

uint16_t wordAt(const uint8_t* data)
{
    return static_cast<uint16_t>((data[0] << 8) | data[1]);
}

// The text from offset to the first zero byte or the end of the unit.
std::string textAt(const uint8_t* data, uint16_t length, uint16_t offset)
{
    if (offset >= length)
        return std::string();
    const auto* begin = reinterpret_cast<const char*>(data + offset);
    return std::string(begin, strnlen(begin, length - offset));
}
}  // namespace

TraceScope& FileTransfer::indicationScope()
{
    static TraceScope scope("FiCuHandleIndication");
    return scope;
}

FileTransfer::FileTransfer(uint32_t socketId) : socketId(socketId) {}

FileTransfer::~FileTransfer()
{
    closeTransfer();
}

void FileTransfer::createFolder()
{
    FileSystem::mkdir(FileSystem::RAM, FileTransferPath::FOLDER);
}

void FileTransfer::handleUnit(const uint8_t* data, uint16_t length, std::vector<uint8_t>& answer)
{
    answer.clear();
    parseUnit(data, length);
    TRACE_STREAM(handleIndicationScope, 1, "FiCu: recv TavokSig[INDICATION] opCode=" << static_cast<int>(unit.opcode));
    uint16_t error = 0;
    if (!mayAccess())
        error = ERROR_PERMISSION;
    else
        switch (unit.opcode)
        {
        case OPC_WRQ:
            error = writeRequest(answer);
            break;
        case OPC_RRQ:
            error = readRequest(answer);
            break;
        case OPC_DAT:
            error = dataBlock(answer);
            break;
        case OPC_ACK:
            error = acknowledge(answer);
            break;
        case OPC_ERR:
            TRACE_STREAM(handleIndicationScope, 1, "FiCu: ---- OPC_ERR");
            closeTransfer();
            break;
        case OPC_VER:
            sendVersion(answer);
            break;
        case OPC_DEL:
            error = deleteRequest(answer);
            break;
        default:
            TRACE_STREAM(handleIndicationScope, 1, "FiCu: ---- OPC_unknown");
            error = ERROR_UNKNOWN_OPCODE;
            break;
        }
    if (error != 0)
    {
        TRACE_STREAM(handleIndicationScope, 1, "FiCu: ---- send error code=" << error);
        sendError(error, answer);
        closeTransfer();
    }
}

void FileTransfer::parseUnit(const uint8_t* data, uint16_t length)
{
    unit = Unit();
    // A unit without bytes carries no operation: it is answered as an unknown one.
    if (length == 0)
        return;
    unit.opcode = data[0];
    switch (unit.opcode)
    {
    case OPC_DAT:
    case OPC_ACK:
        if (length >= HEAD_SIZE)
            unit.block = wordAt(data + 1);
        if (unit.opcode == OPC_DAT)
        {
            unit.data = length > HEAD_SIZE ? data + HEAD_SIZE : nullptr;
            unit.dataLength = length > HEAD_SIZE ? static_cast<uint16_t>(length - HEAD_SIZE) : 0;
            unit.lastBlock = length < UNIT_SIZE;
        }
        break;
    case OPC_ERR:
        if (length >= HEAD_SIZE)
            unit.errorCode = wordAt(data + 1);
        unit.errorText = textAt(data, length, HEAD_SIZE);
        break;
    case OPC_WRQ:
    case OPC_RRQ:
    case OPC_DEL:
    {
        const FileTransferPath path(textAt(data, length, 1));
        unit.drive = path.getDrive();
        unit.path = path.getPath();
        break;
    }
    default:
        break;
    }
}

bool FileTransfer::mayAccess()
{
    switch (unit.opcode)
    {
    case OPC_WRQ:
    {
        remainingQuota.reset();
        if (!FileTransferPath::mayAccess(unit.drive, unit.path))
            return false;
        // The sum saturates at the quota, so that a folder filled past it by other means is full. The
        // target is left out: the written file takes its place.
        std::vector<FileSystem::FindData> files;
        FileSystem::listTree(FileSystem::RAM, FileTransferPath::FOLDER, files);
        const std::string target = FileSystem::MapCorePath(FileSystem::RAM, unit.path);
        uint64_t used = 0;
        for (const FileSystem::FindData& entry : files)
            if (entry.path != target)
                used = std::min<uint64_t>(used + entry.size, QUOTA);
        remainingQuota = static_cast<uint32_t>(QUOTA - used);
        return true;
    }
    case OPC_RRQ:
    case OPC_DEL:
        return FileTransferPath::mayAccess(unit.drive, unit.path);
    default:
        return true;
    }
}

bool FileTransfer::fitsQuota(uint32_t length) const
{
    return !remainingQuota.has_value() || static_cast<uint64_t>(bytesWritten) + length <= *remainingQuota;
}

uint16_t FileTransfer::writeRequest(std::vector<uint8_t>& answer)
{
    TRACE_STREAM(handleIndicationScope, 1, "FiCu: ---- OPC_WRQ");
    closeTransfer();
    const auto drive = static_cast<FileSystem::Drive>(unit.drive);
    const std::string temporary = FileSystem::GetDirectory(unit.path) + "/" + FileSystem::timeStampFileName("tmp");
    file = FileSystem::fopen(drive, temporary, "wb");
    if (file == nullptr)
        return ERROR_WRITE;
    state = WRITING;
    writeDrive = unit.drive;
    targetPath = unit.path;
    temporaryPath = temporary;
    lastBlock = 0;
    bytesWritten = 0;
    sendAck(0, answer);
    return 0;
}

uint16_t FileTransfer::readRequest(std::vector<uint8_t>& answer)
{
    TRACE_STREAM(handleIndicationScope, 1, "FiCu: ---- OPC_RRQ");
    closeTransfer();
    const auto drive = static_cast<FileSystem::Drive>(unit.drive);
    // Only a file is read: the host would open a folder too.
    file = FileSystem::isFile(drive, unit.path) ? FileSystem::fopen(drive, unit.path, "rb") : nullptr;
    if (file == nullptr)
    {
        TRACE_STREAM(handleIndicationScope, 1, "FiCu: ---- file-not-found:" << unit.path);
        return ERROR_FILE_NOT_FOUND;
    }
    TRACE_STREAM(handleIndicationScope, 1, "FiCu: ---- open file for read:" << unit.path);
    state = READING;
    lastBlock = 1;
    sendData(1, answer);
    return 0;
}

uint16_t FileTransfer::dataBlock(std::vector<uint8_t>& answer)
{
    TRACE_STREAM(handleIndicationScope, 1, "FiCu: ---- OPC_DAT");
    if (state != WRITING)
        return ERROR_DATA_WITHOUT_WRITE;
    if (unit.block != static_cast<uint16_t>(lastBlock + 1))
        return ERROR_SEQUENCE;
    if (!fitsQuota(unit.dataLength))
        return ERROR_SIZE_LIMIT;
    if (unit.dataLength > 0 && std::fwrite(unit.data, 1, unit.dataLength, file) < unit.dataLength)
        return ERROR_WRITE;
    bytesWritten += unit.dataLength;
    lastBlock = unit.block;
    if (unit.lastBlock && !finishWrite())
        return ERROR_WRITE;
    sendAck(unit.block, answer);
    return 0;
}

bool FileTransfer::finishWrite()
{
    const bool closed = FileSystem::fclose(file);
    file = nullptr;
    const auto drive = static_cast<FileSystem::Drive>(writeDrive);
    const bool renamed = closed && FileSystem::rename(drive, temporaryPath, targetPath);
    if (!renamed)
        FileSystem::remove(drive, temporaryPath);
    writeDrive = 0;
    targetPath.clear();
    temporaryPath.clear();
    bytesWritten = 0;
    state = IDLE;
    return renamed;
}

uint16_t FileTransfer::acknowledge(std::vector<uint8_t>& answer)
{
    TRACE_STREAM(handleIndicationScope, 1, "FiCu: ---- OPC_ACK");
    if (state != READING)
        return ERROR_ACK_WITHOUT_DATA;
    if (unit.block != lastBlock)
        return ERROR_SEQUENCE;
    if (file == nullptr)
    {
        // The last block is acknowledged: nothing more is sent.
        state = IDLE;
        lastBlock = 0;
        return 0;
    }
    ++lastBlock;
    sendData(lastBlock, answer);
    return 0;
}

uint16_t FileTransfer::deleteRequest(std::vector<uint8_t>& answer)
{
    TRACE_STREAM(handleIndicationScope, 1, "FiCu: ---- OPC_DEL");
    closeTransfer();
    const auto drive = static_cast<FileSystem::Drive>(unit.drive);
    if (FileSystem::isFile(drive, unit.path))
    {
        if (!FileSystem::remove(drive, unit.path))
            return ERROR_FILE_NOT_FOUND;
    }
    else if (FileSystem::isDirectory(drive, unit.path))
        FileSystem::deleteDirectory(drive, unit.path);
    else
    {
        TRACE_STREAM(handleIndicationScope, 1, "FiCu: ---- file-not-found:" << unit.path);
        return ERROR_FILE_NOT_FOUND;
    }
    sendAck(0, answer);
    return 0;
}

void FileTransfer::closeTransfer()
{
    if (file != nullptr)
    {
        TRACE_STREAM(closeScope, 1, "FiCu: ---- close old file handle");
        (void)FileSystem::fclose(file);  // the transfer is given up: nothing of the file is kept
        file = nullptr;
        if (state == WRITING)
        {
            FileSystem::remove(static_cast<FileSystem::Drive>(writeDrive), temporaryPath);
            writeDrive = 0;
            targetPath.clear();
            temporaryPath.clear();
            bytesWritten = 0;
        }
    }
    state = IDLE;
}

void FileTransfer::sendAck(uint16_t block, std::vector<uint8_t>& answer)
{
    answer.assign(HEAD_SIZE, 0);
    answer[0] = OPC_ACK;
    putWord(answer, 1, block);
    TRACE_STREAM(sendAckScope, 2, "FiCu: send ACK seqNo=" << block);
    TRACE_PRINTF(sendAckScope, 1, "FiCu: send TavokSig INDICATION (len=%u) ACK socket=0x%x", unsigned(answer.size()), socketId);
}

void FileTransfer::sendData(uint16_t block, std::vector<uint8_t>& answer)
{
    answer.assign(UNIT_SIZE, 0);
    answer[0] = OPC_DAT;
    putWord(answer, 1, block);
    const size_t read = std::fread(answer.data() + HEAD_SIZE, 1, BLOCK_SIZE, file);
    if (read < BLOCK_SIZE)
    {
        if (std::ferror(file) != 0)
        {
            sendError(ERROR_READ, answer);
            return;
        }
        answer.resize(HEAD_SIZE + read);
    }
    TRACE_PRINTF(sendDataScope, 1, "FiCu: send TavokSig INDICATION (len=%u) socket=0x%x", unsigned(answer.size()), socketId);
    if (read < BLOCK_SIZE)
    {
        // The end of the file has been sent: its acknowledgement ends the transfer.
        (void)FileSystem::fclose(file);  // read only: nothing to lose
        file = nullptr;
    }
}

void FileTransfer::sendError(uint16_t code, std::vector<uint8_t>& answer)
{
    const std::string text = ERROR_TEXTS[code];
    answer.assign(HEAD_SIZE, 0);
    answer[0] = OPC_ERR;
    putWord(answer, 1, code);
    answer.insert(answer.end(), text.begin(), text.end());
    answer.push_back(0);
    TRACE_STREAM(sendErrorScope, 2, "FiCu: send ERR errCode=" << code << " errStr=" << text);
    TRACE_PRINTF(sendErrorScope, 1, "FiCu: send TavokSig INDICATION (len=%u) ERR socket=0x%x", unsigned(answer.size()), socketId);
}

void FileTransfer::sendVersion(std::vector<uint8_t>& answer)
{
    answer.assign(HEAD_SIZE, 0);
    answer[0] = OPC_VER;
    putWord(answer, 1, PROTOCOL_VERSION);
    TRACE_STREAM(sendVersionScope, 2, "FiCu: send VER ver=" << PROTOCOL_VERSION);
    TRACE_PRINTF(sendVersionScope, 1, "FiCu: send TavokSig INDICATION (len=%u) VER socket=0x%x", unsigned(answer.size()), socketId);
}
