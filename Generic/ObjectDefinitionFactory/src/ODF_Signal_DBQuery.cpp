#include "ODF_Signal_DBQuery.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_Signal_DBQuery, ODF_Action, SignalType::KIND_SIGNAL, "ODF_Signal_DBQuery")

ODF_Signal_DBQuery::ODF_Signal_DBQuery(const ODF_ObjectIdentity& query, int32_t requester)
    : ODF_Action(CODE_DB_QUERY, true), ODF_QuerySelection(query, requester)
{
}

ODF_Signal_DBQuery::~ODF_Signal_DBQuery() = default;
