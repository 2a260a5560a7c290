#pragma once

#include "CntDesc.h"

class NVRAMHandler;

// A counter kept on a tag, in a field of three signed 32-bit numbers (total, value, limit), written
// again every interval counts. What came since the last write is kept in the core's non-volatile memory:
// T, the total at the last write (block name + "T"), and C, the counts added since (name + "C"). When
// the tag comes back with total T, C is added to it; a tag written elsewhere is taken as it is. The
// requests to the tag handler wait for its answers.
class TagCntDesc : public CntDesc
{
public:
    TagCntDesc(const std::string& name, int32_t kind, int32_t history, int32_t eventNumber, int32_t cookie,
               int32_t ownerPid, const std::string& tagName, const std::string& tagField, int32_t interval);

    void subscribe() override;
    void prepare(uint32_t& waited) override;
    void init() override;
    void add(int32_t n) override;
    void setTotal(int32_t n) override;
    void setValue(int32_t n) override;
    void setLimit(int32_t n) override;
    // Reloads from the tag when it is the counter's.
    void onTagEvent(const std::string& tag);

    const std::string& getTagName() const { return tagName; }

private:
    void checkFields();
    void readTag();
    bool writeTag();
    void writeKept();

    std::string tagName;
    std::string tagField;
    int32_t interval;
    int32_t tagHandler = -1;
    bool present = false;
    bool unusable = true;
    NVRAMHandler* handler = nullptr;
    int32_t totalHandle = -1;
    int32_t countHandle = -1;
    int32_t lastTotal = 0;
    int32_t counted = 0;
};
