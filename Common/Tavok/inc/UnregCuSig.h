#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Withdraws a kind of command unit from the command handler.
//
// Threads: owned by one process at a time.
class UnregCuSig : public SigBase
{
    TYPED_OBJECT(UnregCuSig)

public:
    UnregCuSig();
    ~UnregCuSig() override;

    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }

private:
    std::string name;
};
