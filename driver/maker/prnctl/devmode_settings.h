// What the printer-control library takes from a job's DEVMODE: the public DEVMODEW and, when
// present, the driver-private block behind it (kx::DriverDevMode). Fields the DEVMODE does not
// set keep the defaults below.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kx::maker {

struct DevModeSettings {
  int32_t copies = 1;
  int32_t duplex = 0;         // 0 one-sided (also manual duplex), 1 long edge, 2 short edge
  int32_t manualDuplex = 0;   // 0 off, else the edge (1 long, 2 short): backs to the second pass
  int32_t printQuality = 0;   // PWG PrintQuality: 0 default, 3 draft, 4 normal, 5 high
  int32_t mediaPosition = 0;  // PWG MediaPosition
  bool monochrome = false;    // dmColor asks for monochrome
  int32_t mediaWidth = 0;     // microns, 0 when the DEVMODE does not say
  int32_t mediaHeight = 0;
};

// Reads `size` bytes of DEVMODE; a block too short for the public part leaves the defaults.
DevModeSettings ReadDevMode(const void* devmode, std::size_t size);

}  // namespace kx::maker
