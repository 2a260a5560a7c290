#pragma once

#include "ODF_Action.h"
#include "ODF_ObjectIdentity.h"
#include "ODF_ObjectSlot.h"

#include <cstdint>
#include <string>

// The request for a copy of one object by volume (empty: the search order), name key and object id.
// The device fills the identity found and puts a copy of the object into the object slot, which the
// receiver takes out. Like every signal it is used by the thread that holds it.
class ODF_Signal_ObjectQuery : public ODF_Action, public ODF_ObjectSlot
{
    TYPED_OBJECT(ODF_Signal_ObjectQuery)

public:
    ODF_Signal_ObjectQuery(const std::string& dbVolume, const std::string& nameKey, void* container);
    ~ODF_Signal_ObjectQuery() override;

    const std::string& getDbVolume() const { return dbVolume; }
    const std::string& getNameKey() const { return nameKey; }
    uint32_t getVolumeIndex() const { return volumeIndex; }
    uint32_t getObjectNumber() const { return objectNumber; }
    void setObjectId(uint32_t index, uint32_t number);
    void* getContainer() const { return container; }
    const ODF_ObjectIdentity& getResultIdentity() const { return resultIdentity; }
    void setResultIdentity(const ODF_ObjectIdentity& identity) { resultIdentity = identity; }

private:
    std::string dbVolume;
    std::string nameKey;
    uint32_t volumeIndex = 0;
    uint32_t objectNumber = 0;
    void* container;
    ODF_ObjectIdentity resultIdentity;
};
