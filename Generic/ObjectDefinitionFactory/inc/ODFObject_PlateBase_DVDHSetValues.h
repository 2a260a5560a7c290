#pragma once

#include "ODFObject_TypeBase.h"
#include "ODF_TypeDescriptor.h"
#include "ODF_Vector2D.h"

#include <cstdint>
#include <map>
#include <vector>

// A set of per-grid well values (depth, volume, diameter, shape, well factor, height) that replace
// those of the grids of the same index of a plate (ODFObject_PlateBase::ApplyDVDHSetValues). Read from
// and written to the "platedvdh" member of a definition. An object is used by one thread at a time.
class ODFObject_PlateBase_DVDHSetValues : public ODFObject_TypeBase
{
    TYPED_OBJECT(ODFObject_PlateBase_DVDHSetValues)

public:
    // The values of one grid, named by their JSON keys.
    struct Record
    {
        int32_t grid_idx = 1;
        double depth = 0.0;
        double volume = 0.0;
        ODF_Vector2D diameter;
        bool isrectangular = false;
        double wellbsf = 1.0;
        double grid_height = 0.0;
    };

    // A grid index given twice.
    static constexpr int32_t ERROR_GRID = 30519;

    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_PlateBase_DVDHSetValues(const std::string& nameKey, const std::string& userCookie,
                                      uint32_t objectNumber);

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
    void PopulateFromJson(const ODF_JsonNode& root) override;
    void ContributeToVariant(CAVariant& object) const override;

    // Keeps a record of a new grid index: 0; a taken index answers 30519, reported on the node when one
    // is given.
    int32_t AddGrid(const Record& record, const ODF_JsonNode* node);
    const Record* GetGrid(int32_t gridIdx) const;
    std::vector<int32_t> GetGridIndexes() const;
    // A record's value; the output stays as it is when there is no such record.
    void GetDepth(int32_t gridIdx, double& out) const;
    void GetVolume(int32_t gridIdx, double& out) const;
    void GetDiameter(int32_t gridIdx, ODF_Vector2D& out) const;
    void GetGridHeight(int32_t gridIdx, double& out) const;
    double GetLargestGridHeight() const { return mLargestGridHeight; }

private:
    double mLargestGridHeight = 0.0;
    std::map<int32_t, Record> mRecords;
};
