#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A hosted slave of that type and serial is to be removed.
//
// Threads: owned by one process at a time.
class SlaveTimeOutSig : public SigBase
{
    TYPED_OBJECT(SlaveTimeOutSig)

public:
    SlaveTimeOutSig();
    SlaveTimeOutSig(const std::string& type, const std::string& serial);
    ~SlaveTimeOutSig() override;

    const std::string& GetTypeText() const { return type; }
    const std::string& GetSerialText() const { return serial; }

private:
    std::string type;
    std::string serial;
};
