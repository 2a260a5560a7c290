#pragma once

class Vector3;

// A point in homogeneous coordinates. Its arithmetic works on the first three values and answers a point
// with W 1; scaled scales all four. A plain value; any thread may use its own copies.
class Vector4
{
public:
    Vector4() = default;
    // The point (x, y, z) with W 1.
    Vector4(double x, double y, double z) : X(x), Y(y), Z(z) {}
    Vector4(double x, double y, double z, double w) : X(x), Y(y), Z(z), W(w) {}

    // (X / W, Y / W, Z / W).
    Vector3 ToPoint() const;

    Vector4 operator+(const Vector4& other) const { return {X + other.X, Y + other.Y, Z + other.Z}; }
    Vector4 operator-(const Vector4& other) const { return {X - other.X, Y - other.Y, Z - other.Z}; }
    Vector4 operator-() const { return {-X, -Y, -Z}; }
    // Component-wise product.
    Vector4 operator*(const Vector4& other) const { return {X * other.X, Y * other.Y, Z * other.Z}; }
    Vector4 operator*(double factor) const { return {X * factor, Y * factor, Z * factor}; }

    double dot(const Vector4& other) const { return X * other.X + Y * other.Y + Z * other.Z; }
    double length() const;
    // All four values times factor.
    Vector4 scaled(double factor) const { return {X * factor, Y * factor, Z * factor, W * factor}; }

    double X = 0.0;
    double Y = 0.0;
    double Z = 0.0;
    double W = 1.0;
};

inline Vector4 operator*(double factor, const Vector4& v)
{
    return {factor * v.X, factor * v.Y, factor * v.Z};
}
