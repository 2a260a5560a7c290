#include "FwUpdateProc.h"

#include <algorithm>
#include <strings.h>

#include "FileReplacement.h"
#include "FwImageHeader.h"
#include "FwImagePath.h"
#include "FwUpdateDataSig.h"
#include "FwUpdateResetSig.h"
#include "FwUpdateSig.h"
#include "FwUpdateSuperuserSig.h"
#include "OSUtilClock.h"
#include "OSUtilSignal.h"
#include "Trace.h"
#include "TraceScope.h"
#include "VeltoBibop.h"
#include "VersionInfo.h"

namespace
{
TraceScope fwUpdProcScope("FwUpdProc");

#define FWUPD_TRACE(text) TRACE_STREAM(fwUpdProcScope, 1, "FwUpdProc: " << text)

// The ending of the temporary files of the files an image writes: their own, so that the leftovers of
// writes cut short by the program's end are told from the files of the drive folder.
constexpr const char* TEMPORARY_SUFFIX = ".ld.tmp";

// A file loses its read-only attribute and is deleted; false when it is still there.
bool deleteFile(FileSystem::Drive drive, const std::string& path)
{
    FileSystem::FindData info;
    if (FileSystem::getFileInfo(drive, path, info) && info.readOnly)
        FileSystem::setReadOnly(drive, path, false);
    const bool deleted = FileSystem::remove(drive, path);
    TRACE_STREAM(fwUpdProcScope, 1, "   delete file " << FileSystem::FullPath(drive, path));
    return deleted;
}

// Whether the path of the calling core's drive folder is one that the file system refuses (a link
// in it leads out of the root folder).
bool isRefusedPath(FileSystem::Drive drive, const std::string& path)
{
    return FileSystem::FullPath(drive, FileSystem::MapCorePath(drive, path)) == FileSystem::ERROR_PATH;
}
}  // namespace

FwUpdateProc::FwUpdateProc(int32_t reportPid, WaitFunction wait)
    : reportPid(reportPid), bibop(VeltoBibop::getInstance()),
      wait(wait ? std::move(wait) : WaitFunction(defaultWait))
{
    // Nothing of an image is written yet: what writes cut short by the program's end left goes now.
    for (const FileSystem::Drive drive : {FileSystem::FLASH, FileSystem::USB})
        FileReplacement::RemoveLeftovers(drive, "", FileReplacement::PER_CORE, TEMPORARY_SUFFIX);
    if (reportPid != -1)
        OSUtil::Send(new FwUpdateSig(currentState, currentError), reportPid);
}

FwUpdateProc::~FwUpdateProc() = default;

void FwUpdateProc::defaultWait(uint32_t ms)
{
    OSUtil::Delay(ms);
}

void FwUpdateProc::sigHandler(SigBase* signal)
{
    if (auto* data = signalCast<FwUpdateDataSig>(signal))
    {
        parse(data->GetData(), data->GetLength());
        signal->ReturnToSender();
    }
    else if (signalCast<FwUpdateResetSig>(signal) != nullptr)
    {
        reset();
        signal->free();
    }
    else if (auto* superuser = signalCast<FwUpdateSuperuserSig>(signal))
    {
        setSuperuserLevel(superuser->GetLevel());
        signal->free();
    }
    else
    {
        signal->free();
    }
}

void FwUpdateProc::reset()
{
    FWUPD_TRACE("got reset");
    headerReader.Reset();
    parserState = PARSER_IDLE;
    setState(STATE_IDLE, 0);
}

void FwUpdateProc::setState(int state, int error)
{
    currentState = state;
    currentError = error;
    FWUPD_TRACE("new state " << state << ", error " << error);
    if (reportPid != -1)
        OSUtil::Send(new FwUpdateSig(state, error), reportPid);
}

void FwUpdateProc::refuse(int error)
{
    parserState = PARSER_ERROR;
    setState(STATE_ERROR, error);
}

void FwUpdateProc::parse(const uint8_t* data, uint32_t length)
{
    uint32_t at = 0;
    while (at < length)
    {
        switch (parserState)
        {
        case PARSER_IDLE:
        case PARSER_HEADER:
        {
            const FwHeaderReader::Result result = headerReader.Consume(data[at++]);
            parserState = headerReader.InHeader() ? PARSER_HEADER : PARSER_IDLE;
            if (result == FwHeaderReader::HEADER)
            {
                onHeader(headerReader.Header());
            }
            else if (result == FwHeaderReader::TOO_LONG)
            {
                FWUPD_TRACE("header too long!");
                refuse(1);
            }
            break;
        }
        case PARSER_LOCAL_DATA:
            setState(STATE_FINISHING, 0);
            setState(STATE_IDLE, 0);
            return;
        case PARSER_BINARY_DATA:
            at += binaryData(length - at);
            break;
        case PARSER_BIBOP_DATA:
            at += bibopData(data + at, length - at);
            break;
        case PARSER_FILE_DATA:
            at += fileData(data + at, length - at, length - at < remainingCount);
            break;
        case PARSER_SKIP:
            at += skipData(length - at);
            break;
        default:
            return;
        }
    }
}

void FwUpdateProc::onHeader(const std::string& text)
{
    FWUPD_TRACE("#" << text << "#");
    FwImageHeader header(text);
    if (header.IsTrailer())
        return;
    if (header.BeginsWith("FILE"))
    {
        fileSection(header, FileSystem::FLASH);
    }
    else if (header.BeginsWith("EXT"))
    {
        extSection(header);
    }
    else
    {
        header.ToUpper();
        if (header.HasWord("BIBOP"))
        {
            bibopSection(header);
        }
        else
        {
            FWUPD_TRACE("local download");
            if (header.HasWord("BIN"))
                binarySection(header);
            else
                localSection(header);
        }
    }
    // A payload of no bytes is complete at once.
    if (parserState == PARSER_BINARY_DATA && sectionLength == 0)
        binaryData(0);
    else if (parserState == PARSER_BIBOP_DATA && sectionLength == 0)
        bibopData(nullptr, 0);
    else if (parserState == PARSER_FILE_DATA && remainingCount == 0)
        fileData(nullptr, 0, false);
    else if (parserState == PARSER_SKIP && remainingCount == 0)
        skipData(0);
}

void FwUpdateProc::fileSection(const FwImageHeader& header, FileSystem::Drive drive)
{
    std::string path;
    if (header.Value("DELETE=", path))
        deletePath(drive, path);
    else
        openFile(header, drive);
}

void FwUpdateProc::extSection(const FwImageHeader& header)
{
    std::string type;
    uint32_t length = 0;
    if (!header.Value("TYPE=", type) || !header.DecimalValue("LENGTH=", length))
    {
        refuse(1);
        return;
    }
    const bool webs = type == "WEBS";
    if (webs && FileSystem::GetDriveState(FileSystem::USB) == FileSystem::MOUNTED &&
        FileSystem::isDirectory(FileSystem::USB, "WEBS"))
    {
        fileSection(header, FileSystem::USB);
        return;
    }
    setState(STATE_READY, 0);
    FWUPD_TRACE((webs ? "skip webs section " : "skip ext section ") << length << " bytes");
    remainingCount = length;
    parserState = PARSER_SKIP;
}

void FwUpdateProc::deletePath(FileSystem::Drive drive, const std::string& path)
{
    if (!FwImagePath::IsDrivePath(path))
    {
        FWUPD_TRACE("invalid path " << path);
        refuse(4);
        return;
    }
    setState(STATE_PREPARING, 0);
    if (isRefusedPath(drive, path))
    {
        FWUPD_TRACE("path refused " << path);
        refuse(4);
        return;
    }
    if (FileSystem::isDirectory(drive, path))
    {
        FileSystem::deleteDirectory(drive, path);
    }
    else if (FileSystem::isFile(drive, path))
    {
        if (!deleteFile(drive, path))
        {
            refuse(4);
            return;
        }
    }
    else if (FileSystem::GetBaseName(path) == "*")
    {
        const std::string folder = FileSystem::GetDirectory(path);
        const std::string extension = FileSystem::GetExtension(path);
        for (const std::string& name : FileSystem::listDirectory(drive, folder, "*"))
        {
            const std::string entry = folder.empty() ? name : folder + "/" + name;
            if (strcasecmp(FileSystem::GetExtension(name).c_str(), extension.c_str()) == 0 &&
                FileSystem::isFile(drive, entry))
                deleteFile(drive, entry);
        }
    }
    setState(STATE_IDLE, 0);
    parserState = PARSER_IDLE;
}

void FwUpdateProc::openFile(const FwImageHeader& header, FileSystem::Drive drive)
{
    uint32_t length = 0;
    if (!header.DecimalValue("FILELENGTH=", length))
    {
        FWUPD_TRACE("no file length!");
        refuse(1);
        return;
    }
    std::string path;
    if (!header.Value("FILENAME=", path))
    {
        FWUPD_TRACE("no file name!");
        refuse(1);
        return;
    }
    if (!FwImagePath::IsDrivePath(path))
    {
        FWUPD_TRACE("invalid path " << path);
        refuse(4);
        return;
    }
    dropFile();
    // A file that does not fit the drive is refused before a byte of it is written.
    if (!FileSystem::fitsDrive(drive, length))
    {
        FWUPD_TRACE("file length " << length << " above the free space of the drive");
        refuse(4);
        return;
    }
    FileSystem::FindData info;
    if (FileSystem::getFileInfo(drive, path, info) && info.readOnly)
        FileSystem::setReadOnly(drive, path, false);
    openedFile = std::make_unique<FileReplacement>(drive, path, FileReplacement::PER_CORE, "wb", TEMPORARY_SUFFIX);
    if (openedFile->File() == nullptr)
    {
        openedFile.reset();
        refuse(4);
        return;
    }
    FWUPD_TRACE("Copy file: " << FileSystem::FullPath(drive, path));
    setState(STATE_READY, 0);
    parserState = PARSER_FILE_DATA;
    remainingCount = length;
}

void FwUpdateProc::dropFile()
{
    // Without a commit the temporary file is closed and removed; the target stays as it was.
    openedFile.reset();
}

void FwUpdateProc::bibopSection(const FwImageHeader& header)
{
    FWUPD_TRACE("binary data");
    parserState = PARSER_BIBOP_DATA;
    if (!header.HasWord("BIN"))
    {
        FWUPD_TRACE("unknown data format!");
        refuse(10);
        return;
    }
    const bool erase = header.HasWord("ERASE");
    FWUPD_TRACE((erase ? "erase" : "do not erase"));
    const bool validate = header.HasWord("VALID");
    FWUPD_TRACE((validate ? "validate" : "do not validate"));
    std::string type;
    if (header.Value("TYPE=", type))
    {
        FWUPD_TRACE("file type " << type);
        std::string deviceType;
        const int status = bibop->readType(deviceType);
        if (status != VeltoBibop::RESULT_OK)
        {
            FWUPD_TRACE("no bibop type !");
            parserState = PARSER_ERROR;
            mapBibopStatus(status);
            return;
        }
        FWUPD_TRACE("bibop type " << deviceType);
        if (type.find(deviceType) == std::string::npos)
        {
            FWUPD_TRACE("fw type mismatch!");
            refuse(7);
            return;
        }
        FWUPD_TRACE("fw type match");
    }
    else
    {
        FWUPD_TRACE("no fw type");
    }
    if (!header.HexValue("START=", startAddress))
    {
        FWUPD_TRACE("no start address !");
        refuse(1);
        return;
    }
    FWUPD_TRACE("start address " << startAddress);
    if (!header.HexValue("LEN=", sectionLength))
    {
        FWUPD_TRACE("no length !");
        refuse(1);
        return;
    }
    FWUPD_TRACE("length " << sectionLength);
    bytesDone = 0;
    setState(STATE_PREPARING, 0);
    const int status = bibop->prepareDownload(startAddress, sectionLength, erase, validate);
    if (status != VeltoBibop::RESULT_OK)
    {
        FWUPD_TRACE("bibop begin failed !");
        parserState = PARSER_ERROR;
        mapBibopStatus(status);
        return;
    }
    setState(STATE_READY, 0);
}

void FwUpdateProc::binarySection(const FwImageHeader& header)
{
    FWUPD_TRACE("binary data");
    parserState = PARSER_BINARY_DATA;
    targetWord = header.HasWord("RESIDENT") ? TARGET_RESIDENT
                 : header.HasWord("MAIN")   ? TARGET_MAIN
                 : header.HasWord("BOOT")   ? TARGET_BOOT
                                            : TARGET_NONE;
    uint32_t start = 0;
    uint32_t length = 0;
    std::string newRevision;
    std::string newBuildNumber;
    if (targetWord == TARGET_NONE || !header.HexValue("START=", start) || !header.HexValue("LEN=", length) ||
        !header.Value("REV=", newRevision) || !header.Value("BLDN=", newBuildNumber))
    {
        refuse(1);
        return;
    }
    if (superuserLevel != 1)
    {
        const bool residentRuns = VersionInfo::IsResident();
        if ((residentRuns && targetWord == TARGET_RESIDENT) ||
            (!residentRuns && targetWord == TARGET_MAIN && superuserLevel != 2))
        {
            refuse(5);
            return;
        }
        if (const int error = checkCompatibility(header); error != 0)
        {
            refuse(error);
            return;
        }
    }
    revision = newRevision;
    buildNumber = newBuildNumber;
    startAddress = start;
    sectionLength = length;
    bytesDone = 0;
    setState(STATE_READY, 0);
}

int FwUpdateProc::checkCompatibility(const FwImageHeader& header) const
{
    if (header.HasWord("SUPER"))
        return 0;
    const std::string ownList = targetWord == TARGET_MAIN ? VersionInfo::GetMain() : VersionInfo::GetResidentField();
    std::string value;
    if (!header.Value("TARGET=", value))
        return 1;
    if (value.find(VersionInfo::GetTarget()) == std::string::npos)
        return 7;
    if (targetWord == TARGET_MAIN)
    {
        if (!header.Value("TYPE=", value))
            return 1;
        if (value.find(VersionInfo::GetPlainType()) == std::string::npos)
            return 7;
    }
    header.Value("FEATURE=", value);
    if (!FwImageHeader::AllTokensAmong(ownList, value))
        return 8;
    const std::string ownFeatures = VersionInfo::GetFeatures();
    if (header.Value("REQUIREMENT=", value) && !FwImageHeader::AllTokensAmong(value, ownFeatures))
        return 8;
    if (header.Value("REJECTION=", value) && FwImageHeader::AllTokensAmong(value, ownFeatures))
        return 8;
    return 0;
}

void FwUpdateProc::localSection(const FwImageHeader& header)
{
    FWUPD_TRACE("hex data");
    parserState = header.BeginsWith("INFOONLY") ? PARSER_IDLE : PARSER_LOCAL_DATA;
    if (superuserLevel == 1 || header.HasWord("SUPER"))
    {
        FWUPD_TRACE("all checks disabled");
    }
    else
    {
        const bool resident = header.HasWord("RESIDENT");
        FWUPD_TRACE((resident ? "fw is resident" : "fw is main"));
        const std::string ownList = resident ? VersionInfo::GetResidentField() : VersionInfo::GetMain();
        const bool residentRuns = VersionInfo::IsResident();
        if ((residentRuns && resident) || (!residentRuns && !resident && superuserLevel != 2))
        {
            FWUPD_TRACE("update of running system not allowed!");
            refuse(5);
            return;
        }
        std::string value;
        if (header.Value("TARGET=", value))
        {
            FWUPD_TRACE("fw is target type: " << value);
            if (value.find(VersionInfo::GetTarget()) == std::string::npos)
            {
                FWUPD_TRACE("target type mismatch!");
                refuse(7);
                return;
            }
            FWUPD_TRACE("target type match");
        }
        else if (resident)
        {
            FWUPD_TRACE("fw has no target type info!");
            refuse(7);
            return;
        }
        else
        {
            FWUPD_TRACE("no target type");
        }
        if (header.Value("TYPE=", value))
        {
            FWUPD_TRACE("fw is module type: " << value);
            if (value.find("IGNORE") != std::string::npos)
            {
                FWUPD_TRACE("ignoring module type");
            }
            else if (value.find(VersionInfo::GetPlainType()) == std::string::npos)
            {
                FWUPD_TRACE("module type mismatch!");
                refuse(7);
                return;
            }
            else
            {
                FWUPD_TRACE("module type match");
            }
        }
        else if (!resident)
        {
            FWUPD_TRACE("fw has no module type info!");
            refuse(7);
            return;
        }
        else
        {
            FWUPD_TRACE("no module type");
        }
        if (header.Value("FEATURE=", value))
            FWUPD_TRACE("fw has features");
        if (!FwImageHeader::AllTokensAmong(ownList, value))
        {
            FWUPD_TRACE("fw features DO NOT match board requirements!");
            refuse(8);
            return;
        }
        FWUPD_TRACE("fw features match board requirements");
        const std::string ownFeatures = VersionInfo::GetFeatures();
        if (header.Value("REQUIREMENT=", value))
        {
            FWUPD_TRACE("fw has requirements");
            if (!FwImageHeader::AllTokensAmong(value, ownFeatures))
            {
                FWUPD_TRACE("board features DO NOT match fw requirements!");
                refuse(8);
                return;
            }
            FWUPD_TRACE("board features match fw requirements");
        }
        if (header.Value("REJECTION=", value))
        {
            FWUPD_TRACE("fw has rejections");
            if (FwImageHeader::AllTokensAmong(value, ownFeatures))
            {
                FWUPD_TRACE("board HAS features rejected by fw!");
                refuse(8);
                return;
            }
            FWUPD_TRACE("board has no rejected features");
        }
    }
    std::string newRevision;
    std::string newBuildNumber;
    if (!header.Value("REV=", newRevision) || !header.Value("BLDN=", newBuildNumber))
    {
        FWUPD_TRACE("no revision info!");
        refuse(1);
        return;
    }
    revision = newRevision;
    buildNumber = newBuildNumber;
    if (parserState == PARSER_LOCAL_DATA)
    {
        setState(STATE_PREPARING, 0);
        wait(ERASE_WAIT_MS);
        setState(STATE_READY, 0);
    }
}

bool FwUpdateProc::mapBibopStatus(int status)
{
    if (status == 0)
        return true;
    int error = 10;
    switch (status)
    {
    case 1: error = 3; break;
    case 2: error = 4; break;
    case 3: error = 2; break;
    case 4: error = 5; break;
    case 5: error = 9; break;
    case 6: error = 7; break;
    default: break;
    }
    setState(STATE_ERROR, error);
    return false;
}

uint32_t FwUpdateProc::binaryData(uint32_t count)
{
    const uint32_t taken = std::min(count, sectionLength - bytesDone);
    wait(PIECE_WAIT_MS);
    bytesDone += taken;
    if (bytesDone == sectionLength)
    {
        if (targetWord != TARGET_BOOT)
        {
            setState(STATE_FINISHING, 0);
            const bool residentRuns = VersionInfo::IsResident();
            if ((targetWord == TARGET_MAIN && residentRuns) || (targetWord == TARGET_RESIDENT && !residentRuns))
                VersionInfo::SetOtherVersion(revision, buildNumber);
        }
        setState(STATE_IDLE, 0);
        parserState = PARSER_IDLE;
        FWUPD_TRACE("undef");
    }
    return taken;
}

uint32_t FwUpdateProc::bibopData(const uint8_t* data, uint32_t count)
{
    const uint32_t taken = std::min(count, sectionLength - bytesDone);
    if (taken > 0)
    {
        const int status = bibop->sendImage(data, taken);
        if (status != VeltoBibop::RESULT_OK)
        {
            parserState = PARSER_ERROR;
            mapBibopStatus(status);
            FWUPD_TRACE("write error !");
            return taken;
        }
    }
    bytesDone += taken;
    if (bytesDone == sectionLength)
    {
        parserState = PARSER_IDLE;
        setState(STATE_FINISHING, 0);
        const int status = bibop->endDownload();
        if (status != VeltoBibop::RESULT_OK)
        {
            parserState = PARSER_ERROR;
            mapBibopStatus(status);
            FWUPD_TRACE("verify error !");
            return taken;
        }
        setState(STATE_IDLE, 0);
        FWUPD_TRACE("undef");
    }
    return taken;
}

uint32_t FwUpdateProc::fileData(const uint8_t* data, uint32_t count, bool pieceEndsInside)
{
    const uint32_t taken = std::min(count, remainingCount);
    if (taken > 0 && std::fwrite(data, 1, taken, openedFile->File()) != taken)
    {
        FWUPD_TRACE((pieceEndsInside ? "file write error !" : "write error !"));
        dropFile();
        refuse(4);
        return taken;
    }
    remainingCount -= taken;
    if (remainingCount == 0)
    {
        const bool committed = openedFile->Commit();
        openedFile.reset();
        if (!committed)
        {
            FWUPD_TRACE("write error !");
            refuse(4);
            return taken;
        }
        parserState = PARSER_IDLE;
        setState(STATE_IDLE, 0);
        FWUPD_TRACE("file written");
    }
    return taken;
}

uint32_t FwUpdateProc::skipData(uint32_t count)
{
    const uint32_t taken = std::min(count, remainingCount);
    remainingCount -= taken;
    if (remainingCount == 0)
    {
        parserState = PARSER_IDLE;
        setState(STATE_IDLE, 0);
        FWUPD_TRACE("undef");
    }
    return taken;
}
