#include "ODF_Signal_DBDelete.h"

#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_Signal_DBDelete, ODF_Action, SignalType::KIND_SIGNAL, "ODF_Signal_DBDelete")

ODF_Signal_DBDelete::ODF_Signal_DBDelete(const ODF_ObjectIdentity& query, int32_t requester, bool replyRequested)
    : ODF_Action(CODE_DB_DELETE, replyRequested), ODF_QuerySelection(query, requester)
{
}

ODF_Signal_DBDelete::~ODF_Signal_DBDelete() = default;
