#pragma once

// What the bank's questions say about their figures. The figures are drawn from these values
// and the bank's test reads the questions against them, so that a figure and its question
// cannot drift apart.
namespace art::facts {

// lift_curve.jpg: the lift coefficient over the angle of attack.
inline constexpr double lift_slope_per_degree = 0.088;  // the straight part
inline constexpr double zero_lift_angle = -2;
inline constexpr double stall_angle = 16;
inline constexpr double max_lift_coefficient = 1.4;

// wind_triangle.jpg: the word the key uses for the course (TC), in UTF-8.
inline constexpr const char* course_word = "真針路";

} // namespace art::facts
