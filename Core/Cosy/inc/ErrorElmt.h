#pragma once

#include "ListElement.h"

// The element at index 0 of every list, run when an element answers index 0: it halts the list and
// reports the failed element.
class ErrorElmt : public ListElement
{
public:
    explicit ErrorElmt(const std::string& name);

    int32_t execute(CosyList& list) override;
    void dump(std::string& out) const override;
};
