#pragma once

#include <string>

// A point or a direction in space, in the caller's unit (the robot's bed positions use millimetres).
// A plain value; any thread may use its own copies.
class Vector3
{
public:
    Vector3() = default;
    Vector3(double x, double y, double z) : X(x), Y(y), Z(z) {}

    Vector3 operator+(const Vector3& other) const { return {X + other.X, Y + other.Y, Z + other.Z}; }
    Vector3 operator-(const Vector3& other) const { return {X - other.X, Y - other.Y, Z - other.Z}; }
    Vector3 operator-() const { return {-X, -Y, -Z}; }
    // Component-wise product.
    Vector3 operator*(const Vector3& other) const { return {X * other.X, Y * other.Y, Z * other.Z}; }
    Vector3 operator*(double factor) const { return {X * factor, Y * factor, Z * factor}; }
    bool operator==(const Vector3& other) const = default;

    double dot(const Vector3& other) const { return X * other.X + Y * other.Y + Z * other.Z; }
    double length() const;

    // "(X=1, Y=2.5, Z=-3)": each component in the default stream form of a double.
    std::string ToString() const;

    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
};

inline Vector3 operator*(double factor, const Vector3& v)
{
    return {factor * v.X, factor * v.Y, factor * v.Z};
}
