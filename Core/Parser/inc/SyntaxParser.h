#pragma once

#include <memory>
#include <string>
#include <vector>

class RangeTable;
class RegistrationSignal;
class StringTokenizer;
struct CmdTableEntry;
struct SyntaxParam;
class ParElem;

// Turns a command syntax such as "VLV2:VINJ? <out:int><out:Fixed_0_Max_2>" into a command-table entry:
// the mnemonic, the argument combinations an instruction may use (checked for ambiguity) and the
// argument template. Its messages go to the error-report function given at construction.
//
// Used by the thread of the Parser that owns it.
class SyntaxParser
{
public:
    using ErrorReport = void (*)(const char* text);

    explicit SyntaxParser(ErrorReport report);

    // The entry of the registration's syntax with the registration's token, owner and handler; none
    // (the cause reported) when the syntax does not parse or is ambiguous, and none without report for a
    // syntax whose parameter list is empty brackets.
    std::unique_ptr<CmdTableEntry> parseSyntax(const RegistrationSignal& registration, RangeTable& ranges);

    // Every "<" made "<in:", "<out:" or "<inout:" (bare ones in-out) and every bracket set apart by a
    // blank; false (reported) when the brackets do not balance.
    bool normalizeSyntax(const std::string& syntax, std::string& out);
    // The items of one list up to its "]" or the end, as a sibling chain (none when empty).
    bool parseParamList(StringTokenizer& tokens, RangeTable& ranges, std::unique_ptr<SyntaxParam>& out);
    // The combination strings of the root's list, in the order an instruction is tried against them.
    static void buildCombinations(const SyntaxParam& root, std::vector<std::string>& out);
    // One element per parameter, depth first, none given.
    static std::unique_ptr<ParElem> buildTemplate(const SyntaxParam& root);
    static bool checkUnique(const CmdTableEntry& entry);

private:
    void report(const std::string& text) const;

    ErrorReport errorReport;
};
