#pragma once

#include "ODF_Action.h"

#include <cstdint>
#include <string>
#include <vector>

class ListSignal;

// A listing of the object database run as an action of the device: the kind, the listing's argument
// text and command unit, the answer lines, and the list request they are appended to when the action
// finishes. Like every signal it is used by the thread that holds it.
class ODF_Signal_List : public ODF_Action
{
    TYPED_OBJECT(ODF_Signal_List)

public:
    static constexpr int32_t OBJECTS = 0;
    static constexpr int32_t HIDDEN_OBJECTS = 1;
    static constexpr int32_t OBJECT_DATA = 2;
    static constexpr int32_t HIDDEN_OBJECT_DATA = 3;
    static constexpr int32_t TYPES = 4;
    static constexpr int32_t VOLUMES = 5;
    static constexpr int32_t ALL_VOLUMES = 6;
    static constexpr int32_t REPORT = 10;

    ODF_Signal_List(int32_t listKind, const std::string& arguments);
    // A list request still held is returned to its requester with the lines it has.
    ~ODF_Signal_List() override;

    int32_t getListKind() const { return listKind; }
    const std::string& getArguments() const { return arguments; }
    int32_t getCommandUnit() const { return commandUnit; }
    void setCommandUnit(int32_t value) { commandUnit = value; }
    std::vector<std::string>& lines() { return answerLines; }
    ListSignal* getRequest() const { return request; }
    void setRequest(ListSignal* value) { request = value; }
    ListSignal* takeRequest();

private:
    int32_t listKind;
    std::string arguments;
    int32_t commandUnit = 0;
    std::vector<std::string> answerLines;
    ListSignal* request = nullptr;
};
