#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "CommandRegistrar.h"
#include "ParElem.h"

// One registered command syntax: its mnemonic, the argument combinations an instruction may use, the
// argument template from which every parsed command of it gets its arguments, the token, the owner
// process or direct handler, and the holder of its occupy class (0: free).
//
// Owned by the command table of one Parser and used by that Parser's thread only.
struct CmdTableEntry
{
    using DirectHandler = CommandRegistrar::Handler;

    std::string mnemonic;
    std::string syntaxText;
    std::vector<std::string> combinations;
    std::unique_ptr<ParElem> argTemplate;
    int32_t token = 0;
    int32_t ownerPid = 0;
    int32_t occupant = 0;
    DirectHandler directHandler = nullptr;

    // The kind string of a combination: "i" for every integer or fixed-point position, "s" for every
    // string or instruction position; output and left-out positions dropped. Two combinations with
    // the same kind string cannot be told apart in an instruction.
    static std::string kindString(const std::string& combination);
    // True when one of this entry's combinations has the kind string of one of the other's.
    bool sharesKindWith(const CmdTableEntry& other) const;
};
