#pragma once

#include <string>

#include "SigBase.h"

// A module's question for the list a selector names; the manager answers it by returning it.
class GetListSelectorSignal : public SigBase
{
    TYPED_OBJECT(GetListSelectorSignal)

public:
    // The answer before the manager has given one.
    static constexpr const char* NO_ANSWER = "MORVANE";

    GetListSelectorSignal();
    explicit GetListSelectorSignal(const std::string& selector);
    ~GetListSelectorSignal() override;

    const std::string& getSelector() const { return selector; }
    const std::string& getListName() const { return listName; }
    void setListName(const std::string& name) { listName = name; }

private:
    std::string selector;
    std::string listName = NO_ANSWER;
};

// A module points a selector at a list.
class SetListSelectorSignal : public SigBase
{
    TYPED_OBJECT(SetListSelectorSignal)

public:
    SetListSelectorSignal();
    SetListSelectorSignal(const std::string& selector, const std::string& listName);
    ~SetListSelectorSignal() override;

    const std::string& getSelector() const { return selector; }
    const std::string& getListName() const { return listName; }

private:
    std::string selector;
    std::string listName;
};
