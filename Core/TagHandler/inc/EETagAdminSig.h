#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "SigBase.h"

class EETagObject;

// A change of the EEPROM tag handler's tag list, sent by a registering thread to the handler's own
// process so that only the handler's thread touches the list: add a tag object, set a tag's init data,
// remove a tag. The signal owns the object and the init data until the handler takes them. Only the
// thread that holds it touches it.
class EETagAdminSig : public SigBase
{
    TYPED_OBJECT(EETagAdminSig)

public:
    static constexpr int32_t COMMAND_ADD = 0;
    static constexpr int32_t COMMAND_SET_INIT_DATA = 1;
    static constexpr int32_t COMMAND_REMOVE = 2;

    EETagAdminSig(int32_t block, const std::string& tagName, std::unique_ptr<EETagObject> tag);
    EETagAdminSig(int32_t block, const std::string& tagName, std::unique_ptr<uint8_t[]> initData, int32_t size);
    EETagAdminSig(int32_t block, const std::string& tagName);
    ~EETagAdminSig() override;

    int32_t getCommand() const { return command; }
    int32_t getBlock() const { return block; }
    const std::string& getTagName() const { return tagName; }
    std::unique_ptr<EETagObject> takeTag();
    std::unique_ptr<uint8_t[]> takeInitData() { return std::move(initData); }
    int32_t getInitDataSize() const { return initDataSize; }

private:
    int32_t command;
    std::unique_ptr<EETagObject> tag;
    int32_t block;
    std::string tagName;
    std::unique_ptr<uint8_t[]> initData;
    int32_t initDataSize = 0;
};
