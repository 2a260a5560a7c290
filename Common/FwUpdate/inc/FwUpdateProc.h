#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "FileSystem.h"
#include "FwHeaderReader.h"
#include "RunnableObject.h"

class FileReplacement;
class FwImageHeader;
class VeltoBibop;

// Applies an update image to the module that runs it: checks each section header against the module's
// version information, programs the bus device behind the boot link, accepts the module's own firmware
// (which is never run on the PC: its sections are consumed and their revision recorded) and writes or
// deletes files on the FLASH and USB drives. Pieces of the image come as FwUpdateDataSig and may split
// it anywhere; every state change is reported as an FwUpdateSig to the report process.
//
// A file is written into a temporary file beside its target and takes the target's place only when it
// is complete, so that a stop in the middle of a transfer leaves the old file. Paths of an image stay
// inside their drive folder: absolute paths, "\", ".." and empty components are refused.
//
// Threads: the handlers run on the process's own thread; the waits go through the wait function given
// at construction (the OS model's delay, a point where the process may be ended).
class FwUpdateProc : public RunnableObject
{
public:
    enum ParserState
    {
        PARSER_IDLE = 0,
        PARSER_HEADER = 1,
        PARSER_LOCAL_DATA = 2,
        PARSER_BINARY_DATA = 3,
        PARSER_BIBOP_DATA = 4,
        PARSER_FILE_DATA = 5,
        PARSER_SKIP = 6,
        PARSER_ERROR = 7,
    };
    enum State
    {
        STATE_IDLE = 0,
        STATE_PREPARING = 1,
        STATE_READY = 2,
        STATE_FINISHING = 3,
        STATE_ERROR = 4,
    };
    enum TargetWord
    {
        TARGET_BOOT = 0,
        TARGET_RESIDENT = 1,
        TARGET_MAIN = 2,
        TARGET_NONE = 3,
    };
    // The wait before a local section is ready (its erase) and the wait per piece of a binary section.
    static constexpr uint32_t ERASE_WAIT_MS = 5000;
    static constexpr uint32_t PIECE_WAIT_MS = 1;

    using WaitFunction = std::function<void(uint32_t ms)>;

    // reportPid -1: no reports; otherwise (0, 0) is reported at once. The bus device's boot link is
    // taken now (its panic when there is none). Without a wait function the OS model's delay waits.
    explicit FwUpdateProc(int32_t reportPid, WaitFunction wait = {});
    ~FwUpdateProc() override;

    void sigHandler(SigBase* signal) override;

    // Parses one piece of the image.
    void parse(const uint8_t* data, uint32_t length);
    // Back to the start of an image: parser idle, (0, 0) reported.
    void reset();
    void setSuperuserLevel(int level) { superuserLevel = level; }

    int getState() const { return currentState; }
    int getError() const { return currentError; }
    int getParserState() const { return parserState; }

private:
    static void defaultWait(uint32_t ms);

    void setState(int state, int error);
    // Parser error state with a report of state 4 and the error.
    void refuse(int error);
    // The section routines below refuse (parser 7) or set the parser state of the payload.
    void onHeader(const std::string& text);
    void fileSection(const FwImageHeader& header, FileSystem::Drive drive);
    void extSection(const FwImageHeader& header);
    void bibopSection(const FwImageHeader& header);
    void binarySection(const FwImageHeader& header);
    void localSection(const FwImageHeader& header);
    int checkCompatibility(const FwImageHeader& header) const;
    // False, with the error reported, for a non-zero status of the bus device.
    bool mapBibopStatus(int status);
    void deletePath(FileSystem::Drive drive, const std::string& path);
    void openFile(const FwImageHeader& header, FileSystem::Drive drive);
    // The open file is closed and its partial content dropped.
    void dropFile();

    // Payload handlers: each takes what it needs of the count bytes and answers how many it took.
    uint32_t binaryData(uint32_t count);
    uint32_t bibopData(const uint8_t* data, uint32_t count);
    uint32_t fileData(const uint8_t* data, uint32_t count, bool pieceEndsInside);
    uint32_t skipData(uint32_t count);

    int currentState = 0;
    int currentError = 0;
    int32_t reportPid;
    FwHeaderReader headerReader;
    std::string revision;
    std::string buildNumber;
    int parserState = PARSER_IDLE;
    VeltoBibop* bibop;
    uint32_t startAddress = 0;
    uint32_t sectionLength = 0;
    uint32_t bytesDone = 0;
    int superuserLevel = 0;
    std::unique_ptr<FileReplacement> openedFile;
    uint32_t remainingCount = 0;
    int targetWord = TARGET_NONE;
    WaitFunction wait;
};
