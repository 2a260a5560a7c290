#pragma once

#include "ODF_Action.h"
#include "ODF_ObjectIdentity.h"
#include "ODF_QuerySelection.h"

#include <cstdint>
#include <vector>

class ODFObject_TypeBase;

// A search of the object database for the objects that match the query identity (texts that are empty
// or "?" and zero id words are not given). An internal requester (0) sees hidden volumes. The device
// fills the identities of the hits and pointers to the stored objects, which are valid only inside the
// device's process. Like every signal it is used by the thread that holds it.
class ODF_Signal_DBQuery : public ODF_Action, public ODF_QuerySelection
{
    TYPED_OBJECT(ODF_Signal_DBQuery)

public:
    ODF_Signal_DBQuery(const ODF_ObjectIdentity& query, int32_t requester);
    ~ODF_Signal_DBQuery() override;

    std::vector<ODF_ObjectIdentity>& resultIdentities() { return identities; }
    std::vector<ODFObject_TypeBase*>& resultObjects() { return objects; }

private:
    std::vector<ODF_ObjectIdentity> identities;
    std::vector<ODFObject_TypeBase*> objects;
};
