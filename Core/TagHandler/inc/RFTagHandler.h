#pragma once

#include <cstdint>

#include "AppProcess.h"

// The process "RFTagHandler": the owner of the module's RFID tags, one per program. No component of
// this build registers an RF tag, so it holds none and runs no job; it only stands as the one instance.
//
// Runs on its own thread; any thread may ask for the instance.
class RFTagHandler : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 25;
    static constexpr uint32_t STACK_SIZE = 8000;

    // Makes the process and the program's instance; with one already there, the panic "RFTagHandler:
    // Instance already exists." and the new one becomes the instance.
    static RFTagHandler* Create();
    // The instance; the panic "RFTagHandler: Instance does not exist." and none when there is none.
    static RFTagHandler* Instance();
    ~RFTagHandler() override;

    void sigHandler(SigBase* signal) override;

private:
    RFTagHandler();
};
