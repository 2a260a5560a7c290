#pragma once

#include <cstdint>

#include "AppProcess.h"

// The peak-parking process "Parkade". This build parks no peaks: it takes its part in the phased start
// and frees every signal it is given, so that it tells no valve a parking position.
//
// One process, started by the host main; its destructor ends and deletes it.
class Parkade : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 18;
    static constexpr uint32_t STACK_SIZE = 8000;

    Parkade();
    ~Parkade() override;

    void sigHandler(SigBase* signal) override;
};
