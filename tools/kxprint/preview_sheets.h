// Previews (--format png): the preview encoder writes the sheets as PNG pictures one after
// another into one stream; they are put one a file, the sheet number (from 1) standing for each
// "%d" in the name ("%%" is a "%"). A name without "%d" takes the first sheet. The files
// appear only when every one was written.
#pragma once

#include <string>

namespace kx::kxprint {

// The resolution of a preview when neither -O printer-resolution nor the job ticket sets one:
// the lowest the printer has, so that the preview is the printer's own raster.
inline constexpr const char* kPreviewResolution = "150dpi";
// The encoder the rip filter loads for a preview, beside the PWG one.
inline constexpr const char* kPreviewEncoder = "KXPNGENC.DLL";

// A usage error for a preview's file name; empty when it is good.
std::string CheckSheetPattern(const std::string& pattern);
bool NumbersSheets(const std::string& pattern);
std::string SheetName(const std::string& pattern, unsigned sheet);

// Puts the pictures of `stream` into their files; returns what went wrong, or empty.
std::string WriteSheets(const std::string& stream, const std::string& pattern);

// The file the job writes the pictures' stream to, in the temporary directory; removed with
// the object.
class PreviewStream {
 public:
  PreviewStream();
  ~PreviewStream();
  PreviewStream(const PreviewStream&) = delete;
  PreviewStream& operator=(const PreviewStream&) = delete;

  const std::string& Path() const { return path_; }  // empty when none could be made

 private:
  std::string path_;
};

}  // namespace kx::kxprint
