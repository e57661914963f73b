/*
 * Copies a job's DEVMODEW and, when the driver-private block follows at dmSize and carries the
 * signature, that block too, into DevModeSettings. Each check that fails returns what has been
 * read so far, so the remaining fields keep their defaults. The private block's media size wins
 * over the public paper size. Its duplex mode decides whether the public duplex edge is kept,
 * moved to manual duplex or dropped.
 */
#include "devmode_settings.h"

#include <cstring>

#include "kx/driver_devmode.h"
#include "wingdi.h"

namespace kx::maker {
namespace {

constexpr short kMonochrome = 1;  // DMCOLOR_MONOCHROME

// Output quality values not listed here give 0, the printer's default.
int32_t QualityOf(DWORD outputQuality) {
  switch (outputQuality) {
    case 0:  // Normal
    case 6:  // Text
      return 4;
    case 1:  // High
    case 5:  // Photographic
      return 5;
    case 3:  // Draft
    case 4:  // Fax
      return 3;
    default:  // Automatic
      return 0;
  }
}

// Rows of the input bin table to PWG media positions.
int32_t PositionOf(DWORD bin) {
  // Both tray ranges map onto the same positions: bin 4 and bin 8 each give 22.
  if (bin >= 2 && bin <= 5) return static_cast<int32_t>(20 + bin - 2);  // Tray1..Tray4
  if (bin >= 6 && bin <= 9) return static_cast<int32_t>(20 + bin - 6);  // TrayID1..TrayID4
  if (bin == 10) return 4;                                              // Manual
  if (bin == 11) return 19;                                             // MPTray: by-pass tray
  return 0;                                                             // AutoSelect, SameTray
}

int32_t DuplexOf(short dmDuplex) {
  return dmDuplex == DMDUP_VERTICAL ? 1 : dmDuplex == DMDUP_HORIZONTAL ? 2 : 0;
}

}  // namespace

DevModeSettings ReadDevMode(const void* devmode, std::size_t size) {
  DevModeSettings settings;
  if (!devmode || size < sizeof(DEVMODEW)) return settings;
  DEVMODEW dm;
  std::memcpy(&dm, devmode, sizeof dm);
  // dmSize is where the private block starts, so it must lie inside the bytes given.
  if (dm.dmSize < sizeof(DEVMODEW) || dm.dmSize > size) return settings;

  if ((dm.dmFields & DM_COPIES) && dm.dmCopies > 0) settings.copies = dm.dmCopies;
  if (dm.dmFields & DM_DUPLEX) settings.duplex = DuplexOf(dm.dmDuplex);
  if ((dm.dmFields & DM_COLOR) && dm.dmColor == kMonochrome) settings.monochrome = true;
  if ((dm.dmFields & DM_PAPERWIDTH) && (dm.dmFields & DM_PAPERLENGTH) && dm.dmPaperWidth > 0 &&
      dm.dmPaperLength > 0) {
    // DEVMODE paper sizes are tenths of a millimetre: 2100 becomes 210000 microns.
    settings.mediaWidth = dm.dmPaperWidth * 100;
    settings.mediaHeight = dm.dmPaperLength * 100;
  }

  const std::size_t privateStart = dm.dmSize;
  if (dm.dmDriverExtra < sizeof(DriverDevMode) || privateStart + sizeof(DriverDevMode) > size)
    return settings;
  DriverDevMode extra;
  std::memcpy(&extra, static_cast<const char*>(devmode) + privateStart, sizeof extra);
  if (extra.signature != kDriverDevModeSignature) return settings;
  if (extra.mediaWidth > 0 && extra.mediaHeight > 0 && extra.mediaWidth < 0x7FFFFFFF &&
      extra.mediaHeight < 0x7FFFFFFF) {
    settings.mediaWidth = static_cast<int32_t>(extra.mediaWidth);
    settings.mediaHeight = static_cast<int32_t>(extra.mediaHeight);
  }
  // Manual duplex: the printer prints one side at a time; the second pass is the user's.
  if (extra.duplexMode == 2) settings.manualDuplex = settings.duplex;
  // Only duplex mode 1 keeps the edge for the printer; modes 0 and 2 print one-sided. A DEVMODE
  // without the private block keeps its public duplex.
  if (extra.duplexMode != 1) settings.duplex = 0;
  settings.printQuality = QualityOf(extra.outputQuality);
  settings.mediaPosition = PositionOf(extra.inputBin);
  return settings;
}

}  // namespace kx::maker
