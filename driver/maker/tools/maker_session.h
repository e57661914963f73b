// Drives the maker's libraries the way the rip filter does, for tests, benchmarks and the
// kxmakerprint tool: loads "KXPRNCTL.DLL" and "KXXPSCNV.DLL" from a driver directory's
// subdirectory 3, opens a job with an encoder path, sets each page's DEVMODE and page device,
// and feeds the page markup element by element (attributes last to first, names and values as
// 8-bit text, remote resource dictionaries right after the element that names them). The
// printer data comes back framed in records; the payload of type-0 records goes to `output`.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "kxmaker.h"
#include "package_fonts.h"
#include "package_images.h"
#include "xps_pages.h"

namespace kx::maker {

struct SessionOptions {
  std::string driverDirectory;  // holds 3/kxprnctl.so and 3/kxxpscnv.so
  std::string encoderPath;      // Windows-style path of the encoder library
  int resolution = 300;
  int planesCode = 3;  // 1 gray, 3 RGB, 4 CMYK
  int bitsPerPixel = 8;
  int mediaWidth = 210000;  // microns
  int mediaHeight = 297000;
  int rotationCode = 2;
  int duplex = 0;             // 0 one-sided, 1 long edge, 2 short edge
  bool manualDuplex = false;  // two-sided by hand: the backs come back as type-1 file paths
  int copies = 1;
  int quality = 0;  // the DEVMODE's private output quality row (0 Normal)
};

class MakerSession {
 public:
  using Output = std::function<bool(const uint8_t* bytes, std::size_t count)>;
  ~MakerSession();
  bool Open(const SessionOptions& options, Output output, std::string* error);
  // Feeds one page given as markup (resource dictionaries read from `package` when given).
  bool FeedPage(const std::string& markup, const XpsPages* package, const std::string& partName,
                std::string* error);
  bool Close(std::string* error);  // ends the job: the rest of the printer data arrives

  // What the write callback saw: records of each type, bytes of type-0 payload.
  uint64_t records() const { return records_; }
  uint64_t printerBytes() const { return printerBytes_; }
  bool framingError() const { return framingError_; }
  // The payloads of type-1 records (file paths), in order.
  const std::vector<std::u16string>& paths() const { return paths_; }

 private:
  static HRESULT Write(const BYTE* buffer, DWORD count, void* context);
  static INT Cancel(BOOL* cancelled);
  HRESULT Take(const BYTE* buffer, DWORD count);

  SessionOptions options_;
  Output output_;
  HMODULE control_ = nullptr;
  HMODULE converter_ = nullptr;
  void* job_ = nullptr;
  void* conversion_ = nullptr;
  void* context_ = nullptr;
  PrnCtrlCloseFn close_ = nullptr;
  PrnCtrlXPS2SPDLCloseFn closeConversion_ = nullptr;
  DevModeSetFn devModeSet_ = nullptr;
  XPSStartElemFn start_ = nullptr;
  XPSReadAttFn attribute_ = nullptr;
  XPSEndElemFn end_ = nullptr;
  XPSEndCurElemFn endCurrent_ = nullptr;
  XpsSetConvResAPIFn setResources_ = nullptr;
  XpsSetPageDeviceFn setPageDevice_ = nullptr;
  ComPtr<PackagePage> page_;  // the page being fed, for its fonts
  uint32_t pending_ = 0;      // payload bytes of the current record still to come
  uint8_t type_ = 0;
  std::vector<std::u16string> paths_;
  uint64_t records_ = 0;
  uint64_t printerBytes_ = 0;
  bool framingError_ = false;
  bool outputFailed_ = false;
  friend class MarkupFeed;
};

}  // namespace kx::maker
