#include "ODF_Signal_ObjectDefinition.h"

#include "ODFObject_TypeBase.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(ODF_Signal_ObjectDefinition, ODF_Action, SignalType::KIND_SIGNAL, "ODF_Signal_ObjectDefinition")

ODF_Signal_ObjectDefinition::ODF_Signal_ObjectDefinition(const std::string& dbVolume, const std::string& nameKey,
                                                         const std::string& typeName, int32_t requester,
                                                         bool replyRequested)
    : ODF_Action(CODE_OBJECT_DEFINITION, replyRequested),
      dbVolume(dbVolume),
      nameKey(nameKey),
      typeName(typeName),
      requester(requester),
      fromJSON(true),
      identityFromJSON(false)
{
}

ODF_Signal_ObjectDefinition::ODF_Signal_ObjectDefinition(const std::string& dbVolume, int32_t requester,
                                                         bool replyRequested)
    : ODF_Action(CODE_OBJECT_DEFINITION, replyRequested),
      dbVolume(dbVolume),
      requester(requester),
      fromJSON(true),
      identityFromJSON(true)
{
}

ODF_Signal_ObjectDefinition::ODF_Signal_ObjectDefinition(const std::string& dbVolume, const ODFObject_TypeBase& object,
                                                         bool replyRequested)
    : ODF_Action(CODE_OBJECT_DEFINITION, replyRequested),
      dbVolume(dbVolume),
      requester(0),
      sourceObject(object.Clone()),
      fromJSON(false),
      identityFromJSON(false)
{
}

ODF_Signal_ObjectDefinition::ODF_Signal_ObjectDefinition(const char* dbVolume, const char* nameKey,
                                                         const char* typeName, const char* jsonText,
                                                         bool replyRequested)
    : ODF_Signal_ObjectDefinition(std::string(dbVolume), std::string(nameKey), std::string(typeName), 0,
                                  replyRequested)
{
    text.emplace_back(jsonText);
}

ODF_Signal_ObjectDefinition::~ODF_Signal_ObjectDefinition()
{
    delete sourceObject;
}

ODF_Signal_ObjectDefinition* ODF_Signal_ObjectDefinition::copyForReport() const
{
    auto* copy = new ODF_Signal_ObjectDefinition(dbVolume, nameKey, typeName, requester, false);
    copy->text = text;
    copy->fromJSON = fromJSON;
    copy->identityFromJSON = identityFromJSON;
    copy->overwrite = overwrite;
    copy->reports = reports;
    copy->objectNumber = objectNumber;
    copy->setResult(getResult());
    return copy;
}

size_t ODF_Signal_ObjectDefinition::jsonTextLength() const
{
    size_t length = 0;
    for (const std::string& piece : text)
        length += piece.size();
    return length;
}
