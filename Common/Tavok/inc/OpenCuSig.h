#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Tells the owner of a command unit that the connection on the socket is established.
//
// Threads: owned by one process at a time.
class OpenCuSig : public SigBase
{
    TYPED_OBJECT(OpenCuSig)

public:
    OpenCuSig();
    ~OpenCuSig() override;

    uint32_t getSid() const { return sid; }
    void setSid(uint32_t value) { sid = value; }
    int32_t getCid() const { return cid; }
    void setCid(int32_t value) { cid = value; }
    const std::string& getName() const { return name; }
    void setName(const std::string& value) { name = value; }

private:
    uint32_t sid = 0xFFFCFFFFu;
    int32_t cid = -1;
    std::string name;
};
