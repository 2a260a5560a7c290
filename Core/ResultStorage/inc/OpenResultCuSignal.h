#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// A result unit's request to the result data process for read access to a source: the source's name,
// the controller and the unit's CU id; the result data process answers with the result (0: opened)
// and returns it. Only the thread that holds it touches it.
class OpenResultCuSignal : public SigBase
{
    TYPED_OBJECT(OpenResultCuSignal)

public:
    OpenResultCuSignal();
    OpenResultCuSignal(const std::string& sourceName, int32_t controllerId, int32_t cuId);

    void SetResult(int32_t value) { result = value; }
    int32_t GetResult() const { return result; }
    const std::string& GetSourceName() const { return sourceName; }
    int32_t GetControllerId() const { return controllerId; }
    int32_t GetCuId() const { return cuId; }

private:
    std::string sourceName;
    int32_t controllerId = 0;
    int32_t cuId = 0;
    int32_t result = 0;
};
