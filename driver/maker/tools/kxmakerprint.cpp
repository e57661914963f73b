// kxmakerprint: an XPS document to PWG Raster through the maker's libraries alone, fed as the
// rip filter feeds them (see maker_session.h). For tests and benchmarks until the whole chain
// runs through kxrip, and for looking at what the converter draws.
//
// usage: kxmakerprint [options] IN.xps OUT.pwg
//   -r DPI            resolution (300)
//   --planes N        1 gray, 3 RGB, 4 CMYK (3)
//   --rotation CODE   2 none, 3 90, 4 180, 5 270 degrees (2)
//   --media W,H       media size in microns (210000,297000: A4)
//   --duplex MODE     none, long, short (none)
//   --copies N        (1)
//   --pages N         only the first N pages
//   --driver DIR      the driver directory (build/driver beside this program)
//   --encoder PATH    the encoder library (build/lib/KXPWGENC.DLL beside this program)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kx/driver_settings.h"
#include "kx/utf16.h"
#include "maker_session.h"

namespace {

std::string ProgramDirectory() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string p(path, static_cast<std::size_t>(n));
  return p.substr(0, p.rfind('/'));
}

int Usage() {
  std::fprintf(stderr,
               "usage: kxmakerprint [-r DPI] [--planes 1|3|4] [--rotation CODE] [--media W,H]\n"
               "                    [--duplex none|long|short] [--copies N] [--pages N]\n"
               "                    [--driver DIR] [--encoder PATH] IN.xps OUT.pwg\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  kx::maker::SessionOptions options;
  const std::string bin = ProgramDirectory();
  options.driverDirectory = bin + "/../driver";
  options.encoderPath = bin + "/../lib/" + kx::Utf16ToUtf8(KX_ENCODER_DLL_NAME);
  long pages = -1;
  std::string input, output;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
    auto number = [&]() { return value ? std::atoi(value) : 0; };
    if (arg == "-r" && value) {
      options.resolution = number();
    } else if (arg == "--planes" && value) {
      options.planesCode = number();
    } else if (arg == "--rotation" && value) {
      options.rotationCode = number();
    } else if (arg == "--media" && value) {
      if (std::sscanf(value, "%d,%d", &options.mediaWidth, &options.mediaHeight) != 2)
        return Usage();
    } else if (arg == "--duplex" && value) {
      options.duplex = std::strcmp(value, "long") == 0    ? 1
                       : std::strcmp(value, "short") == 0 ? 2
                                                          : 0;
    } else if (arg == "--copies" && value) {
      options.copies = number();
    } else if (arg == "--pages" && value) {
      pages = number();
    } else if (arg == "--driver" && value) {
      options.driverDirectory = value;
    } else if (arg == "--encoder" && value) {
      options.encoderPath = value;
    } else if (!arg.starts_with("-") && input.empty()) {
      input = arg;
      continue;
    } else if (!arg.starts_with("-") && output.empty()) {
      output = arg;
      continue;
    } else {
      return Usage();
    }
    ++i;
  }
  if (input.empty() || output.empty()) return Usage();

  std::string error;
  kx::maker::XpsPages package;
  if (!package.Open(input, &error)) {
    std::fprintf(stderr, "kxmakerprint: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  const std::string temporary = output + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (!file) {
    std::fprintf(stderr, "kxmakerprint: cannot write %s\n", temporary.c_str());
    return 1;
  }
  bool ok = true;
  {
    kx::maker::MakerSession session;
    ok = session.Open(
        options,
        [file](const uint8_t* bytes, std::size_t count) {
          return std::fwrite(bytes, 1, count, file) == count;
        },
        &error);
    long fed = 0;
    for (const std::string& page : package.pages()) {
      if (!ok || (pages >= 0 && fed >= pages)) break;
      std::string markup;
      if (!package.Read(page, &markup)) {
        error = "missing page part " + page;
        ok = false;
        break;
      }
      ok = session.FeedPage(markup, &package, page, &error);
      ++fed;
    }
    if (ok) ok = session.Close(&error);
  }
  ok = std::fclose(file) == 0 && ok;
  if (!ok) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "kxmakerprint: %s: %s\n", input.c_str(), error.c_str());
    return 1;
  }
  if (std::rename(temporary.c_str(), output.c_str()) != 0) {
    std::remove(temporary.c_str());
    std::fprintf(stderr, "kxmakerprint: cannot write %s\n", output.c_str());
    return 1;
  }
  return 0;
}
