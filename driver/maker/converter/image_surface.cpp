#include "image_surface.h"

#include "color_profile.h"

#include <algorithm>
#include <cstring>
#include <span>
#include <vector>

namespace kx::maker {
namespace {

uint32_t Little16(const uint8_t* at) { return at[0] | uint32_t{at[1]} << 8; }
uint32_t Big32(const uint8_t* at) {
  return uint32_t{at[0]} << 24 | uint32_t{at[1]} << 16 | uint32_t{at[2]} << 8 | at[3];
}

double Resolution(const uint8_t* record, int index) {
  const double dpi =
      Little16(record + 12 + 2 * index) + Little16(record + 32 + 2 * index) / 65536.0;
  return dpi > 0 ? dpi : 96;
}

bool HasAlpha(int model) { return model == 9 || model == 10 || model == 13; }

uint8_t Times(unsigned a, unsigned b) { return static_cast<uint8_t>((a * b + 127) / 255); }

// One row of record pixels as R, G, B, A bytes. The colour channels are read by their count:
// one gray, three RGB, four or more CMYK (the first four); alpha, where the model has it, is
// the pixel's last byte. A CMYK model with fewer channels is read by its count too: its
// pixels hold no fourth byte.
//
// These plain formulas serve where no ProfileCache converts (see ConvertRows).
void RecordRowToRgba(const ImageRecordInfo& info, const uint8_t* row, uint8_t* rgba) {
  const int d = info.channels;
  const bool alpha = HasAlpha(info.model);
  const int colours = d - (alpha ? 1 : 0);
  for (uint32_t x = 0; x < info.width; ++x, row += d, rgba += 4) {
    if (colours >= 4) {
      const unsigned k = 255u - row[3];
      rgba[0] = Times(255u - row[0], k);
      rgba[1] = Times(255u - row[1], k);
      rgba[2] = Times(255u - row[2], k);
    } else if (colours == 3) {
      rgba[0] = row[0], rgba[1] = row[1], rgba[2] = row[2];
    } else {
      rgba[0] = rgba[1] = rgba[2] = row[0];
    }
    rgba[3] = alpha ? row[d - 1] : 255;
  }
}

// R, G, B, A bytes as cairo's native-endian words, premultiplied.
void PackRow(const uint8_t* rgba, uint32_t width, uint32_t* out) {
  for (uint32_t x = 0; x < width; ++x, rgba += 4) {
    const unsigned a = rgba[3];
    out[x] = a << 24 | uint32_t{Times(rgba[0], a)} << 16 | uint32_t{Times(rgba[1], a)} << 8 |
             Times(rgba[2], a);
  }
}

// Rows converted to R, G, B, A in bands: each band looks its profile and transform up once.
constexpr uint32_t kBandRows = 64;

// `count` rows of record pixels as R, G, B, A: through the profile cache when there is one and
// it has a conversion for the pixels, else by the plain formulas.
void ConvertRows(const ImageRecordInfo& info, const uint8_t* record, ProfileCache* profiles,
                 std::string_view profileUri, const uint8_t* rows, uint32_t count, uint8_t* rgba) {
  const std::size_t rowBytes = std::size_t{info.width} * static_cast<unsigned>(info.channels);
  const std::size_t rgbaRow = std::size_t{info.width} * 4;
  const std::optional<PixelLayout> layout =
      ImageRecordLayout(static_cast<uint8_t>(info.model), static_cast<uint8_t>(info.channels));
  if (profiles && layout) {
    const bool converted =
        profileUri.empty()
            ? profiles->TransformImageToSrgb(
                  std::span(record + info.profileOffset, info.profileSize), *layout, rows, rowBytes,
                  info.width, count, rgba, rgbaRow)
            : profiles->TransformImageWithPartToSrgb(profileUri, *layout, rows, rowBytes,
                                                     info.width, count, rgba, rgbaRow);
    if (converted) return;
  }
  for (uint32_t r = 0; r < count; ++r)
    RecordRowToRgba(info, rows + r * rowBytes, rgba + r * rgbaRow);
}

}  // namespace

std::optional<ImageRecordInfo> ReadImageRecordHeader(const uint8_t* record, std::size_t size) {
  if (!record || size < kImageRecordHeaderBytes || std::memcmp(record, "TITN", 4) != 0)
    return std::nullopt;
  ImageRecordInfo info;
  info.width = Little16(record + 8);
  info.height = Little16(record + 10);
  info.channels = record[16];
  info.model = record[17];
  info.dpiX = Resolution(record, 0);
  info.dpiY = Resolution(record, 1);
  if (info.width == 0 || info.height == 0 || info.channels < 1 ||
      (HasAlpha(info.model) && info.channels < 2))
    return std::nullopt;
  const uint64_t pixels = uint64_t{info.width} * info.height * static_cast<unsigned>(info.channels);
  if (kImageRecordHeaderBytes + pixels > size) return std::nullopt;
  if (record[23] == 2) {
    const uint64_t offset = Big32(record + 24), length = Big32(record + 28);
    // A profile that does not lie after the pixels, inside the record, is not used.
    if (offset >= kImageRecordHeaderBytes + pixels && offset + length <= size && length > 0)
      info.profileOffset = static_cast<uint32_t>(offset),
      info.profileSize = static_cast<uint32_t>(length);
  }
  return info;
}

ImagePtr SurfaceFromImageRecord(const uint8_t* record, std::size_t size, ProfileCache* profiles,
                                std::string_view profileUri) {
  const std::optional<ImageRecordInfo> info = ReadImageRecordHeader(record, size);
  if (!info) return nullptr;
  const cairo_format_t format = HasAlpha(info->model) ? CAIRO_FORMAT_ARGB32 : CAIRO_FORMAT_RGB24;
  cairo_surface_t* surface = cairo_image_surface_create(format, static_cast<int>(info->width),
                                                        static_cast<int>(info->height));
  auto image = std::make_shared<ImageSurface>(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) return nullptr;
  image->dpiX = info->dpiX;
  image->dpiY = info->dpiY;
  const std::size_t rgbaRow = std::size_t{info->width} * 4;
  std::vector<uint8_t> rgba(rgbaRow * kBandRows);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const std::size_t stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
  const std::size_t rowBytes = std::size_t{info->width} * static_cast<unsigned>(info->channels);
  const uint8_t* rows = record + kImageRecordHeaderBytes;
  for (uint32_t y = 0; y < info->height; y += kBandRows, rows += rowBytes * kBandRows) {
    const uint32_t count = std::min(kBandRows, info->height - y);
    ConvertRows(*info, record, profiles, profileUri, rows, count, rgba.data());
    for (uint32_t r = 0; r < count; ++r)
      PackRow(rgba.data() + r * rgbaRow, info->width,
              reinterpret_cast<uint32_t*>(data + (y + r) * stride));
  }
  cairo_surface_mark_dirty(surface);
  return image;
}

}  // namespace kx::maker
