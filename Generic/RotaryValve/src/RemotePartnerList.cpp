/*
 * Turns a semicolon-separated text into the set of partner names, or into AUTO mode where that is
 * allowed. StringToSet and check share parse, which normalises the text, limits the number of
 * names and has checkName test each one. A single bad name refuses the whole text.
 */
#include "RemotePartnerList.h"

#include "StringTokenizer.h"
#include "Trace.h"
#include "TraceScope.h"
#include "VersionInfo.h"

#include <algorithm>
#include <cctype>

namespace
{
TraceScope scope("RemotePartnerList");

// The short form is 6 characters of product number, a colon and 10 of serial number, 17 in all.
// The long form adds a hyphen and a digit.
constexpr size_t SHORT_NAME = 17;
constexpr size_t LONG_NAME = 19;
constexpr size_t PRODUCT_LENGTH = 6;
constexpr size_t SERIAL_LENGTH = 10;

// Removes spaces and raises letters to upper case, so " auto" is read as "AUTO". The cast to
// unsigned char is needed because toupper is undefined for negative values other than EOF.
std::string normalised(const std::string& text)
{
    std::string result;
    for (const char c : text)
    {
        if (c != ' ')
            result += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}
}  // namespace

RemotePartnerList::RemotePartnerList(uint8_t maxModules, bool autoAllowed)
    : mMaxModules(maxModules),
      mAutoAllowed(autoAllowed)
{
}

// Works on local copies and stores them only on success, so a refused text leaves the former list
// and mode unchanged.
bool RemotePartnerList::StringToSet(const std::string& text)
{
    std::set<std::string> names;
    bool autoMode = false;
    if (!parse(text, names, autoMode))
        return false;
    mAuto = autoMode;
    mPartners = std::move(names);
    return true;
}

bool RemotePartnerList::check(const std::string& text) const
{
    std::set<std::string> names;
    bool autoMode = false;
    return parse(text, names, autoMode);
}

// The size is tested first because the fixed positions read below rely on it. k counts from 1 and
// serves the trace only.
bool RemotePartnerList::checkName(const std::string& token, unsigned k)
{
    const std::string refused = "RemotePartnerList return value is false because module # " + std::to_string(k);
    if (token.size() != SHORT_NAME && token.size() != LONG_NAME)
    {
        TRACE_STREAM(scope, 1, refused << " has wrong size " << token.size());
        return false;
    }
    if (token.size() == LONG_NAME)
    {
        if (token[17] != '-')
        {
            TRACE_STREAM(scope, 1, refused << " has no - (" << token << ")");
            return false;
        }
        // The suffix runs from 1 to 9, so "-0" is refused.
        if (token[18] < '1' || token[18] > '9')
        {
            TRACE_STREAM(scope, 1, refused << " has no digit as last character (" << token << ")");
            return false;
        }
    }
    if (token[PRODUCT_LENGTH] != ':')
    {
        TRACE_STREAM(scope, 1, refused << " has no : (" << token << ")");
        return false;
    }
    const std::string product = token.substr(0, PRODUCT_LENGTH);
    if (!VersionInfo::IsValidProductNumber(product))
    {
        TRACE_STREAM(scope, 1, refused << " has invalid type (" << product << ")");
        return false;
    }
    const std::string serial = token.substr(PRODUCT_LENGTH + 1, SERIAL_LENGTH);
    if (!VersionInfo::IsValidSerialNumber(serial))
    {
        TRACE_STREAM(scope, 1, refused << " has invalid serial (" << serial << ")");
        return false;
    }
    return true;
}

bool RemotePartnerList::parse(const std::string& text, std::set<std::string>& names, bool& autoMode) const
{
    const std::string t = normalised(text);
    names.clear();
    autoMode = false;
    TRACE_STREAM(scope, 1, "RemotePartnerList called StringToSet(" << t << ") with size " << t.size());
    // Where AUTO isn't allowed, the word is treated as a module name and fails on its size of 4.
    if (mAutoAllowed && t == "AUTO")
    {
        autoMode = true;
        TRACE_STREAM(scope, 1, "RemotePartnerList return value is true, AUTO mode selected");
        return true;
    }
    const StringTokenizer tokens(t, ";");
    const unsigned n = tokens.Count();
    // Names are counted before the set merges duplicates, so the same name given four times
    // exceeds a limit of three.
    if (n > mMaxModules)
    {
        TRACE_STREAM(scope, 1, "RemotePartnerList return value is false because # of modules is " << n);
        return false;
    }
    for (unsigned k = 0; k < n; ++k)
    {
        std::string token;
        (void)tokens.GetString(k, token);  // k is below the count
        if (!checkName(token, k + 1))
        {
            // Names accepted so far are dropped too, so the caller never sees part of a list.
            names.clear();
            return false;
        }
        names.insert(token);
    }
    TRACE_STREAM(scope, 1, "RemotePartnerList return value is true, set is:");
    for (const std::string& name : names)
        TRACE_STREAM(scope, 1, "RemotePartnerList " << name);
    return true;
}
