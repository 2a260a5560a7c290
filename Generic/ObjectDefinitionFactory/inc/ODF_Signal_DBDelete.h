#pragma once

#include "ODF_Action.h"
#include "ODF_ObjectIdentity.h"

#include <cstdint>
#include <vector>

// The deletion of the objects that match the query identity, searched as a database query with the same
// flags; the device lists the identities it deleted. Like every signal it is used by the thread that
// holds it.
class ODF_Signal_DBDelete : public ODF_Action
{
    TYPED_OBJECT(ODF_Signal_DBDelete)

public:
    ODF_Signal_DBDelete(const ODF_ObjectIdentity& query, int32_t requester, bool replyRequested);
    ~ODF_Signal_DBDelete() override;

    const ODF_ObjectIdentity& getQuery() const { return query; }
    int32_t getRequester() const { return requester; }
    bool isFirstOnly() const { return firstOnly; }
    void setFirstOnly(bool value) { firstOnly = value; }
    bool isAllVolumes() const { return allVolumes; }
    void setAllVolumes(bool value) { allVolumes = value; }
    bool isIncludeHidden() const { return includeHidden; }
    void setIncludeHidden(bool value) { includeHidden = value; }
    std::vector<ODF_ObjectIdentity>& deleted() { return deletedIdentities; }

private:
    ODF_ObjectIdentity query;
    int32_t requester;
    bool firstOnly = true;
    bool allVolumes = false;
    bool includeHidden = false;
    std::vector<ODF_ObjectIdentity> deletedIdentities;
};
