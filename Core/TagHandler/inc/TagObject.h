#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Mutex.h"

class AppProcess;
class SigBase;
class TagErrorSig;
class TagField;
class TagReadSig;

// The tag handler's view of one registered tag: the job handler that serves it, the tag's user data
// area as last read or written (the image), its fields decoded from that image, and the lock state of
// the "TAG:" field changes. Every change of a field writes the whole image back through the job handler.
//
// Used by the tag handler's thread and, while a tag test runs, by that test's thread: every operation,
// and the read and error reports, run under the object's lock.
class TagObject
{
public:
    static constexpr int32_t LOCKED = 1;
    static constexpr int32_t UNLOCKED = 2;
    static constexpr int32_t EXCHANGE_TIMEOUT_MS = 30000;
    static constexpr int32_t STATUS_READY = 2;
    static constexpr int32_t STATUS_UNKNOWN = 5;

    TagObject(int32_t block, const std::string& tagName, int32_t technology, const std::string& identity,
              int32_t handlerPid, AppProcess* owner);
    virtual ~TagObject();
    TagObject(const TagObject&) = delete;
    TagObject& operator=(const TagObject&) = delete;

    int32_t GetBlock() const { return block; }
    const std::string& GetTagName() const { return tagName; }
    int32_t GetTechnology() const { return technology; }
    const std::string& GetIdentity() const { return identity; }
    // The object's number in the events about it: a serial of the program's tag objects.
    int32_t GetSerial() const { return serial; }
    int32_t GetHandlerPid() const { return handlerPid; }
    int32_t GetLockState() const;
    void SetLockState(int32_t state);

    int32_t Activate();
    int32_t Deactivate();
    // The job handler's status of the tag; 5 when the exchange failed.
    int32_t GetStatus();
    // 0 ready, 618 hardware error, 610 active without image, 611 not active.
    int32_t CheckReady();

    // Takes over the malloc'ed buffer in every case.
    int32_t SetField(const std::string& name, int32_t code, uint8_t* buffer, int32_t size);
    int32_t SetFieldFromText(const std::string& name, const std::string& type, const std::string& value);
    // On 0 the caller owns a malloc'ed copy of the data.
    int32_t GetField(const std::string& name, int32_t& code, uint8_t*& buffer, int32_t& size);
    int32_t GetFieldText(const std::string& name, std::string& type, std::string& value);
    int32_t DeleteField(const std::string& name);
    int32_t ClearFields();
    int32_t GetFieldNames(std::string& names);
    int32_t GetUsage(int32_t& capacity, int32_t& used);
    int32_t SetConfiguration(const std::vector<int32_t>& values);
    int32_t GetConfiguration(std::vector<int32_t>& values);
    // Prints the fields as "TAG:SET" lines and a hex dump of the used image on the forced trace.
    int32_t Dump();

    // Consume and delete the signal.
    void OnRead(TagReadSig* signal);
    void OnError(TagErrorSig* signal);

    void AddClient(int32_t pid);
    std::vector<int32_t> GetClients() const;
    // The text equals the first six characters of the identity text.
    bool HasTypePrefix(const std::string& text) const;

private:
    int32_t checkReady() const REQUIRES(lock);
    int32_t writeImage() REQUIRES(lock);
    int32_t replaceField(std::unique_ptr<TagField> field) REQUIRES(lock);
    // Puts the new field in place of the stored one of its name unless they are equal (0, nothing written).
    int32_t storeField(std::unique_ptr<TagField> field) REQUIRES(lock);
    TagField* findField(const std::string& name) const REQUIRES(lock);
    void addField(std::unique_ptr<TagField> field) REQUIRES(lock);
    std::unique_ptr<TagField> removeField(const std::string& name) REQUIRES(lock);
    void deleteAllFields() REQUIRES(lock);
    void freeImage() REQUIRES(lock);
    // Exchanges the signal with the job handler; false (and the signal gone) when it did not come back.
    bool sendToHandler(SigBase*& signal) REQUIRES(lock);
    void swapBuffers() REQUIRES(lock);

    const int32_t block;
    const std::string tagName;
    const int32_t technology;
    const std::string identity;
    const int32_t handlerPid;
    AppProcess* const owner;
    const int32_t serial;

    mutable Mutex lock;
    int32_t lockState GUARDED_BY(lock) = LOCKED;
    std::vector<uint8_t> image GUARDED_BY(lock);
    std::vector<uint8_t> work GUARDED_BY(lock);
    int32_t lengthWidth GUARDED_BY(lock) = 1;
    int32_t bytesUsed GUARDED_BY(lock) = 0;
    std::vector<std::unique_ptr<TagField>> fields GUARDED_BY(lock);
    bool active GUARDED_BY(lock) = false;
    bool imageValid GUARDED_BY(lock) = false;
    bool hardwareError GUARDED_BY(lock) = false;
    std::vector<int32_t> clients GUARDED_BY(lock);
};
