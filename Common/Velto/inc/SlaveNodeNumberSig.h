#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Network management asks the CAN-slave administration to adopt its node number for the slave of that type and serial; the administration sends it back when done.
//
// Threads: owned by one process at a time.
class SlaveNodeNumberSig : public SigBase
{
    TYPED_OBJECT(SlaveNodeNumberSig)

public:
    SlaveNodeNumberSig();
    SlaveNodeNumberSig(const std::string& type, const std::string& serial, uint8_t node);
    ~SlaveNodeNumberSig() override;

    uint8_t GetNodeNumber() const { return node; }
    const std::string& GetTypeText() const { return type; }
    const std::string& GetSerialText() const { return serial; }

private:
    uint8_t node;
    std::string type;
    std::string serial;
};
