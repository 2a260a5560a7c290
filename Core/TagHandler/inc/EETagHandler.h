#pragma once

#include "Mutex.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

class SigBase;

// The least EEPROM tag handler of this host: the job handler of the registered EEPROM tags, whose user
// areas it keeps in memory (one per tag, of the size its EEPROM type gives, blank at registration). It
// answers the tag objects' activation, status, write and configuration requests, and follows an
// activation with the read of the user area, sent to the process "TagHandler". Every registration is
// announced there too.
//
// RegisterTag may be called from any process; the requests are taken on the thread of the process that
// owns the handler.
class EETagHandler
{
public:
    // Tag status values.
    static constexpr int32_t STATUS_INACTIVE = 0;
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

    // Registers an EEPROM tag of the caller's block (blank, Inactive) and sends its TagRegistrationSig to
    // the tag handler process; asserts on a name longer than 8 characters and on an EEPROM type above 6.
    void RegisterTag(const char* tagName, uint8_t eepromType, uint16_t unit, bool local);
    // The pids that registrations name: the process that serves the tags and the process "TagHandler"
    // they go to. Both -1 until set; a registration before then goes to no process.
    void connect(int32_t handlerPid, int32_t tagHandlerPid);
    // Answers a tag object's request; false for a signal that is none.
    bool handle(SigBase* signal);

private:
    using Key = std::pair<int32_t, std::string>;
    struct Tag
    {
        bool active = false;
        std::vector<uint8_t> userArea;
        int32_t bytesUsed = 0;
        uint8_t revision = 1;
    };
    // The tag's read: the whole user area, sent to the tag handler.
    void sendRead(const Key& key, const Tag& tag) const REQUIRES(lock);

    std::atomic<int32_t> ownPid{-1};
    std::atomic<int32_t> tagHandlerPid{-1};
    mutable Mutex lock;
    std::map<Key, Tag> tags GUARDED_BY(lock);
};
