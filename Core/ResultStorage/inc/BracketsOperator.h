#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>

#include "BracketsInformation.h"

class ListSignal;
class ResultDataId;

// The brackets of the result ring buffer: a fixed number of them mark where runs and analyses begin,
// per source, so that a controller finds the start of a run by its ids. The oldest bracket is recycled
// when all are in use, and brackets are released when their segment is reused. Owned by the segment
// operator and used only on the thread of the result data process.
class BracketsOperator
{
public:
    // Panics below 9 brackets.
    explicit BracketsOperator(int32_t numberOfBrackets);
    virtual ~BracketsOperator();
    BracketsOperator(const BracketsOperator&) = delete;
    BracketsOperator& operator=(const BracketsOperator&) = delete;

    // A name already entered for the id stays.
    void AddNewSource(const std::string& name, int32_t sourceId);
    void RemoveSource(int32_t sourceId);
    // A data collection of the source stored in the segment, whose first number is given: an id with a
    // batch or an analysis marks the start of a run or analysis of the source. False for any other id.
    bool SetBracketsInformation(int16_t segment, int32_t sourceId, uint32_t number, const ResultDataId& id);
    // An analysis or run started: its bracket is put in use, without a segment until its first data.
    void SetBracketsInformation(const ResultDataId& id);
    // The newest bracket in use with the same batch, analysis and run, or none.
    BracketsInformation* FindBracketsInformation(const ResultDataId& id);
    // A reset bracket from the free ones, else the oldest in use; the caller puts it in use.
    std::unique_ptr<BracketsInformation> GetFreeBracketsInformation();
    // The oldest bracket in use that holds the source and matches the id, where a 0 in the id's batch,
    // analysis or run matches any value; the id becomes the bracket's. None when there is no such bracket.
    BracketsInformation* FindBracketsForRead(int32_t sourceId, ResultDataId& id);
    // The source's first number under the bracket that FindBracketsForRead finds; false without one.
    bool FindStartConsec(int32_t sourceId, ResultDataId& id, uint32_t& number);
    // Releases the oldest brackets in use while they lie in the segment.
    void DiscardBracketsOfSegment(int16_t segment);
    // The brackets in use, newest first, for tests.
    void TestBracket(std::string& text) const;
    // The "DABUF:BRACKETS" and "DABUF:RUNS" lists: the keyword, then the brackets in use, newest first.
    void ListBrackets(ListSignal& list) const;
    void ListRuns(ListSignal& list) const;

private:
    void ListAll(ListSignal& list, BracketsInformation::ListForm form) const;

    std::list<std::unique_ptr<BracketsInformation>> freeBrackets;
    // The newest at the front.
    std::list<std::unique_ptr<BracketsInformation>> usedBrackets;
    std::map<int32_t, std::string> sourceNames;
};
