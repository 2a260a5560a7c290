#pragma once

#include "ODF_Action.h"

#include <cstdint>
#include <string>
#include <vector>

class ODFObject_TypeBase;

// The definition of one object: into a volume (empty: "user"), from JSON text in pieces (name key and
// type given here or read from the text's identity member) or as a copy of a source object. The device
// fills the report texts and the object number. Like every signal it is used by the thread that holds it.
class ODF_Signal_ObjectDefinition : public ODF_Action
{
    TYPED_OBJECT(ODF_Signal_ObjectDefinition)

public:
    // From JSON with the given name key and type; no text yet.
    ODF_Signal_ObjectDefinition(const std::string& dbVolume, const std::string& nameKey, const std::string& typeName,
                                int32_t requester, bool replyRequested);
    // From JSON whose identity member names the object; no text yet.
    ODF_Signal_ObjectDefinition(const std::string& dbVolume, int32_t requester, bool replyRequested);
    // A copy of the object (its Clone), by module code.
    ODF_Signal_ObjectDefinition(const std::string& dbVolume, const ODFObject_TypeBase& object, bool replyRequested);
    // From JSON with the given name key, type and the text as its first piece, by module code.
    ODF_Signal_ObjectDefinition(const char* dbVolume, const char* nameKey, const char* typeName, const char* jsonText,
                                bool replyRequested);
    ~ODF_Signal_ObjectDefinition() override;

    // What a command unit keeps of a definition it closed: volume, name key, type name, text pieces,
    // fromJSON, overwrite, report, object number and reply; no source object and no command.
    ODF_Signal_ObjectDefinition* copyForReport() const;

    const std::string& getDbVolume() const { return dbVolume; }
    void setDbVolume(const std::string& value) { dbVolume = value; }
    const std::string& getNameKey() const { return nameKey; }
    const std::string& getTypeName() const { return typeName; }
    std::vector<std::string>& jsonText() { return text; }
    const std::vector<std::string>& jsonText() const { return text; }
    // The length of all text pieces together.
    size_t jsonTextLength() const;
    int32_t getRequester() const { return requester; }
    const ODFObject_TypeBase* getSourceObject() const { return sourceObject; }
    bool isFromJSON() const { return fromJSON; }
    bool isIdentityFromJSON() const { return identityFromJSON; }
    bool isOverwrite() const { return overwrite; }
    void setOverwrite(bool value) { overwrite = value; }
    std::vector<std::string>& report() { return reports; }
    const std::vector<std::string>& report() const { return reports; }
    int32_t getObjectNumber() const { return objectNumber; }
    void setObjectNumber(int32_t value) { objectNumber = value; }

private:
    std::string dbVolume;
    std::string nameKey;
    std::string typeName;
    std::vector<std::string> text;
    int32_t requester;
    ODFObject_TypeBase* sourceObject = nullptr;
    bool fromJSON;
    bool identityFromJSON;
    bool overwrite = false;
    std::vector<std::string> reports;
    int32_t objectNumber = 0;
};
