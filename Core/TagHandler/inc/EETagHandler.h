#pragma once

#include "Mutex.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// The least EEPROM tag handler of this host: the registered tags of the program with their typed fields
// and status, kept in memory (there is no EEPROM). It serves the TagAccess functions directly, so every
// access is one short exchange under the handler's lock, from any process. A tag is Inactive until it is
// activated; an activated tag is Ready at once (its image is in memory) and its client is told with a
// TagEventSig. Every registration is also announced to the process "TagHandler", which lists the tags
// of each block.
class EETagHandler
{
public:
    // Tag status values.
    static constexpr int32_t STATUS_INACTIVE = 0;
    static constexpr int32_t STATUS_ACTIVE = 1;
    static constexpr int32_t STATUS_READY = 2;
    static constexpr int32_t STATUS_INVALID = 5;
    static constexpr uint8_t MAX_EEPROM_TYPE = 6;
    static constexpr size_t MAX_TAG_NAME = 8;

    // Becomes the program's instance; the destructor ends it.
    EETagHandler();
    ~EETagHandler();
    EETagHandler(const EETagHandler&) = delete;
    EETagHandler& operator=(const EETagHandler&) = delete;

    // The program's handler; "EETagHandler: Instance does not exist." when none was created.
    static EETagHandler* Instance();

    // Registers an EEPROM tag (empty, Inactive) and sends a TagRegistrationSig for the caller's block to
    // the tag handler process; asserts on a name longer than 8 characters and on an EEPROM type above 6.
    // Every type has its in-memory driver on this host.
    void RegisterTag(const char* tagName, uint8_t eepromType, uint16_t unit, bool local);
    // The pids that registrations name: the process that serves the tags and the process "TagHandler"
    // they go to. Both -1 until set; a registration before then goes to no process.
    void connect(int32_t handlerPid, int32_t tagHandlerPid);

    // Activates the tag and sends a TagEventSig (status 0) to the client; 616 for an unknown tag.
    int32_t activate(const std::string& tagName, int32_t clientPid);
    // The tag's status; 5 for an unknown tag.
    int32_t getStatus(const std::string& tagName);
    // 0, or 616 unknown tag, 611 not active, 613 no such field; on 0 the field's type and bytes.
    int32_t readField(const std::string& tagName, const std::string& key, int32_t& type, std::vector<uint8_t>& data);
    // 0, or 616 unknown tag, 611 not active, 613 a key that is not two letters or digits.
    int32_t writeField(const std::string& tagName, const std::string& key, int32_t type,
                       const std::vector<uint8_t>& data);

private:
    struct Field
    {
        int32_t type = 0;
        std::vector<uint8_t> data;
    };
    struct Tag
    {
        int32_t status = STATUS_INACTIVE;
        std::map<std::string, Field> fields;
    };

    std::atomic<int32_t> ownPid{-1};
    std::atomic<int32_t> tagHandlerPid{-1};
    Mutex lock;
    std::map<std::string, Tag> tags GUARDED_BY(lock);
};
