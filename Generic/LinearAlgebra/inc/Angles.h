#pragma once

// Degrees to radians as x / 180 x pi, and back as x x 180 / pi, in that order of operations (the last
// bit of a result depends on it).
double DegToRad(double x);
double RadToDeg(double x);
