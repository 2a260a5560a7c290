#pragma once

#include <cstdint>
#include <set>
#include <string>

// The partner modules a valve-side client wants to be connected with, as an operator enters them: the
// word "AUTO" (every module that offers the service) or module names separated by ";". The text is
// checked strictly; the last accepted list is kept.
//
// A plain object used by its owner's thread only.
class RemotePartnerList
{
public:
    RemotePartnerList(uint8_t maxModules, bool autoAllowed);
    virtual ~RemotePartnerList() = default;

    // Checks text and, when it is accepted, keeps it; a refused text changes nothing.
    bool StringToSet(const std::string& text);
    // The same checks, keeping nothing.
    bool check(const std::string& text) const;
    bool isAuto() const { return mAuto; }
    void getSet(std::set<std::string>& out) const { out = mPartners; }

private:
    bool parse(const std::string& text, std::set<std::string>& names, bool& autoMode) const;
    // Whether token number k of the list is a module name; traces why not.
    static bool checkName(const std::string& token, unsigned k);

    uint8_t mMaxModules;
    bool mAutoAllowed;
    bool mAuto = false;
    std::set<std::string> mPartners;
};
