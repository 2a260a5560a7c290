#pragma once

#include <string>

#include "NvramCntDesc.h"

// A counter whose totals are kept in the block's file "Diag/Cnt" (the bases) and, for what came since
// the file was last written, in its "NV" block; its visible value and total are base plus block.
class FlashCntDesc : public NvramCntDesc
{
public:
    using NvramCntDesc::NvramCntDesc;

    void init() override;
    void get(int32_t& value, int32_t& total, int32_t& limit) override;
    void setTotal(int32_t n) override;
    void setValue(int32_t n) override;
    // The bases read back from "Diag/Cnt" at start; the block keeps what came since.
    void loadBases(int32_t totalBase, int32_t valueBase);

    // Takes the lock: folds the block into the bases and gives the file line "name,total,value\n" of them.
    // Called by the flash process on its own thread.
    std::string flush();

    // The file line of a counter's bases, and the bases of a line without its line end: false unless it
    // holds a name, a comma and two whole decimal numbers, each with an optional sign, separated by a
    // comma (further comma-separated fields are left).
    static std::string fileLine(const std::string& name, int32_t totalBase, int32_t valueBase);
    static bool readLine(const std::string& line, std::string& name, int32_t& totalBase, int32_t& valueBase);

private:
    // Sets the value (ofValue) or the total to n, the block folded into the bases.
    void preset(int32_t n, bool ofValue);

    int32_t valueBase = 0;
    int32_t totalBase = 0;
};
