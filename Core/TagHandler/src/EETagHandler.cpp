#include "EETagHandler.h"

#include "Assertion.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "TagActivationSig.h"
#include "TagConfigurationSig.h"
#include "TagReadSig.h"
#include "TagRegistrationSig.h"
#include "TagStatusSig.h"
#include "TagWriteSig.h"
#include "VersionInfo.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
std::atomic<EETagHandler*> instance{nullptr};

constexpr int32_t RESULT_REFUSED = 615;
constexpr int32_t RESULT_NO_TAG = 624;
constexpr int32_t KIND_EEPROM = 2;
// Size and block size of each EEPROM type; the user area is the size without the header block.
constexpr int32_t EEPROM_SIZES[] = {512, 128, 2560, 128, 2048, 4096, 8192};
constexpr int32_t BLOCK_SIZES[] = {32, 32, 32, 32, 16, 32, 32};
}  // namespace

EETagHandler::EETagHandler()
{
    instance.store(this);
}

EETagHandler::~EETagHandler()
{
    EETagHandler* self = this;
    instance.compare_exchange_strong(self, nullptr);
}

EETagHandler* EETagHandler::Instance()
{
    EETagHandler* handler = instance.load();
    if (handler == nullptr)
        PANIC("EETagHandler: Instance does not exist.");
    return handler;
}

void EETagHandler::RegisterTag(const char* tagName, uint8_t eepromType, uint16_t, bool)
{
    const std::string name(tagName);
    if (name.size() > MAX_TAG_NAME)
    {
        PANIC("EETagHandler: tag name too long");
        return;
    }
    if (eepromType > MAX_EEPROM_TYPE)
    {
        PANIC("EETagHandler: invalid eeprom type");
        return;
    }
    const int32_t block = OSUtil::GetCurrentBlock();
    {
        MutexLock hold(lock);
        Tag& tag = tags[Key(block, name)];
        tag.userArea.assign(static_cast<size_t>(EEPROM_SIZES[eepromType] - BLOCK_SIZES[eepromType]), 0xFF);
    }
    const std::string identity = VersionInfo::GetType() + ":" + VersionInfo::GetSerialNumber();
    OSUtil::Send(new TagRegistrationSig(block, name, TagRegistrationSig::TECHNOLOGY_EEPROM, identity, ownPid.load()),
                 tagHandlerPid.load());
}

void EETagHandler::connect(int32_t handlerPid, int32_t tagHandler)
{
    ownPid.store(handlerPid);
    tagHandlerPid.store(tagHandler);
}

void EETagHandler::sendRead(const Key& key, const Tag& tag) const
{
    auto* read = new TagReadSig(key.first, key.second);
    auto* data = static_cast<uint8_t*>(std::malloc(tag.userArea.size()));
    std::memcpy(data, tag.userArea.data(), tag.userArea.size());
    read->setData(data);
    read->setCapacity(static_cast<int32_t>(tag.userArea.size()));
    read->setBytesUsed(tag.bytesUsed);
    read->setKind(KIND_EEPROM);
    read->setRevision(tag.revision);
    OSUtil::Send(read, tagHandlerPid.load());
}

bool EETagHandler::handle(SigBase* signal)
{
    MutexLock hold(lock);
    if (auto* activation = signalCast<TagActivationSig>(signal))
    {
        const Key key(activation->getBlock(), activation->getTagName());
        const auto tag = tags.find(key);
        activation->setResult(tag == tags.end() ? RESULT_NO_TAG : 0);
        if (tag != tags.end())
            tag->second.active = activation->getJob() == 0;
        activation->ReturnToSender();
        if (tag != tags.end() && tag->second.active)
            sendRead(key, tag->second);
    }
    else if (auto* status = signalCast<TagStatusSig>(signal))
    {
        const auto tag = tags.find(Key(status->getBlock(), status->getTagName()));
        status->setStatus(tag == tags.end() ? STATUS_INVALID : tag->second.active ? STATUS_READY : STATUS_INACTIVE);
        status->ReturnToSender();
    }
    else if (auto* write = signalCast<TagWriteSig>(signal))
    {
        const auto tag = tags.find(Key(write->getBlock(), write->getTagName()));
        if (tag == tags.end())
            write->setResult(RESULT_NO_TAG);
        else if (write->getBytesUsed() < 0 || static_cast<size_t>(write->getBytesUsed()) > tag->second.userArea.size())
            write->setResult(RESULT_REFUSED);
        else
        {
            std::memcpy(tag->second.userArea.data(), write->getData(), static_cast<size_t>(write->getBytesUsed()));
            tag->second.bytesUsed = write->getBytesUsed();
            tag->second.revision = write->getRevision();
            write->setResult(0);
        }
        write->ReturnToSender();
    }
    else if (auto* configuration = signalCast<TagConfigurationSig>(signal))
    {
        // EEPROM tags have no configuration.
        configuration->setResult(RESULT_REFUSED);
        configuration->ReturnToSender();
    }
    else
        return false;
    return true;
}
