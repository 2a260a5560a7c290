#pragma once

#include "CntDesc.h"

class NVRAMHandler;

// A counter kept in the non-volatile block name + "NV" of the core's handler: value, total and limit,
// signed 32-bit little-endian each, written after every change. A core without a handler keeps it in
// RAM only.
class NvramCntDesc : public CntDesc
{
public:
    NvramCntDesc(const std::string& name, int32_t kind, int32_t history, int32_t eventNumber, int32_t cookie,
                 int32_t ownerPid);

    void init() override;
    void add(int32_t n) override;
    void setTotal(int32_t n) override;
    void setValue(int32_t n) override;
    void setLimit(int32_t n) override;
    // Value, total and limit from the block.
    virtual void reload();

protected:
    void writeBlock();

private:
    NVRAMHandler* handler = nullptr;
    int32_t handle = -1;
};
