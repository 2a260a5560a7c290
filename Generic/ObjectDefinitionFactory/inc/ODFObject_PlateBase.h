#pragma once

#include "ODFObject_TypeBase.h"
#include "ODF_PlateGrid.h"
#include "ODF_TypeDescriptor.h"
#include "ODF_Vector2D.h"

#include <cstdint>
#include <map>
#include <vector>

class ODFObject_PlateBase_DVDHSetValues;

// A plate: its outer size (millimetres) and its grids of positions by grid index, each with its own
// origin, spacing, well geometry and index-address numbering. Read from and written to the "plate"
// member of a definition; a grid is validated against the plate and the grids already held when it is
// added. Positions are named by grid, row and column or by an index address; the queries below check
// and convert them and place them on the plate. An object is used by one thread at a time.
class ODFObject_PlateBase : public ODFObject_TypeBase
{
    TYPED_OBJECT(ODFObject_PlateBase)

public:
    // A refused grid.
    static constexpr int32_t ERROR_GRID = 30519;
    // A test command given too few values.
    static constexpr int32_t TEST_TOO_FEW_VALUES = 30572;

    static const ODF_TypeDescriptor typeDescriptor;

    ODFObject_PlateBase(const std::string& nameKey, const std::string& userCookie, uint32_t objectNumber);

    ODFObject_TypeBase* Clone() const override;
    const ODF_TypeDescriptor& GetTypeDescriptor() const override;
    void PopulateFromJson(const ODF_JsonNode& root) override;
    void ContributeToVariant(CAVariant& object) const override;
    // Commands 1000 to 1111 of the addressing queries, each traced with its result.
    int32_t TestInterface(int32_t command, std::vector<int32_t>& values) override;

    // Adds the grid when it overlaps no grid held, its index is new and it fits into the plate: 0;
    // otherwise 30519, with every reason reported on the node when one is given.
    int32_t AddGrid(const ODF_PlateGrid& grid, const ODF_JsonNode* node);
    // Each grid with a record of the same index takes its depth, volume, diameter, shape, well factor and
    // height; then the total height is worked out anew.
    void ApplyDVDHSetValues(const ODFObject_PlateBase_DVDHSetValues& dvdh);

    double GetLength() const { return mLength; }
    double GetWidth() const { return mWidth; }
    double GetHeight() const { return mHeight; }
    int32_t GetRcRangeOverlap() const { return mRcRangeOverlap; }
    // The height, raised to the highest grid.
    double GetTotalHeight() const { return mTotalHeight; }
    // One past the highest index address of the grids: the first of a grid that gives none.
    int32_t GetNextIndexAddress() const { return mNextIndexAddress; }
    const ODF_PlateGrid* GetGrid(int32_t gridIdx) const;
    std::vector<int32_t> GetGridIndexes() const;
    // A grid's member; the output stays as it is when there is no such grid.
    void GetGridType(int32_t gridIdx, int32_t& out) const;
    void GetDepth(int32_t gridIdx, double& out) const;
    void GetVolume(int32_t gridIdx, double& out) const;
    void GetDiameter(int32_t gridIdx, ODF_Vector2D& out) const;
    void GetGridHeight(int32_t gridIdx, double& out) const;

    bool IsThisAValidPosition(int32_t gridIdx, int32_t row, int32_t column) const;
    bool IsThisAValidIdxAddress(int32_t indexAddress) const;
    // The first grid (by index) that holds the position; false while row/column ranges may overlap.
    bool FindGrid(int32_t row, int32_t column, int32_t& gridIdx) const;
    bool ConvertGRCToIdxAddress(int32_t gridIdx, int32_t row, int32_t column, int32_t& indexAddress) const;
    // The first grid (by index) that holds the index address.
    bool ConvertIdxAddressToGRC(int32_t indexAddress, int32_t& gridIdx, int32_t& row, int32_t& column) const;
    // (|x|, |y|) of (length, width) turned by the rotation code.
    ODF_Vector2D GetTotalExtensionRotated(int32_t rotation) const;
    double GetTotalExtensionRotatedX(int32_t rotation) const { return GetTotalExtensionRotated(rotation).x; }
    double GetTotalExtensionRotatedY(int32_t rotation) const { return GetTotalExtensionRotated(rotation).y; }
    // The position of the point of the plate turned by the rotation code: from the plate's centre with
    // reference corner 0, else from that corner of the turned plate. False, position unchanged, for a
    // position that the grid does not hold.
    bool CalcXYPosRelToRefPoint(int32_t gridIdx, int32_t row, int32_t column, int32_t rotation, int32_t refCorner,
                                ODF_Vector2D& position) const;

private:
    // Reports the reason of a refused grid after its index.
    void ReportGrid(const ODF_JsonNode* node, const ODF_PlateGrid& grid, const std::string& reason) const;

    double mLength = 0.0;
    double mWidth = 0.0;
    double mHeight = 0.0;
    int32_t mRcRangeOverlap = 0;
    double mTotalHeight = 0.0;
    int32_t mNextIndexAddress = 1;
    std::map<int32_t, ODF_PlateGrid> mGrids;
};
