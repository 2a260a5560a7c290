#pragma once

#include <cstdint>
#include <string>

#include "SigBase.h"

// Saves the parameter context of an analysis at the parameter handler of the sender's block: the source
// (the process or context that pushes), the analysis stamp (0 outside an analysis) and the parameters
// (names separated by blanks, commas or "*"; "*" alone for all). A marker other than 0 asks for the
// whole context of the source. The parameter handler returns the signal when it is done. Owned by one
// thread at a time.
class PushSignal : public SigBase
{
    TYPED_OBJECT(PushSignal)

public:
    PushSignal();
    PushSignal(const std::string& source, int32_t stamp, const std::string& list);
    ~PushSignal() override;

    const std::string& getSource() const { return source; }
    int32_t getStamp() const { return stamp; }
    const std::string& getList() const { return list; }
    int32_t getMarker() const { return marker; }
    // The command unit the request is made for (0: none), to which the changes it makes are reported.
    int32_t getCuId() const { return cuId; }
    void setCuId(int32_t value) { cuId = value; }

protected:
    PushSignal(const std::string& source, int32_t stamp, const std::string& list, int32_t marker);

private:
    std::string source;
    int32_t stamp = 0;
    std::string list;
    int32_t marker = 0;
    int32_t cuId = 0;
};
