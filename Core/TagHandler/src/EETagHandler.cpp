#include "EETagHandler.h"

#include "Assertion.h"
#include "OSUtilProcessInfo.h"
#include "OSUtilSignal.h"
#include "TagEventSig.h"
#include "TagRegistrationSig.h"
#include "VersionInfo.h"

#include <atomic>
#include <cctype>

namespace
{
std::atomic<EETagHandler*> instance{nullptr};

bool isFieldKey(const std::string& key)
{
    return key.size() == 2 && std::isalnum(static_cast<unsigned char>(key[0])) != 0 &&
           std::isalnum(static_cast<unsigned char>(key[1])) != 0;
}

constexpr int32_t RESULT_NOT_ACTIVE = 611;
constexpr int32_t RESULT_NO_FIELD = 613;
constexpr int32_t RESULT_UNKNOWN_TAG = 616;
}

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
    {
        MutexLock hold(lock);
        tags.try_emplace(name);
    }
    const std::string identity = VersionInfo::GetType() + ":" + VersionInfo::GetSerialNumber();
    OSUtil::Send(new TagRegistrationSig(OSUtil::GetCurrentBlock(), name, TagRegistrationSig::TECHNOLOGY_EEPROM,
                                        identity, ownPid.load()),
                 tagHandlerPid.load());
}

void EETagHandler::connect(int32_t handlerPid, int32_t tagHandler)
{
    ownPid.store(handlerPid);
    tagHandlerPid.store(tagHandler);
}

int32_t EETagHandler::activate(const std::string& tagName, int32_t clientPid)
{
    {
        MutexLock hold(lock);
        const auto tag = tags.find(tagName);
        if (tag == tags.end())
            return RESULT_UNKNOWN_TAG;
        tag->second.status = STATUS_READY;
    }
    OSUtil::Send(new TagEventSig(0), clientPid);
    return 0;
}

int32_t EETagHandler::getStatus(const std::string& tagName)
{
    MutexLock hold(lock);
    const auto tag = tags.find(tagName);
    return tag == tags.end() ? STATUS_INVALID : tag->second.status;
}

int32_t EETagHandler::readField(const std::string& tagName, const std::string& key, int32_t& type,
                                std::vector<uint8_t>& data)
{
    MutexLock hold(lock);
    const auto tag = tags.find(tagName);
    if (tag == tags.end())
        return RESULT_UNKNOWN_TAG;
    if (tag->second.status == STATUS_INACTIVE)
        return RESULT_NOT_ACTIVE;
    const auto field = tag->second.fields.find(key);
    if (field == tag->second.fields.end())
        return RESULT_NO_FIELD;
    type = field->second.type;
    data = field->second.data;
    return 0;
}

int32_t EETagHandler::writeField(const std::string& tagName, const std::string& key, int32_t type,
                                 const std::vector<uint8_t>& data)
{
    MutexLock hold(lock);
    const auto tag = tags.find(tagName);
    if (tag == tags.end())
        return RESULT_UNKNOWN_TAG;
    if (tag->second.status == STATUS_INACTIVE)
        return RESULT_NOT_ACTIVE;
    if (!isFieldKey(key))
        return RESULT_NO_FIELD;
    tag->second.fields[key] = Field{type, data};
    return 0;
}
