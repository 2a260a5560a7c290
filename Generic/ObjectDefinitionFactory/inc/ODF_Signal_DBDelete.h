#pragma once

#include "ODF_Action.h"
#include "ODF_ObjectIdentity.h"
#include "ODF_QuerySelection.h"

#include <cstdint>
#include <vector>

// The deletion of the objects that match the query identity, searched as a database query with the same
// flags; the device lists the identities it deleted. Like every signal it is used by the thread that
// holds it.
class ODF_Signal_DBDelete : public ODF_Action, public ODF_QuerySelection
{
    TYPED_OBJECT(ODF_Signal_DBDelete)

public:
    ODF_Signal_DBDelete(const ODF_ObjectIdentity& query, int32_t requester, bool replyRequested);
    ~ODF_Signal_DBDelete() override;

    std::vector<ODF_ObjectIdentity>& deleted() { return deletedIdentities; }

private:
    std::vector<ODF_ObjectIdentity> deletedIdentities;
};
