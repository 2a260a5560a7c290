#pragma once

#include "CMR.h"
#include "LeastSquaresModel.h"
#include "NomToRobot.h"
#include "RCP.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class LeastSquaresFit;

// One transform fit of a calibration scope: the planar rigid transform between the robot model and the
// nominal bed, fitted to the measured marks (CS ok) with the bounded least-squares fitter, optionally
// with the theta correction of the robot's coordinate parameters. The fitted transform is kept as a
// NomToRobot. The object is the fitter's model; it is neither copied nor moved. Used by one thread.
class RTC : public LeastSquaresModel
{
public:
    static constexpr int32_t PARAMETER_COUNT = 4;

    RTC();
    ~RTC() override;
    RTC(const RTC&) = delete;
    RTC& operator=(const RTC&) = delete;

    // Clears the points (keeping room for capacity), the residuals, StopCond, the result and the
    // transform.
    void reset(size_t capacity);
    void setPoints(const std::vector<CMR>& points) { this->points = points; }
    void setUseParameters(bool use) { UseParameters = use; }
    void setAdjustPhi(bool adjust) { Adjust_Phi = adjust; }
    void setAdjustRCP(bool adjust, const RCP& rcp);

    // Fits the points; answers and keeps the update result (1, 5, 6 or 7).
    int32_t fit();
    // Takes the transform as the result, as if fitted (result 3).
    void setTransform(const NomToRobot& transform);
    bool isCalibrated() const { return UpdRes == CUR_UPDATE_OK || UpdRes == CUR_TRANSFORM_SET; }

    // " RTC(CalibPointCount=.., CalibPointCount_Valid=.., UseParameters=.., Adjust_Phi=.., Adjust_RCP=..",
    // " Adjusted_Phi=.., StopCond=<hex>, CalibTrnsl.Upd.Res.=<result>", " DHRobotTransform=<transform>",
    // " RCP=<parameters>)", on four lines.
    std::string toString() const;

    double evaluateChi2(const ColumnVector& parameters, const std::vector<int32_t>& freeIndices, Matrix& alpha,
                        ColumnVector& beta) override;

    std::vector<CMR> points;
    int32_t CalibPointCount = 0;
    int32_t CalibPointCount_Valid = 0;
    bool UseParameters = false;
    bool Adjust_Phi = true;
    bool Adjust_RCP = false;
    bool Adjusted_Phi = false;
    // Per valid point, row by row: the 2 x 2 matrix that weighs its residual.
    std::vector<std::array<double, 4>> weightMatrices;
    std::unique_ptr<LeastSquaresFit> fitter;
    // Bit i frees parameter i: rotation, the two offsets, the theta correction.
    uint32_t freeMask = 0xF;
    std::array<double, PARAMETER_COUNT> startValues{};
    std::array<double, PARAMETER_COUNT> lowerBounds{};
    std::array<double, PARAMETER_COUNT> upperBounds{};
    std::array<double, PARAMETER_COUNT> baseSteps{};
    // Per point, the length of its weighted residual after a successful fit; 0 for the others.
    std::vector<double> residuals;
    int32_t StopCond = 0;
    int32_t UpdRes = 0;
    NomToRobot DHRobotTransform;
    RCP rcp;

private:
    // The weight matrix of a point: its own weights when UseParameters is set, else the defaults.
    std::array<double, 4> weightMatrixOf(const CMR& point) const;

    // The indices of the valid points, in the order of the weight matrices.
    std::vector<size_t> validPoints;
    std::vector<double> squaredResiduals;
};
