// Writes small images of every kind the decoders read into the directory named on the command
// line: the image fuzz target's seeds (the XPS fixtures carry PNG and JPEG, seldom TIFF, never
// JPEG XR). Made with the tests' own writers.
#include <cstdio>
#include <fstream>
#include <string>

#include "image_writers.h"
#include "jxr_writer.h"

using namespace kx::test;

namespace {

bool Save(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return !bytes.empty() && out.good();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_image_seeds DIRECTORY\n");
    return 2;
  }
  const std::string dir = std::string(argv[1]) + "/";
  bool ok = true;
  auto save = [&](const std::string& name, const Bytes& bytes) {
    ok = Save(dir + name, bytes) && ok;
  };

  PngImage png;
  png.width = png.height = 5;
  png.colorType = 3;  // palette, with alpha
  png.bitDepth = 4;
  png.pixels = Noise(15);
  png.palette = Noise(16 * 3);  // an entry for every 4-bit index
  png.transparency = {0, 128};
  png.pixelsPerMeter = 11811;
  save("palette.png", WritePng(png));
  png = {};
  png.width = png.height = 4;
  png.colorType = 6;  // RGBA 16 bits, interlaced, with a profile
  png.bitDepth = 16;
  png.pixels = Noise(4 * 4 * 8);
  png.interlaced = true;
  png.profile = MakeIccProfile(200, "RGB ");
  save("rgba16.png", WritePng(png));

  JpegImage jpeg;
  jpeg.pixels = Noise(8 * 8 * 3);
  jpeg.densityUnit = 1;
  jpeg.densityX = jpeg.densityY = 300;
  save("rgb.jpg", WriteJpeg(jpeg));
  jpeg.components = 4;
  jpeg.pixels = Noise(8 * 8 * 4);
  jpeg.profile = MakeIccProfile(300, "RGB ");
  save("cmyk.jpg", WriteJpeg(jpeg));
  jpeg = {};
  jpeg.components = 1;
  jpeg.pixels = Noise(8 * 8);
  save("gray.jpg", WriteJpeg(jpeg));

  TiffImage tiff;
  tiff.width = tiff.height = 6;
  tiff.pixels = Noise(6 * 6 * 3);
  tiff.resolutionX = tiff.resolutionY = 150;
  tiff.pages = 2;
  save("rgb-2pages.tif", WriteTiff(tiff));
  tiff.pages = 1;
  tiff.tileSize = 16;
  tiff.photometric = 5;  // CMYK, 16 bits, tiled
  tiff.samples = 4;
  tiff.bits = 16;
  tiff.pixels = Noise(6 * 6 * 8);
  save("cmyk16-tiled.tif", WriteTiff(tiff));
  tiff = {};
  tiff.width = tiff.height = 3;
  tiff.photometric = 1;  // gray float
  tiff.samples = 1;
  tiff.bits = 32;
  tiff.sampleFormat = 3;
  tiff.pixels = Bytes(3 * 3 * 4, 0);
  save("gray-float.tif", WriteTiff(tiff));
  tiff = {};
  tiff.width = tiff.height = 4;
  tiff.samples = 4;  // RGBA, separate planes
  tiff.extraSample = 2;
  tiff.separatePlanes = true;
  tiff.pixels = Noise(4 * 4 * 4);
  save("rgba-planes.tif", WriteTiff(tiff));

  const std::uint32_t side = 20;
  save("rgb24.jxr", WriteJxr(JxrFormat::kRgb24, side, side, Noise(side * side * 3), 96, 96));
  save("gray8.jxr", WriteJxr(JxrFormat::kGray8, side, side, Noise(side * side), 300, 300));
  save("bgra32.jxr", WriteJxr(JxrFormat::kBgra32, side, side, Noise(side * side * 4), 0, 0));

  GifImage gif;
  gif.width = 5;
  gif.height = 9;  // more rows than an interlaced pass's step
  gif.pixels = Noise(5 * 9);
  for (auto& index : gif.pixels) index %= 4;
  gif.palette = Noise(4 * 3);
  gif.transparent = 2;
  gif.interlaced = true;
  save("interlaced.gif", WriteGif(gif));

  BmpImage bmp;
  bmp.width = 3;
  bmp.height = 2;
  bmp.bitCount = 8;
  bmp.pixels = {0, 1, 2, 2, 1, 0};
  bmp.palette = Noise(3 * 3);
  bmp.pixelsPerMeter = 3780;
  save("palette8.bmp", WriteBmp(bmp));
  bmp = {};
  bmp.width = 2;
  bmp.height = -2;  // top-down
  bmp.bitCount = 32;
  bmp.headerSize = 108;
  bmp.compression = 3;
  bmp.masks[0] = 0x00FF0000;
  bmp.masks[1] = 0x0000FF00;
  bmp.masks[2] = 0x000000FF;
  bmp.masks[3] = 0xFF000000;
  bmp.pixels = Noise(2 * 2 * 4);
  save("bgra-masks.bmp", WriteBmp(bmp));
  bmp = {};
  bmp.width = 3;
  bmp.height = 2;
  bmp.bitCount = 4;
  bmp.headerSize = 12;  // core header, three-byte palette entries
  bmp.pixels = {0x01, 0x20, 0x12, 0x00};
  bmp.palette = Noise(16 * 3);
  save("core4.bmp", WriteBmp(bmp));
  bmp = {};
  bmp.width = 3;
  bmp.height = 1;
  bmp.bitCount = 16;
  bmp.pixels = Noise(3 * 2);
  save("rgb555.bmp", WriteBmp(bmp));
  return ok ? 0 : 1;
}
