/*
 * Plays the tag handler for code under test: signals arrive through the process's onSignal
 * callback, are told apart by type, recorded, filled with an answer and returned to their sender.
 * The test's thread works on the same tags and lists through the public methods, which hand out
 * copies. One mutex guards all of this shared state, and it is held for the whole handling of a
 * signal.
 */
#pragma once

#include "ProcessTestSupport.h"
#include "TagActivationCmdSig.h"
#include "TagClientRegistrationSig.h"
#include "TagDataCmdSig.h"
#include "TagFieldsCmdSig.h"
#include "TagStatusCmdSig.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

// A process "TagHandler" that keeps the fields of the tags it holds in memory and answers the requests of
// a tag's users (TagAccess): activation, status (Ready), field names, and GET and SET of fields, with
// result 1 for an unknown tag or field. Its handler runs on its own thread; the test reads and changes
// the fields.
class FakeTagHandler
{
public:
    // The type code and raw bytes as a SET or Put left them; a GET hands out the same pair.
    struct Field
    {
        int32_t type;
        std::vector<uint8_t> bytes;
    };
    using Fields = std::map<std::string, Field>;

    explicit FakeTagHandler(const std::vector<std::string>& tags)
    {
        // Indexing alone creates the entry, so the tag is known from the start but has no fields.
        for (const std::string& tag : tags)
            this->tags[tag];
        // The callback is in place before the process is made under its name, so no signal can
        // meet an empty handler.
        process.onSignal = [this](SigBase* signal) { answer(signal); };
        running = std::make_unique<ScopedProcess>(process, "TagHandler");
    }

    int32_t Pid() const { return running->pid; }
    // Asking for an unknown tag adds it without fields, and from then on its activation answers 0.
    Fields FieldsOf(const std::string& tag)
    {
        std::lock_guard<std::mutex> guard(mutex);
        return tags[tag];
    }
    void Put(const std::string& tag, const std::string& field, int32_t type, const std::vector<uint8_t>& bytes)
    {
        std::lock_guard<std::mutex> guard(mutex);
        tags[tag][field] = {type, bytes};
    }
    // Takes the tag away: every request for it fails from now on.
    void Remove(const std::string& tag)
    {
        std::lock_guard<std::mutex> guard(mutex);
        tags.erase(tag);
    }
    // The pids in the order of their registrations; a pid that registers twice is listed twice.
    std::vector<int32_t> Clients()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return clients;
    }
    // The requests answered, in order: "ACT", "STAT", "FIELDS", "GET" or "SET" and the tag's name.
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> guard(mutex);
        return requests;
    }

private:
    // Each signal ends here in one of two ways: requests go back to their sender, while client
    // registrations and unknown signals are freed. A request is recorded before its reply leaves,
    // so a test that has the reply also finds the entry in Requests().
    void answer(SigBase* signal)
    {
        std::lock_guard<std::mutex> guard(mutex);
        if (auto* activation = signalCast<TagActivationCmdSig>(signal))
        {
            requests.push_back("ACT " + activation->getTagName());
            activation->setResult(tags.contains(activation->getTagName()) ? 0 : 1);
        }
        else if (auto* status = signalCast<TagStatusCmdSig>(signal))
        {
            requests.push_back("STAT " + status->getTagName());
            status->setStatus(tags.contains(status->getTagName()) ? 2 : 5);
        }
        else if (auto* fields = signalCast<TagFieldsCmdSig>(signal))
        {
            requests.push_back("FIELDS " + fields->getTagName());
            const auto tag = tags.find(fields->getTagName());
            std::string names;
            if (tag != tags.end())
                for (const auto& [name, field] : tag->second)
                    names += name + ",";
            fields->setFieldNames(names);
            fields->setResult(tag != tags.end() ? 0 : 1);
        }
        else if (auto* data = signalCast<TagDataCmdSig>(signal))
            answerData(*data);
        else if (auto* client = signalCast<TagClientRegistrationSig>(signal))
        {
            clients.push_back(client->getClientPid());
            signal->free();
            return;
        }
        else
        {
            signal->free();
            return;
        }
        signal->ReturnToSender();
    }
    // Runs with the mutex already held by answer(); locking it again here would not work, as
    // std::mutex is not recursive.
    void answerData(TagDataCmdSig& data)
    {
        requests.push_back((data.getJob() == TagDataCmdSig::JOB_SET ? "SET " : "GET ") + data.getTagName());
        const auto tag = tags.find(data.getTagName());
        // Failure is set first, so the early returns for an unknown tag or field need no result of
        // their own.
        data.setResult(1);
        if (tag == tags.end())
            return;
        if (data.getJob() == TagDataCmdSig::JOB_SET)
        {
            uint8_t* bytes = nullptr;
            int32_t size = 0;
            data.TakeData(bytes, size);
            // A SET replaces both type and bytes, and creates the field when the tag does not have
            // it yet.
            tag->second[data.getFieldName()] = {data.getTypeCode(), std::vector<uint8_t>(bytes, bytes + size)};
            // The bytes have been copied into the vector, and the buffer taken from the signal is
            // this method's to release.
            std::free(bytes);
            data.setResult(0);
        }
        else if (data.getJob() == TagDataCmdSig::JOB_GET)
        {
            const auto field = tag->second.find(data.getFieldName());
            if (field == tag->second.end())
                return;
            // The extra byte keeps the request above zero for an empty field, where malloc may
            // return null. It is not reported: a field of 3 bytes allocates 4 and passes on size
            // 3.
            auto* copy = static_cast<uint8_t*>(std::malloc(field->second.bytes.size() + 1));
            std::memcpy(copy, field->second.bytes.data(), field->second.bytes.size());
            data.SetData(copy, static_cast<int32_t>(field->second.bytes.size()));
            data.setTypeCode(field->second.type);
            data.setResult(0);
        }
    }

    RecordingProcess process;
    std::unique_ptr<ScopedProcess> running;
    // Guards tags, clients and requests, which the process's thread and the test's thread both
    // use.
    std::mutex mutex;
    std::map<std::string, Fields> tags;
    std::vector<int32_t> clients;
    std::vector<std::string> requests;
};
