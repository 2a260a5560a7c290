#include "TagCntDesc.h"

#include "DiagBytes.h"
#include "DiagTagRequests.h"
#include "NVRAMHandler.h"
#include "OSUtilProcessInfo.h"
#include "TagClientRegistrationSig.h"
#include "TagDataCmdSig.h"
#include "TagFieldsCmdSig.h"

#include <cstdlib>
#include <cstring>

namespace
{
constexpr int32_t TYPE_INT32 = 5;
constexpr int32_t RECORD_SIZE = 12;
}  // namespace

TagCntDesc::TagCntDesc(const std::string& name, int32_t kind, int32_t history, int32_t eventNumber, int32_t cookie,
                       int32_t ownerPid, const std::string& tagName, const std::string& tagField, int32_t interval)
    : CntDesc(name, kind, history, eventNumber, cookie, ownerPid), tagName(tagName), tagField(tagField),
      interval(interval)
{
    if (!NVRAMHandler::exists())
        return;
    handler = NVRAMHandler::instanceForCore();
    totalHandle = handler->allocate(name + "T", 4, nullptr, NVRAMHandler::CLASS_IMMEDIATE);
    countHandle = handler->allocate(name + "C", 4, nullptr, NVRAMHandler::CLASS_PERIODIC);
}

void TagCntDesc::subscribe()
{
    // The tag handler is found here when the start has not looked for it yet.
    if (tagHandler == -1)
        tagHandler = DiagTagRequests::findTagHandler();
    (new TagClientRegistrationSig(tagName, OSUtil::GetCurrentPid()))->Send(tagHandler);
}

void TagCntDesc::init()
{
    tagHandler = DiagTagRequests::findTagHandler();
    present = DiagTagRequests::activate(tagHandler, tagName);
    if (handler == nullptr)
        return;
    uint8_t bytes[4] = {};
    if (handler->read(totalHandle, bytes, 4))
        lastTotal = DiagBytes::getSigned(bytes);
    if (handler->read(countHandle, bytes, 4))
        counted = DiagBytes::getSigned(bytes);
}

void TagCntDesc::prepare(uint32_t& waited)
{
    if (present)
        DiagTagRequests::waitForTag(tagHandler, tagName, waited);
    onTagEvent(tagName);
    announceLimit(value);
    report();
}

void TagCntDesc::onTagEvent(const std::string& tag)
{
    if (tag != tagName)
        return;
    checkFields();
    readTag();
    limitCheck();
}

void TagCntDesc::checkFields()
{
    unusable = true;
    TagFieldsCmdSig* answer = DiagTagRequests::ask(tagHandler, new TagFieldsCmdSig(tagName));
    if (answer->getResult() == 0 && !answer->getFieldNames().empty())
        unusable = false;
    answer->free();
}

void TagCntDesc::readTag()
{
    value = total = limit = 0;
    auto* request = new TagDataCmdSig(tagName);
    request->setFieldName(tagField);
    request->setJob(TagDataCmdSig::JOB_GET);
    TagDataCmdSig* answer = DiagTagRequests::ask(tagHandler, request);
    uint8_t* data = nullptr;
    int32_t size = 0;
    const bool read = answer->getResult() == 0 && answer->getTypeCode() == TYPE_INT32;
    answer->TakeData(data, size);
    answer->free();
    if (read && data != nullptr && size == RECORD_SIZE)
    {
        total = DiagBytes::getSigned(data);
        value = DiagBytes::getSigned(data + 4);
        limit = DiagBytes::getSigned(data + 8);
        if (total == lastTotal)
        {
            value = wrappedSum(value, counted);
            total = wrappedSum(total, counted);
        }
        else
        {
            lastTotal = total;
            counted = 0;
            writeKept();
        }
    }
    std::free(data);
}

bool TagCntDesc::writeTag()
{
    if (unusable)
        return false;
    auto* record = static_cast<uint8_t*>(std::malloc(RECORD_SIZE));
    DiagBytes::putSigned(total, record);
    DiagBytes::putSigned(value, record + 4);
    DiagBytes::putSigned(limit, record + 8);
    auto* request = new TagDataCmdSig(tagName);
    request->setFieldName(tagField);
    request->setJob(TagDataCmdSig::JOB_SET);
    request->setTypeCode(TYPE_INT32);
    request->SetData(record, RECORD_SIZE);
    TagDataCmdSig* answer = DiagTagRequests::ask(tagHandler, request);
    const bool written = answer->getResult() == 0;
    answer->free();
    if (written)
    {
        lastTotal = total;
        counted = 0;
        writeKept();
    }
    return written;
}

void TagCntDesc::writeKept()
{
    if (handler == nullptr)
        return;
    uint8_t bytes[4];
    DiagBytes::putSigned(lastTotal, bytes);
    (void)handler->write(totalHandle, bytes, 4);  // a refused block keeps its old bytes
    DiagBytes::putSigned(counted, bytes);
    (void)handler->write(countHandle, bytes, 4);
}

void TagCntDesc::add(int32_t n)
{
    CntDesc::add(n);
    // The counts are kept as they come: after a failed tag read the total is 0, and its difference to T
    // would turn negative.
    counted = wrappedSum(counted, n);
    if (handler != nullptr)
    {
        uint8_t bytes[4];
        DiagBytes::putSigned(counted, bytes);
        (void)handler->write(countHandle, bytes, 4);
    }
    if (counted >= interval)
        (void)writeTag();  // a failed write is tried again with the next addition
}

void TagCntDesc::setTotal(int32_t n)
{
    CntDesc::setTotal(n);
    (void)writeTag();
}

void TagCntDesc::setValue(int32_t n)
{
    CntDesc::setValue(n);
    (void)writeTag();
}

void TagCntDesc::setLimit(int32_t n)
{
    CntDesc::setLimit(n);
    (void)writeTag();
}
