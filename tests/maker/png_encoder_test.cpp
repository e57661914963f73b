// The preview encoder as the printer-control library drives it (loaded from the built library):
// grey, RGB and CMYK rows become 8-bit RGB pictures, one a page, one after another in the
// stream; a page written wrongly or an output that refuses fails the calls.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <vector>

#include "kxpwgenc.h"

namespace {

// Loads the built encoder when constructed and looks up its five entry points by name. library is
// declared first, so it is open before the later member initializers call Get. The destructor
// closes it only if it opened.
struct Encoder {
  void* library = dlopen(KX_PNG_ENCODER_PATH, RTLD_NOW | RTLD_LOCAL);
  template <class Fn>
  Fn Get(const char* name) const {
    return reinterpret_cast<Fn>(dlsym(library, name));
  }
  KxEncoderOpenFn open = Get<KxEncoderOpenFn>("KxEncoderOpen");
  KxEncoderStartPageFn start = Get<KxEncoderStartPageFn>("KxEncoderStartPage");
  KxEncoderWriteRowsFn rows = Get<KxEncoderWriteRowsFn>("KxEncoderWriteRows");
  KxEncoderEndPageFn end = Get<KxEncoderEndPageFn>("KxEncoderEndPage");
  KxEncoderCloseFn close = Get<KxEncoderCloseFn>("KxEncoderClose");
  ~Encoder() {
    if (library) dlclose(library);
  }
};

// Collects everything the encoder writes, in order, for the test to read back.
struct Output {
  std::string bytes;
  std::size_t refuseAfter = std::string::npos;  // bytes taken before the output refuses
};

// Refuses a whole write, appending nothing, when it would take the total past refuseAfter. With
// refuseAfter 0, the first non-empty write fails; with npos, none does.
int Write(void* context, const uint8_t* bytes, size_t count) {
  auto* output = static_cast<Output*>(context);
  if (output->bytes.size() + count > output->refuseAfter) return 0;
  output->bytes.append(reinterpret_cast<const char*>(bytes), count);
  return 1;
}

// Media and resolution are fixed; width, height and channels vary with the case.
KxEncoderPage Page(uint32_t width, uint32_t height, int channels) {
  KxEncoderPage page{};
  page.mediaWidth = 210000;
  page.mediaHeight = 297000;
  page.resolutionX = page.resolutionY = 150;
  page.width = width;
  page.height = height;
  page.channels = channels;
  return page;
}

struct Picture {
  unsigned width = 0, height = 0;
  std::vector<unsigned char> rgb;
};

// The pictures of the stream, each read on its own.
std::vector<Picture> Pictures(const std::string& stream) {
  // Each picture is cut from the stream at its IEND chunk type. end + 8 steps over those four
  // bytes and the four-byte CRC after them, so the next search starts at the next picture. Reading
  // stops at the first piece that does not decode.
  std::vector<Picture> pictures;
  for (std::size_t start = 0; start < stream.size();) {
    const std::size_t end = stream.find("IEND", start);
    if (end == std::string::npos) break;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    if (!png_image_begin_read_from_memory(&image, stream.data() + start, end + 8 - start)) break;
    // The file's own format must be 8-bit RGB without alpha.
    EXPECT_EQ(image.format, static_cast<png_uint_32>(PNG_FORMAT_RGB));
    picture.width = image.width;
    picture.height = image.height;
    picture.rgb.resize(PNG_IMAGE_SIZE(image));
    // A stride of 0 asks for rows packed at their natural width.
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) break;
    pictures.push_back(std::move(picture));
    start = end + 8;
  }
  return pictures;
}

TEST(PngEncoder, WritesEachPageAsAnRgbPicture) {
  Encoder encoder;
  ASSERT_NE(encoder.library, nullptr) << dlerror();
  // Samples form a 2 × 2 page in the given channel count. For the last CMYK pixel 51,102,153,51,
  // red is 204 × 204 / 255 = 163.2, green 153 × 204 / 255 = 122.4 and blue 102 × 204 / 255 = 81.6,
  // kept as 163, 122 and 81.
  struct Case {
    int channels;
    std::vector<uint8_t> samples;  // two pixels a row, two rows
    std::vector<uint8_t> rgb;
  } cases[] = {
      {3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 251, 252}},
      {1, {0, 128, 255, 7}, {0, 0, 0, 128, 128, 128, 255, 255, 255, 7, 7, 7}},
      // CMYK as kxpwgcheck shows it: (255 - C) * (255 - K) / 255.
      {4,
       {0, 0, 0, 0, 255, 0, 0, 0, 0, 0, 0, 255, 51, 102, 153, 51},
       {255, 255, 255, 0, 255, 255, 0, 0, 0, 163, 122, 81}},
  };
  Output output;
  // One handle writes all three pages into the same output, one after another.
  void* handle = encoder.open(Write, &output);
  ASSERT_NE(handle, nullptr);
  for (const Case& c : cases) {
    KxEncoderGeometry geometry{};
    const KxEncoderPage page = Page(2, 2, c.channels);
    ASSERT_TRUE(encoder.start(handle, &page, &geometry)) << c.channels;
    EXPECT_EQ(geometry.width, 2u);
    EXPECT_EQ(geometry.height, 2u);
    // Rows carry no padding: two pixels times the channel count.
    EXPECT_EQ(geometry.bytesPerLine, 2u * c.channels);
    // Rows in bands of any size.
    EXPECT_TRUE(encoder.rows(handle, c.samples.data(), 1));
    // The second row starts bytesPerLine samples in, after the first.
    EXPECT_TRUE(encoder.rows(handle, c.samples.data() + geometry.bytesPerLine, 1));
    EXPECT_TRUE(encoder.end(handle)) << c.channels;
  }
  EXPECT_TRUE(encoder.close(handle));
  const std::vector<Picture> pictures = Pictures(output.bytes);
  // One picture for each page, in the order written.
  ASSERT_EQ(pictures.size(), std::size(cases));
  for (std::size_t i = 0; i < pictures.size(); ++i) {
    EXPECT_EQ(pictures[i].width, 2u);
    EXPECT_EQ(pictures[i].height, 2u);
    EXPECT_EQ(pictures[i].rgb, cases[i].rgb) << cases[i].channels;
  }
  // The size from the media and resolution, as the PWG encoder makes it: A4 at 150 dpi.
  handle = encoder.open(Write, &output);
  KxEncoderGeometry geometry{};
  // Width and height of 0 leave the encoder to size the page from its media and resolution.
  const KxEncoderPage a4 = Page(0, 0, 3);
  ASSERT_TRUE(encoder.start(handle, &a4, &geometry));
  EXPECT_EQ(geometry.width, 1240u);
  EXPECT_EQ(geometry.height, 1753u);
  EXPECT_FALSE(encoder.close(handle));  // the page was not finished
}

TEST(PngEncoder, AWrongPageOrARefusingOutputFails) {
  Encoder encoder;
  ASSERT_NE(encoder.library, nullptr) << dlerror();
  // Six zero bytes: one row of two 3-channel pixels, the widest row any case writes.
  const uint8_t row[6] = {};
  KxEncoderGeometry geometry{};
  struct Case {
    const char* what;
    KxEncoderPage page;
    std::size_t refuseAfter;
    int rowsToWrite;
    bool started, rowsTaken, ended, closed;
  } cases[] = {
      {"two channels", Page(2, 2, 2), std::string::npos, 0, false, false, false, true},
      {"no resolution", Page(0, 0, 3), std::string::npos, 0, false, false, false, true},
      {"a row too many", Page(2, 2, 3), std::string::npos, 3, true, false, true, true},
      {"a row too few", Page(2, 2, 3), std::string::npos, 1, true, true, false, false},
      {"the output refuses", Page(2, 2, 3), 0, 2, false, false, false, false},
      {"the output refuses later", Page(2, 2, 3), 60, 2, true, false, false, false},
  };
  // Page always sets both resolutions to 150, so this case clears one after the array is built.
  cases[1].page.resolutionX = 0;
  // Close fails exactly in the cases where a started page was left unfinished or the output
  // refused; a page that never started still closes cleanly.
  for (const Case& c : cases) {
    Output output;
    output.refuseAfter = c.refuseAfter;
    void* handle = encoder.open(Write, &output);
    ASSERT_NE(handle, nullptr);
    // The encoder's int results are compared as truth values.
    EXPECT_EQ(encoder.start(handle, &c.page, &geometry) != 0, c.started) << c.what;
    if (c.started) {
      bool taken = true;
      // The call comes before &&, so every row is attempted even after one is refused, while taken
      // stays false once any is.
      for (int i = 0; i < c.rowsToWrite; ++i) taken = encoder.rows(handle, row, 1) && taken;
      EXPECT_EQ(taken, c.rowsTaken) << c.what;
      EXPECT_EQ(encoder.end(handle) != 0, c.ended) << c.what;
    }
    EXPECT_EQ(encoder.close(handle) != 0, c.closed) << c.what;
  }
}

}  // namespace
