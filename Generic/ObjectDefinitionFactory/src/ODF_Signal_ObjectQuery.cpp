#include "ODF_Signal_ObjectQuery.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_Signal_ObjectQuery, ODF_Action, SignalType::KIND_SIGNAL, "ODF_Signal_ObjectQuery")

ODF_Signal_ObjectQuery::ODF_Signal_ObjectQuery(const std::string& dbVolume, const std::string& nameKey, void* container)
    : ODF_Action(CODE_OBJECT_QUERY, true), dbVolume(dbVolume), nameKey(nameKey), container(container)
{
}

ODF_Signal_ObjectQuery::~ODF_Signal_ObjectQuery() = default;

void ODF_Signal_ObjectQuery::setObjectId(uint32_t index, uint32_t number)
{
    volumeIndex = index;
    objectNumber = number;
}
