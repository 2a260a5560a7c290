#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "CmdTableEntry.h"

class ParElem;
class TotabSignal;

// Every registered command syntax of one Parser, looked up by mnemonic regardless of case. Index 0
// holds an empty sentinel entry, which also stands for "not found"; every other index outside the
// table reads as the sentinel. Several entries may share a mnemonic as long as no two of them accept
// argument combinations an instruction cannot tell apart.
//
// Owned by one Parser and used by its thread.
class CmdTable
{
public:
    CmdTable();
    ~CmdTable();

    // Takes the entry unless it is none or conflicts with an entry of the same mnemonic; on refusal the
    // caller keeps it.
    bool add(std::unique_ptr<CmdTableEntry>& entry);
    // The index of the first entry with the mnemonic (same length, equal ignoring case); 0 when none.
    int32_t lookup(const std::string& mnemonic) const;
    int32_t count() const { return static_cast<int32_t>(entries.size()) - 1; }
    // Stable sort by the upper-case mnemonic; the sentinel stays first. Answers count.
    int32_t sort();

    const std::string& getMnemonic(int32_t index) const { return at(index).mnemonic; }
    const std::string& getSyntaxText(int32_t index) const { return at(index).syntaxText; }
    int32_t getToken(int32_t index) const { return at(index).token; }
    int32_t getOwnerPid(int32_t index) const { return at(index).ownerPid; }
    CmdTableEntry::DirectHandler getDirectHandler(int32_t index) const { return at(index).directHandler; }
    // False and an empty text when n is not below the entry's number of combinations.
    bool getCombination(int32_t index, int32_t n, std::string& out) const;
    // The command is free or held by holder.
    bool mayExecute(int32_t index, int32_t holder) const;
    // Every entry of the mnemonic (ignoring case) with the token is free or held by holder: the check of
    // a parsed command that no longer knows its index.
    bool mayExecuteCommand(const std::string& mnemonic, int32_t token, int32_t holder) const;
    // A new argument chain without values; none for a command without parameters.
    std::unique_ptr<ParElem> templateCopy(int32_t index) const;
    // A new parsed command with the entry's token and mnemonic, addressed to its owner; none for an
    // index outside the table.
    TotabSignal* createTotab(int32_t index) const;
    // The entry itself (the sentinel for an index outside the table).
    CmdTableEntry& entryAt(int32_t index) { return at(index); }

    // Deletes every entry of the owner, keeping the order of the rest.
    void removeOwner(int32_t pid);
    // One line per entry: the syntax padded to 34 characters and the owner's process name, sorted.
    std::string listing() const;

private:
    CmdTableEntry& at(int32_t index) const;

    std::vector<std::unique_ptr<CmdTableEntry>> entries;
    // The entries (not the sentinel) by upper-case mnemonic, so that an added entry meets only those
    // that share its mnemonic.
    std::unordered_multimap<std::string, const CmdTableEntry*> byMnemonic;
};
