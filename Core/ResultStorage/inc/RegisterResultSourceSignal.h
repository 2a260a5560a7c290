#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A result source's registration with the result data process: the name of the result command unit
// under which its records are read (also the source's name) and the largest record it stores. The
// registering process is the sender; it gets no answer. Only the thread that holds it touches it.
class RegisterResultSourceSignal : public SigBase
{
    TYPED_OBJECT(RegisterResultSourceSignal)

public:
    RegisterResultSourceSignal();
    RegisterResultSourceSignal(const std::string& cuName, uint16_t maxRecordSize);

    const std::string& GetCuName() const { return cuName; }
    uint16_t GetMaxRecordSize() const { return maxRecordSize; }

private:
    std::string cuName;
    uint16_t maxRecordSize = 0;
};
