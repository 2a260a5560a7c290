#pragma once

#include <cstdint>
#include <string>

// The link through which the firmware update of bus slaves and the slave loader talk to the boot loader
// of a bus slave: read its revision, prepare a download, send the image in segments, end the download,
// start the image, read back memory such as the identity block. Every exchange is one transferMessage
// with a command code; here the link answers every command itself as a simulated boot loader, and no
// message goes onto the bus. One instance, made by the bus start-up with the router's pid.
//
// Threads: any; the simulated boot loader keeps no state between exchanges.
class VeltoBibop
{
public:
    // Command codes: the high nibble of the first byte of a boot-loader message.
    enum Command : uint8_t
    {
        REV = 0,
        ADR = 16,
        SIZE = 32,
        FLAGS = 48,
        BEGIN = 64,
        SEG = 80,
        END = 96,
        DUMP = 112,
        RESTART = 128,
        JUMP = 144,
    };

    // Results of the operations besides a boot loader's own status.
    static constexpr int RESULT_OK = 0;
    static constexpr int RESULT_EXCHANGE_FAILED = 5;
    static constexpr int RESULT_NO_TYPE = 6;
    // The most bytes one boot-loader message carries after its command byte: the room an answer buffer
    // of transferMessage must have.
    static constexpr uint32_t MESSAGE_BYTES = 7;
    // The simulated memory that DUMP reads: the identity block.
    static constexpr uint32_t IDENTITY_ADDRESS = 8064;
    static constexpr uint32_t IDENTITY_SIZE = 128;

    explicit VeltoBibop(int32_t routerPid);
    virtual ~VeltoBibop();
    VeltoBibop(const VeltoBibop&) = delete;
    VeltoBibop& operator=(const VeltoBibop&) = delete;

    // The instance; none (after the fatal error) when there is none.
    static VeltoBibop* getInstance();
    int32_t getRouterPid() const { return routerPid; }

    // One exchange: the command with its request bytes; the answer (at most MESSAGE_BYTES) in answer and
    // its length in answerLength. False when the boot loader does not answer the command or the request
    // is too short for it.
    virtual bool transferMessage(uint8_t command, const uint8_t* request, uint32_t requestLength, uint8_t* answer,
                         uint32_t* answerLength);

    // The operations on the exchanges: 0 for success, 5 when an exchange failed, or the boot loader's
    // status.
    int readRevision(std::string& revision);
    int prepareDownload(uint32_t address, uint32_t size, bool firstFlag, bool secondFlag);
    int sendImage(const uint8_t* image, uint32_t length);
    int endDownload();
    int startImage();
    int readMemory(uint8_t* buffer, uint32_t address, uint32_t length);
    // The identity text up to the first byte 0xFF of the identity block.
    int readIdentity(std::string& identity);
    // The type of the identity: between "TYPE=" followed by a double quote and the next "-"; 6 when
    // the identity has no such marker.
    int readType(std::string& type);

private:
    // An exchange whose answer is a 16-bit status: the status, or 5.
    int statusExchange(uint8_t command, const uint8_t* request, uint32_t requestLength);
    // An exchange whose answer is not looked at: 0 or 5.
    int plainExchange(uint8_t command, const uint8_t* request, uint32_t requestLength);

    const int32_t routerPid;
};
