#include "EETagAdminSig.h"

#include "EETagObject.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(EETagAdminSig, SigBase, SignalType::KIND_SIGNAL, "EETagAdminSig")

EETagAdminSig::EETagAdminSig(int32_t block, const std::string& tagName, std::unique_ptr<EETagObject> tag)
    : command(COMMAND_ADD), tag(std::move(tag)), block(block), tagName(tagName)
{
}

EETagAdminSig::EETagAdminSig(int32_t block, const std::string& tagName, std::unique_ptr<uint8_t[]> initData,
                             int32_t size)
    : command(COMMAND_SET_INIT_DATA), block(block), tagName(tagName), initData(std::move(initData)), initDataSize(size)
{
}

EETagAdminSig::EETagAdminSig(int32_t block, const std::string& tagName)
    : command(COMMAND_REMOVE), block(block), tagName(tagName)
{
}

EETagAdminSig::~EETagAdminSig() = default;

std::unique_ptr<EETagObject> EETagAdminSig::takeTag() { return std::move(tag); }
