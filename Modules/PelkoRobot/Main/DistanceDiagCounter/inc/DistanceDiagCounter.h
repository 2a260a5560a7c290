#pragma once

#include <cstdint>
#include <string>
#include <utility>

class DiagCounter;

// Turns travelled distances in millimetres into whole centimetres on a diagnostic counter, keeping the
// fractions between moves so that nothing is lost over the axis's life. Used by the process that owns
// the axis.
class DistanceDiagCounter
{
public:
    DistanceDiagCounter(const std::string& name, int32_t kind);
    virtual ~DistanceDiagCounter();
    DistanceDiagCounter(const DistanceDiagCounter&) = delete;
    DistanceDiagCounter& operator=(const DistanceDiagCounter&) = delete;

    // Adds a travelled distance; a negative one lowers the remainder, never the counter.
    void update(float mm);

    const DiagCounter& diagCounter() const { return *counter; }
    float remainder() const { return remainderMm; }

private:
    DiagCounter* counter;
    float remainderMm = 0.0F;
    std::string name;
};

// Grows the ranges [minA, maxA] and [minB, maxB] by the point (first, second): each bound is replaced
// only when the point lies strictly beyond it.
void extendRange(double& minA, double& maxA, double& minB, double& maxB, const std::pair<double, double>& point);
