#pragma once

#include "ODF_ObjectIdentity.h"

#include <cstdint>

// What a search of the object database looks for and where: the query identity, the requester (0:
// module code, which sees hidden volumes), whether it stops at the first hit, searches every volume in
// registration order instead of the search order, and sees hidden volumes. Shared by the query and the
// delete; a plain value used by the thread of the signal that holds it.
class ODF_QuerySelection
{
public:
    ODF_QuerySelection(const ODF_ObjectIdentity& query, int32_t requester) : query(query), requester(requester) {}

    const ODF_ObjectIdentity& getQuery() const { return query; }
    int32_t getRequester() const { return requester; }
    bool isFirstOnly() const { return firstOnly; }
    void setFirstOnly(bool value) { firstOnly = value; }
    bool isAllVolumes() const { return allVolumes; }
    void setAllVolumes(bool value) { allVolumes = value; }
    bool isIncludeHidden() const { return includeHidden; }
    void setIncludeHidden(bool value) { includeHidden = value; }
    void setSelection(const ODF_QuerySelection& other) { *this = other; }

private:
    ODF_ObjectIdentity query;
    int32_t requester;
    bool firstOnly = true;
    bool allVolumes = false;
    bool includeHidden = false;
};
