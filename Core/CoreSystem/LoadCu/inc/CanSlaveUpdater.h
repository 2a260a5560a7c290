#pragma once

#include <cstdint>
#include <string>

#include "AppProcess.h"
#include "FwHeaderReader.h"

class FwImageHeader;

// The updater "CanSlaveUpdater" of a hosted bus slave's firmware. It reads the update image piece by
// piece (the headers through the one header reader of the image format), checks each section against the
// core's version information, erases the slave's memory in 1024-byte sectors and writes the payload in
// 8-byte groups as messages of group 7 through the core's "CanSlaveProxy", each awaited. It reports its
// state with FwUpdateSig to the report process. Runs on its own thread.
class CanSlaveUpdater : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;
    static constexpr uint8_t GROUP = 7;
    static constexpr uint8_t COMMAND_ERASE = 0;
    static constexpr uint8_t COMMAND_WRITE = 1;
    static constexpr uint32_t SECTOR_SIZE = 1024;
    static constexpr uint32_t GROUP_SIZE = 8;
    static constexpr uint32_t ANSWER_WAIT_MS = 3000;

    enum ParserState
    {
        PARSER_IDLE = 0,
        PARSER_HEADER = 1,
        PARSER_DATA = 2,
        PARSER_ERROR = 3,
    };

    // With a report process (not -1) the state 0 with error 0 is reported at once. answerWaitMs bounds
    // the wait for each of the slave's answers.
    explicit CanSlaveUpdater(int32_t reportPid, uint32_t answerWaitMs = ANSWER_WAIT_MS);
    ~CanSlaveUpdater() override;

    void sigHandler(SigBase* signal) override;
    // Phase 1: the proxy; phase 2: the registration for group 7; phase 5: active.
    void DefaultInitHandler(InitSignal* signal) override;

    int getState() const { return currentState; }
    int getError() const { return currentError; }

private:
    enum Target
    {
        TARGET_BOOT,
        TARGET_RESIDENT,
        TARGET_MAIN,
    };

    void parse(const uint8_t* data, uint32_t length);
    void reset();
    void setState(int state, int error);
    void refuse(int error, const char* text);
    void beginSection(const std::string& text);
    bool checkTarget(const FwImageHeader& header);
    bool readAddresses(const FwImageHeader& header);
    void finishSection();
    bool erase(uint32_t start, uint32_t length);
    // The bytes taken, -1 when the slave refused the group.
    int32_t write(const uint8_t* data, uint32_t address, uint32_t count);
    bool sendGroup(uint32_t address, const uint8_t* bytes);
    bool request(uint8_t command, uint8_t* data, uint8_t length);

    int32_t proxyPid = -1;
    FwHeaderReader headerReader;
    int parserState = PARSER_IDLE;
    uint32_t startAddress = 0;
    uint32_t currentAddress = 0;
    uint32_t sectionLength = 0;
    uint32_t bytesDone = 0;
    int currentState = 0;
    int currentError = 0;
    int32_t reportPid;
    uint32_t answerWaitMs;
    int superuserLevel = 0;
    bool endReport = false;
    bool active = false;
    // The section's firmware and, with "SIGNATURE" and "WRITE", the version that its complete payload
    // makes present.
    Target target = TARGET_BOOT;
    bool signedWrite = false;
    std::string revision;
    std::string buildNumber;
    uint8_t pending[GROUP_SIZE] = {};
    uint32_t pendingCount = 0;
    uint32_t pendingAddress = 0;
};
