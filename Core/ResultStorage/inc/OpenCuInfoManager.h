#pragma once

#include <cstdint>
#include <map>
#include <memory>

class OpenCuInformation;
class SourceInformation;

// The open result units of a core, by CU id (the unit's socket id). Owned by the result data process
// and used only on its thread.
class OpenCuInfoManager
{
public:
    // Results of Open.
    static constexpr int32_t OPENED = 0;
    static constexpr int32_t UNKNOWN_SOURCE = 10;
    static constexpr int32_t CU_ALREADY_OPEN = 11;
    static constexpr int32_t CONTROLLER_ALREADY_READS = 12;

    OpenCuInfoManager();
    ~OpenCuInfoManager();
    OpenCuInfoManager(const OpenCuInfoManager&) = delete;
    OpenCuInfoManager& operator=(const OpenCuInfoManager&) = delete;

    // Opens the unit cuId of the controller on the source (none: the name is unknown); a result code,
    // each refusal traced.
    int32_t Open(int32_t controllerId, int32_t cuId, const SourceInformation* source);
    // Removes and deletes the unit's information with its waiting requests and collection.
    void Close(int32_t cuId);
    OpenCuInformation* Find(int32_t cuId) const;
    // The first unit, in CU-id order, of the controller on the source.
    OpenCuInformation* FindByControllerAndSource(int32_t controllerId, int32_t sourceId) const;

private:
    std::map<int32_t, std::unique_ptr<OpenCuInformation>> units;
};
