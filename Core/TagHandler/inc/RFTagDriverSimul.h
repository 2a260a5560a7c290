#pragma once

#include <cstdint>

#include "AppProcess.h"

class CanSlaveAppDataSig;
class RFTagJobSig;

// The process "RFTagDriver": the simulated RFID reader. Each transponder is a file of the RAM drive
// (RFTagFile); a POLL always finds the tag's own transponder. It also plays the slave board of the
// proxied tags: it answers the RF tag messages (RFTagMessage) that reach it on the same files. A
// message is outside input: one that is short, asks for more than 16 bytes to write or 96 to read,
// names a block without information or a tag that is not plain letters, digits, "_" or "-" is answered
// with failure and touches no file.
//
// Runs on its own thread.
class RFTagDriverSimul : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    RFTagDriverSimul();
    ~RFTagDriverSimul() override;

    // The value last stored by the shell function "RfTagSimulType"; 3 until then.
    static uint32_t SimulType();

    void sigHandler(SigBase* signal) override;

private:
    static void runJob(RFTagJobSig& job);
    static void serveSlaveMessage(CanSlaveAppDataSig* request);
};
