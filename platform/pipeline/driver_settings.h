// The driver package's settings: values every job's property bag carries besides the job's own
// (the rip filter's output settings and the encoder library's name). They live in the file
// "driver_settings" beside the pipeline configuration, one "Name=value" a line; lines that
// are empty or start with "#" are comments. A value of decimal digits is a 32-bit unsigned
// integer (VT_UI4), any other value text (VT_BSTR).
#pragma once

#include <string>

#include "property_bag.h"

namespace kx::pipeline {

// The settings file beside the configuration file at configPath.
std::string DriverSettingsPath(const std::string& configPath);

// Adds the file's settings to the bag; a missing file adds nothing. Throws xps::PackageError
// naming the file and line when a line is malformed.
void AddDriverSettings(const std::string& path, PropertyBag& bag);

}  // namespace kx::pipeline
