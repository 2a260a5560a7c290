#pragma once

#include <cstdint>
#include <string>

#include "AppProcess.h"

// A companion process of a valve whose service this program does not offer yet: it takes its part in the
// phased start under its name, so that the valve finds it, answers every command it receives not
// acknowledged and frees every other signal, so that no request of it is ever granted.
//
// One process; its handler runs on its own thread.
class InertValveCompanion : public AppProcess
{
public:
    static constexpr uint8_t PRIORITY = 0;
    static constexpr uint32_t STACK_SIZE = 8000;

    explicit InertValveCompanion(const std::string& name);
    ~InertValveCompanion() override;

    void sigHandler(SigBase* signal) override;
};
