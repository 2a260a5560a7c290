#pragma once

#include <memory>

class RawDataManagerProcess;

// The raw-data processes of a block, created and started together by the core main and ended with the
// group. It holds the raw-data manager.
class RawDataGroup
{
public:
    RawDataGroup();
    ~RawDataGroup();
    RawDataGroup(const RawDataGroup&) = delete;
    RawDataGroup& operator=(const RawDataGroup&) = delete;

private:
    std::unique_ptr<RawDataManagerProcess> manager;
};
