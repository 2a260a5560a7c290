#pragma once

#include <cstdint>
#include <memory>
#include <string>

class DiagBuffer;

// What the makers of a dynamic core's parts are told about the core they build for.
struct DynamicCoreSetup
{
    std::string coreName;
    int32_t coreType = 0;
    std::string model;
    std::string serial;
    // Types 4 and 7: the core carries a whole module.
    bool moduleLike = false;
    // The process of the core's bus node; -1 while the core has none.
    int32_t busNodePid = -1;
    // The three logs the input command unit writes, held by it; each may be null.
    std::shared_ptr<DiagBuffer> inputLogs[3];
};
