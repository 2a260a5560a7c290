#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "ResultDataId.h"

class ListSignal;

// One bracket of the result ring buffer: the id of a run or analysis, the segment that holds its first
// data collection (-1 while it was only announced by a start), and for each result source the
// consecutive number at which its data of that run or analysis begins. Owned by the brackets operator
// and used only on the thread of the result data process.
class BracketsInformation
{
public:
    // The two line forms of the lists.
    enum class ListForm
    {
        BRACKETS,
        RUNS,
    };

    BracketsInformation();
    virtual ~BracketsInformation();

    // No start numbers, all id words 0, segment -1.
    void Reset();
    // Takes the id of a start; a time stamp of 0 becomes the current time. The segment is not touched.
    void SetExternalBracketsInfo(const ResultDataId& id);
    // Takes the segment of the first data collection and its id; a bracket holds one segment for life.
    void SetBracketsInfo(int16_t segment, const ResultDataId& id);
    // The segment of the first data collection of a bracket that a start announced.
    void SetSegment(int16_t value) { segment = value; }
    void AddStartConsecNumber(int32_t sourceId, uint32_t number);
    // The same batch, analysis and run.
    bool SameIds(const ResultDataId& other) const { return id.Equals(other); }
    // The source's first number; false when the source has none here.
    bool GetStartConsec(int32_t sourceId, uint32_t& number) const;
    void RemoveSource(int32_t sourceId);
    // One line per source in ascending source id, named from the names given.
    void ListBracketsInformation(ListSignal& list, const std::map<int32_t, std::string>& names, ListForm form) const;
    // The bracket's part of the test text: segment, analysis and run, then each source with its number.
    std::string TestText() const;

    int16_t GetSegment() const { return segment; }
    const ResultDataId& GetId() const { return id; }

private:
    // Copies the id's words, with the current time when its stamp is 0.
    void TakeId(const ResultDataId& given);

    int16_t segment = -1;
    ResultDataId id;
    std::map<int32_t, uint32_t> startNumbers;
};
