#include "RFTagAdminSig.h"

#include "RFTagObject.h"
#include "SignalType.h"

TYPED_OBJECT_DEFINE(RFTagAdminSig, SigBase, SignalType::KIND_SIGNAL, "RFTagAdminSig")

RFTagAdminSig::RFTagAdminSig(int32_t block, const std::string& tagName, std::unique_ptr<RFTagObject> tag)
    : command(COMMAND_ADD), tag(std::move(tag)), block(block), tagName(tagName)
{
}

RFTagAdminSig::RFTagAdminSig(int32_t block, const std::string& tagName, std::unique_ptr<uint8_t[]> initData,
                             int32_t length, int32_t protocolIndex)
    : command(COMMAND_SET_INIT_DATA), block(block), tagName(tagName), initData(std::move(initData)),
      initDataLength(length), protocolIndex(protocolIndex)
{
}

RFTagAdminSig::RFTagAdminSig(int32_t block, const std::string& tagName)
    : command(COMMAND_REMOVE), block(block), tagName(tagName)
{
}

RFTagAdminSig::~RFTagAdminSig() = default;

std::unique_ptr<RFTagObject> RFTagAdminSig::takeTag() { return std::move(tag); }
