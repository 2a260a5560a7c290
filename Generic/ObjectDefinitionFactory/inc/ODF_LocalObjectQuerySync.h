#pragma once

#include "ODF_Signal_ObjectQuery.h"

// The object query with which a local object container waits for its answer: the device handles it as
// an ordinary object query, and its own class number lets the container receive exactly this answer
// while the other signals of its process stay queued. Used by the thread that holds it.
class ODF_LocalObjectQuerySync : public ODF_Signal_ObjectQuery
{
    TYPED_OBJECT(ODF_LocalObjectQuerySync)

public:
    ODF_LocalObjectQuerySync(const std::string& dbVolume, const std::string& nameKey);
    ~ODF_LocalObjectQuerySync() override;
};
