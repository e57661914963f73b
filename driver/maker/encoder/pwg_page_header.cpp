/*
 * FillPwgHeader refuses an unknown colour count or raster size and looks up the PWG media from the
 * page's microns. It then lets libcups fill its defaults and overwrites the sizes and job values
 * with the page's own. Out-of-range values fall back to defaults.
 */
#include "pwg_page_header.h"

#include <cstdint>
#include <cstring>

#include "raster_size.h"

namespace kx::maker {
namespace {

// Only 1, 3 and 4 channels have a PWG colour space; null makes FillPwgHeader refuse the page.
const char* ColourType(int channels) {
  switch (channels) {
    case 1:
      return "sgray_8";
    case 3:
      return "srgb_8";
    case 4:
      return "cmyk_8";
    default:
      return nullptr;
  }
}

// 1 is long-edge duplex, 2 short-edge, and any other value one-sided.
const char* Sides(int duplex) {
  return duplex == 1 ? "two-sided-long-edge" : duplex == 2 ? "two-sided-short-edge" : "one-sided";
}

}  // namespace

bool FillPwgHeader(const KxEncoderPage& page, cups_page_header2_t* header) {
  const char* type = ColourType(page.channels);
  const std::optional<RasterSize> size = PageRasterSize(page);
  if (!type || !size) return false;

  // Hundredths of a millimetre, the unit of libcups' media table (rounded to nearest).
  pwg_media_t* media = pwgMediaForSize((page.mediaWidth + 5) / 10, (page.mediaHeight + 5) / 10);
  // The header fails when no media matches the size or libcups rejects the values.
  if (!media || !cupsRasterInitPWGHeader(header, media, type, page.resolutionX, page.resolutionY,
                                         Sides(page.duplex), nullptr))
    return false;

  // Microns to whole points, truncated: an A4 width of 210000 gives 595, while cupsPageSize keeps
  // 595.27.
  header->PageSize[0] = static_cast<unsigned>(int64_t{page.mediaWidth} * 72 / 25400);
  header->PageSize[1] = static_cast<unsigned>(int64_t{page.mediaHeight} * 72 / 25400);
  header->cupsPageSize[0] = static_cast<float>(page.mediaWidth * 72.0 / 25400.0);
  header->cupsPageSize[1] = static_cast<float>(page.mediaHeight * 72.0 / 25400.0);
  // Taken from PageRasterSize, the same size the PNG encoder uses.
  header->cupsWidth = size->width;
  header->cupsHeight = size->height;
  header->cupsBytesPerLine = size->width * static_cast<unsigned>(page.channels);
  header->cupsInteger[CUPS_RASTER_PWG_ImageBoxRight] = header->cupsWidth;
  header->cupsInteger[CUPS_RASTER_PWG_ImageBoxBottom] = header->cupsHeight;
  // The writer computes ImageBox from these (points); the whole sheet is imaged.
  header->cupsImagingBBox[0] = header->cupsImagingBBox[1] = 0;
  header->cupsImagingBBox[2] = header->cupsPageSize[0];
  header->cupsImagingBBox[3] = header->cupsPageSize[1];
  // Reserved in PWG: kept zero for a lint-clean header.
  std::memset(header->ImagingBoundingBox, 0, sizeof header->ImagingBoundingBox);
  header->ManualFeed = CUPS_FALSE;

  // Zero, negative and one all mean one copy.
  header->NumCopies = page.copies > 1 ? static_cast<unsigned>(page.copies) : 1;
  header->Orientation = static_cast<cups_orient_t>(
      page.orientation >= 0 && page.orientation <= 3 ? page.orientation : 0);
  header->MediaPosition = page.mediaPosition > 0 ? static_cast<unsigned>(page.mediaPosition) : 0;
  // Only IPP's print-quality values 3 to 5 (draft, normal, high) are kept; others become 0.
  header->cupsInteger[CUPS_RASTER_PWG_PrintQuality] =
      page.printQuality >= 3 && page.printQuality <= 5 ? static_cast<unsigned>(page.printQuality)
                                                       : 0;
  return true;
}

}  // namespace kx::maker
