/*
 * Builds coloured-page XPS documents for the CUPS tests and reads the colours back from raster
 * pages. MakeColouredPages takes the package builder's items and replaces each page with one
 * rectangle filled in PageColour's colour, then switches the document's page size to A4.
 * SheetColourAt turns a fractional position on the sheet into a pixel, undoing the header's flips,
 * so a test can compare the pixel with PageColour.
 */
#include "coloured_pages.h"

#include <cstdio>

#include "package_builder.h"
#include "pwg_pages.h"

namespace kx::test {

Rgb PageColour(int index) {
  static constexpr Rgb kColours[] = {{255, 0, 0},   {0, 255, 0},   {0, 0, 255},   {0, 0, 0},
                                     {0, 255, 255}, {255, 0, 255}, {255, 255, 0}, {128, 128, 128}};
  // The index wraps every eight pages, so index 9 gets the colour of index 1.
  return kColours[index % 8];
}

std::string MakeColouredPages(int pages, const std::string& fileName) {
  XpsSpec spec;
  spec.withFont = false;
  spec.withTickets = false;
  spec.pagesPerDocument = pages;
  std::vector<ZipItem> items = MakeXpsItems(spec);
  for (int page = 0; page < pages; ++page) {
    const Rgb c = PageColour(page);
    char colour[8];
    // Seven characters and the terminator fit the buffer, e.g. {0, 255, 0} gives "#00FF00".
    std::snprintf(colour, sizeof colour, "#%02X%02X%02X", c[0], c[1], c[2]);
    // 793.7 by 1122.5 is A4 in 1/96-inch units; the rectangle is inset 80 units on every side,
    // leaving the white margin.
    FindItem(items, "Documents/1/Pages/" + std::to_string(page + 1) + ".fpage")->content =
        "<FixedPage Width=\"793.7\" Height=\"1122.5\" "
        "xmlns=\"http://schemas.microsoft.com/xps/2005/06\" xml:lang=\"en-US\">"
        "<Path Data=\"M 80,80 L 713.7,80 L 713.7,1042.5 L 80,1042.5 Z\" Fill=\"" +
        std::string(colour) + "\"/></FixedPage>";
  }
  std::string& document = FindItem(items, "Documents/1/FixedDocument.fdoc")->content;
  const std::string letter = "Width=\"816\" Height=\"1056\"";
  // Every Letter size (8.5 by 11 inches at 96 per inch) is replaced; the search restarts from the
  // start each time and stops because the replacement text never contains the Letter text.
  for (std::size_t at = document.find(letter); at != std::string::npos; at = document.find(letter))
    document.replace(at, letter.size(), "Width=\"793.7\" Height=\"1122.5\"");
  const std::string path = TemporaryPath(fileName);
  WriteZip(path, items);
  return path;
}

Rgb SheetColourAt(const RasterPage& page, double x, double y) {
  const cups_page_header2_t& h = page.header;
  // x and y run from 0 to 1 across the sheet, e.g. cupsWidth 1240 and x 0.25 give 0.25 × 1239 =
  // 309.75, truncated to column 309.
  auto column = static_cast<unsigned>(x * (h.cupsWidth - 1));
  auto row = static_cast<unsigned>(y * (h.cupsHeight - 1));
  // cupsInteger[1] and [2]: CrossFeedTransform and FeedTransform, -1 when turned that way.
  if (static_cast<int>(h.cupsInteger[1]) == -1) column = h.cupsWidth - 1 - column;
  // A flipped row is counted from the bottom, e.g. cupsHeight 1754 and row 10 become row 1743.
  if (static_cast<int>(h.cupsInteger[2]) == -1) row = h.cupsHeight - 1 - row;
  const std::vector<int> pixel = page.At(column, row);
  // Any sample that is not three channels gives {-1, -1, -1}, which no page colour equals, so the
  // comparison fails.
  return pixel.size() == 3 ? Rgb{pixel[0], pixel[1], pixel[2]} : Rgb{-1, -1, -1};
}

}  // namespace kx::test
