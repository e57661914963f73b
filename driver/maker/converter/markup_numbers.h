// Numbers, points and lists in page markup attribute values: numbers as in XML Schema doubles
// (an optional sign, digits, fraction, exponent), separated by commas and/or blanks.
#pragma once

#include <cstddef>
#include <string_view>

#include "matrix.h"

namespace kx::maker {

std::string_view TrimBlanks(std::string_view text);

// Reads one number at the start of *text (after blanks and at most one comma); moves *text past
// it. False, *text unchanged, when there is none or it is not finite.
bool ReadNumber(std::string_view* text, double* value);

// A whole attribute value that is exactly one number.
bool ParseNumber(std::string_view text, double* value);

// Up to `capacity` numbers; returns how many were read, or capacity + 1 when there are more or
// something else follows.
std::size_t ParseNumberList(std::string_view text, double* values, std::size_t capacity);

bool ParsePoint(std::string_view text, Point* point);     // "x,y"
bool ParseMatrix(std::string_view text, Matrix* matrix);  // "m11,m12,m21,m22,dx,dy"
bool ParseBool(std::string_view text, bool* value);       // "true" / "false"

}  // namespace kx::maker
