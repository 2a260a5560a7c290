#include "ODF_LocalObjectQuerySync.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_LocalObjectQuerySync, ODF_Signal_ObjectQuery, SignalType::KIND_SIGNAL, "ODF_LocalObjectQuerySync")

ODF_LocalObjectQuerySync::ODF_LocalObjectQuerySync(const std::string& dbVolume, const std::string& nameKey)
    : ODF_Signal_ObjectQuery(dbVolume, nameKey, nullptr)
{
}

ODF_LocalObjectQuerySync::~ODF_LocalObjectQuerySync() = default;
