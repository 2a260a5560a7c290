#include "CmdTable.h"

#include "OSUtilProcessInfo.h"
#include "ParElem.h"
#include "TextHelper.h"
#include "TotabSignal.h"
#include "Trace.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
TraceScope tableScope("ParserCommandTable");
// Registered for switching in the trace shell; no line is written under it.
TraceScope entryScope("ParserCommandTableEntry");

bool equalIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && ToUpper(a) == ToUpper(b);
}
}  // namespace

CmdTable::CmdTable()
{
    auto sentinel = std::make_unique<CmdTableEntry>();
    sentinel->combinations.emplace_back();
    entries.push_back(std::move(sentinel));
}

CmdTable::~CmdTable() = default;

CmdTableEntry& CmdTable::at(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(entries.size()))
        index = 0;
    return *entries[static_cast<size_t>(index)];
}

bool CmdTable::add(std::unique_ptr<CmdTableEntry>& entry)
{
    if (entry == nullptr)
    {
        TRACE_STREAM(tableScope, 1, "CmdTable: ERROR: SYNTAX CONFLICT. Empty element.");
        return false;
    }
    std::string upper = ToUpper(entry->mnemonic);
    const auto [first, last] = byMnemonic.equal_range(upper);
    for (auto same = first; same != last; ++same)
    {
        if (same->second->sharesKindWith(*entry))
        {
            TRACE_PRINTF(tableScope, 1, "CmdTable: ERROR: SYNTAX CONFLICT. SYNTAX ALREADY EXISTS. (pid=%d/token=%d)",
                         entry->ownerPid, entry->token);
            return false;
        }
    }
    byMnemonic.emplace(std::move(upper), entry.get());
    entries.push_back(std::move(entry));
    return true;
}

int32_t CmdTable::lookup(const std::string& mnemonic) const
{
    const std::string upper = ToUpper(mnemonic);
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const std::string& candidate = entries[i]->mnemonic;
        if (candidate.size() == upper.size() && ToUpper(candidate) == upper)
            return static_cast<int32_t>(i);
    }
    return 0;
}

int32_t CmdTable::sort()
{
    // Each mnemonic is put in upper case once, not at every comparison.
    std::vector<std::pair<std::string, std::unique_ptr<CmdTableEntry>>> keyed;
    keyed.reserve(entries.size() - 1);
    for (auto each = entries.begin() + 1; each != entries.end(); ++each)
        keyed.emplace_back(ToUpper((*each)->mnemonic), std::move(*each));
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (size_t i = 0; i < keyed.size(); ++i)
        entries[i + 1] = std::move(keyed[i].second);
    return count();
}

bool CmdTable::getCombination(int32_t index, int32_t n, std::string& out) const
{
    const CmdTableEntry& entry = at(index);
    if (n < 0 || n >= static_cast<int32_t>(entry.combinations.size()))
    {
        out.clear();
        return false;
    }
    out = entry.combinations[static_cast<size_t>(n)];
    return true;
}

bool CmdTable::mayExecute(int32_t index, int32_t holder) const
{
    const int32_t occupant = at(index).occupant;
    return occupant == 0 || occupant == holder;
}

bool CmdTable::mayExecuteCommand(const std::string& mnemonic, int32_t token, int32_t holder) const
{
    for (size_t i = 1; i < entries.size(); ++i)
    {
        const CmdTableEntry& entry = *entries[i];
        if (entry.token == token && equalIgnoringCase(entry.mnemonic, mnemonic) && entry.occupant != 0 &&
            entry.occupant != holder)
            return false;
    }
    return true;
}

std::unique_ptr<ParElem> CmdTable::templateCopy(int32_t index) const
{
    const CmdTableEntry& entry = at(index);
    return entry.argTemplate != nullptr ? entry.argTemplate->emptyCopy() : nullptr;
}

TotabSignal* CmdTable::createTotab(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(entries.size()))
        return nullptr;
    const CmdTableEntry& entry = *entries[static_cast<size_t>(index)];
    auto* signal = new TotabSignal(entry.token);
    signal->setMnemonic(entry.mnemonic.c_str());
    signal->setAddressee(entry.ownerPid);
    return signal;
}

void CmdTable::removeOwner(int32_t pid)
{
    for (auto each = byMnemonic.begin(); each != byMnemonic.end();)
        each = each->second->ownerPid == pid ? byMnemonic.erase(each) : std::next(each);
    // The sentinel's owner is 0, never a process.
    entries.erase(std::remove_if(entries.begin() + 1, entries.end(),
                                 [pid](const std::unique_ptr<CmdTableEntry>& entry) { return entry->ownerPid == pid; }),
                  entries.end());
}

std::string CmdTable::listing() const
{
    std::vector<std::string> lines;
    for (size_t i = 1; i < entries.size(); ++i)
    {
        std::string line = entries[i]->syntaxText + " ";
        if (line.size() < 34)
            line.resize(34, ' ');
        line += OSUtil::GetProcessName(entries[i]->ownerPid);
        lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}
