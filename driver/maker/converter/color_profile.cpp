/*
 * Opens ICC profiles with Little CMS in a context of its own and turns ContextColor channel values
 * and image rows into sRGB through them. It falls back to PlainColor and PlainPixels when a
 * profile cannot be fetched, opened, matched to the channel count or transformed. Opened profiles
 * are cached by page name and URI or by their bytes, and each profile caches its transforms by
 * format pair; failures are cached as null too. The context's user data is a heap string that
 * KeepError overwrites with each Little CMS message; Open and TransformOf clear it before their
 * call, so a trace quotes that call's reason.
 */
#include "color_profile.h"

// After the platform's headers, which declare TRUE and FALSE as constants.
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "converter_trace.h"
#include "resource_key.h"

namespace kx::maker {
namespace {

constexpr cmsUInt32Number kIntent = INTENT_RELATIVE_COLORIMETRIC;
constexpr cmsUInt32Number kFlags = cmsFLAGS_BLACKPOINTCOMPENSATION;

// Handed to the fetch function as its allocator, so the buffer it returns is released with
// std::free. Requests for zero bytes or more than kMaxProfileBytes get null.
void* Allocate(DWORD size) {
  return size == 0 || size > ProfileCache::kMaxProfileBytes ? nullptr : std::malloc(size);
}
void Release(void* buffer) { std::free(buffer); }

// Little CMS reports through the context's handler; the last message says why a profile failed.
void KeepError(cmsContext context, cmsUInt32Number, const char* text) {
  auto* last = static_cast<std::string*>(cmsGetContextUserData(context));
  if (last && text) *last = text;
}

cmsContext AsContext(void* context) { return static_cast<cmsContext>(context); }

std::string& LastError(cmsContext context) {
  return *static_cast<std::string*>(cmsGetContextUserData(context));
}

// Computes (255 - C)(255 - K) / 255, rounded: C = 0 and K = 128 give 32512 / 255, so 127. C or K
// at 255 gives 0.
BYTE Ink(unsigned c, unsigned k) { return static_cast<BYTE>(((255 - c) * (255 - k) + 127) / 255); }

// Writes 4 bytes (R, G, B, A) per pixel; the alpha sample, when present, follows the colour
// samples. Only 1, 3 or 4 colours have a plain conversion, and other layouts are refused with
// nothing written.
bool PlainPixels(PixelLayout layout, const uint8_t* pixels, std::size_t stride, uint32_t width,
                 uint32_t rows, uint8_t* out, std::size_t outStride) {
  if (layout.colors != 1 && layout.colors != 3 && layout.colors != 4) return false;
  const std::size_t step = layout.bytesPerPixel();
  for (uint32_t y = 0; y < rows; ++y) {
    const uint8_t* in = pixels + y * stride;
    uint8_t* o = out + y * outStride;
    for (uint32_t x = 0; x < width; ++x, in += step, o += 4) {
      if (layout.colors == 1) {
        o[0] = o[1] = o[2] = in[0];
      } else if (layout.colors == 3) {
        std::memcpy(o, in, 3);
      } else {
        o[0] = Ink(in[0], in[3]), o[1] = Ink(in[1], in[3]), o[2] = Ink(in[2], in[3]);
      }
      o[3] = layout.alpha ? in[layout.colors] : 255;
    }
  }
  return true;
}

const char* PlainName(std::size_t channels) {
  switch (channels) {
    case 1:
      return "taken as gray";
    case 3:
      return "taken as sRGB";
    case 4:
      return "taken as CMYK by the naive conversion";
    default:
      return "not drawn";
  }
}

}  // namespace

struct ProfileCache::Profile {
  cmsHPROFILE handle = nullptr;
  int channels = 0;
  int colorSpace = 0;                                      // Little CMS's PT_* code
  std::unordered_map<uint64_t, cmsHTRANSFORM> transforms;  // null: cannot be made

  ~Profile() {
    for (auto& [format, transform] : transforms)
      if (transform) cmsDeleteTransform(transform);
    if (handle) cmsCloseProfile(handle);
  }
};

// Values are clamped to 0..1 (NaN to 0), and alpha is left alone. CMYK uses the naive formula, so
// C = 0.2 and K = 0.5 give r = 0.8 × 0.5 = 0.4.
bool PlainColor(std::span<const double> v, Rgba* color) {
  auto at = [&](std::size_t i) { return std::isfinite(v[i]) ? std::clamp(v[i], 0.0, 1.0) : 0.0; };
  switch (v.size()) {
    case 1:
      color->r = color->g = color->b = at(0);
      return true;
    case 3:
      color->r = at(0), color->g = at(1), color->b = at(2);
      return true;
    case 4:
      color->r = (1 - at(0)) * (1 - at(3));
      color->g = (1 - at(1)) * (1 - at(3));
      color->b = (1 - at(2)) * (1 - at(3));
      return true;
    default:
      return false;
  }
}

// The alpha sample is taken off the channel count before the colour count is checked. Model 10
// with 5 channels gives 4 colours plus alpha; model 13 with 1 channel gives 0 colours and is
// refused.
std::optional<PixelLayout> ImageRecordLayout(uint8_t model, uint8_t channels) {
  const bool alpha = model == 9 || model == 10 || model == 13;
  const int colors = channels - (alpha ? 1 : 0);
  const bool fits = ((model == 0 && colors == 1) || ((model == 1 || model == 9) && colors == 3) ||
                     ((model == 2 || model == 10) && colors == 4) ||
                     ((model == 5 || model == 13) && colors >= 1 && colors <= 8));
  if (!fits) return std::nullopt;
  return PixelLayout{static_cast<uint8_t>(colors), alpha};
}

// The error string becomes the context's user data and leaves the unique_ptr only once the context
// exists, so a failed context does not leak it. Without the sRGB profile, Open refuses every
// profile.
ProfileCache::ProfileCache() {
  auto error = std::make_unique<std::string>();
  context_ = cmsCreateContext(nullptr, error.get());
  if (!context_) return;
  error.release();
  cmsSetLogErrorHandlerTHR(AsContext(context_), &KeepError);
  srgb_ = cmsCreate_sRGBProfileTHR(AsContext(context_));
}

// Profiles and their transforms go first, as they were made in the context; then the error string
// goes, then the context itself.
ProfileCache::~ProfileCache() {
  parts_.clear();
  embedded_.clear();
  if (srgb_) cmsCloseProfile(srgb_);
  if (context_) {
    delete &LastError(AsContext(context_));
    cmsDeleteContext(AsContext(context_));
  }
}

void ProfileCache::SetSource(IFixedPage* page, GetXPSICCDataFn fetch) {
  page_ = page;
  pageName_ = PageNameOf(page);
  fetch_ = fetch;
  // The part cache is trimmed only here, between pages, and then wholly; within one page it can
  // grow past kMaxParts.
  if (parts_.size() > kMaxParts) parts_.clear();
}

std::unique_ptr<ProfileCache::Profile> ProfileCache::Open(const void* bytes, std::size_t size,
                                                          const std::string& name) {
  if (!context_ || !srgb_) return nullptr;
  LastError(AsContext(context_)).clear();
  auto profile = std::make_unique<Profile>();
  profile->handle =
      cmsOpenProfileFromMemTHR(AsContext(context_), bytes, static_cast<cmsUInt32Number>(size));
  // The colour space is read from the header bytes: a signature outside every Little CMS one
  // would not be a valid value of its enumeration (cmsGetColorSpace hands it back as one).
  const auto* header = static_cast<const unsigned char*>(bytes);
  // Bytes 16..19 of an ICC header hold the data colour space signature, big-endian. They are read
  // only from a buffer of at least 20 bytes that Little CMS opened.
  const std::uint32_t raw = profile->handle && size >= 20
                                ? std::uint32_t{header[16]} << 24 |
                                      std::uint32_t{header[17]} << 16 |
                                      std::uint32_t{header[18]} << 8 | header[19]
                                : 0;
  if (profile->handle && raw != 0 && raw < 0x80000000u) {
    const auto space = static_cast<cmsColorSpaceSignature>(raw);
    profile->channels = cmsChannelsOfColorSpace(space);
    profile->colorSpace = _cmsLCMScolorSpace(space);
  }
  // A profile is accepted only with 1..15 channels and a known colour space code. Otherwise the
  // returned null drops the Profile, whose destructor closes the handle.
  if (profile->handle && profile->channels > 0 && profile->channels <= 15 &&
      profile->colorSpace > 0)
    return profile;
  Trace("colour profile " + name + " cannot be used (" +
        (LastError(AsContext(context_)).empty() ? "no colour space Little CMS converts from"
                                                : LastError(AsContext(context_))) +
        "); its colours are converted without it");
  return nullptr;
}

ProfileCache::Profile* ProfileCache::PartProfile(std::string_view uri) {
  // A missing or unusable part is kept as null under its key, so it is fetched and traced only
  // once.
  std::string key = ResourceKey(pageName_, uri);
  if (const auto it = parts_.find(key); it != parts_.end()) return it->second.get();
  BYTE* buffer = nullptr;
  DWORD size = 0;
  std::unique_ptr<Profile> profile;
  const std::string name(uri);
  if (fetch_ &&
      fetch_(&Allocate, &Release, page_, name.c_str(), nullptr, nullptr, &buffer, &size) &&
      buffer) {
    profile = Open(buffer, size, name);
    // Allocate used std::malloc, so the buffer is freed with std::free once Open returns.
    std::free(buffer);
  } else {
    Trace("colour profile " + name + " is missing; its colours are converted without it");
  }
  return (parts_[std::move(key)] = std::move(profile)).get();
}

ProfileCache::Profile* ProfileCache::EmbeddedProfile(std::span<const uint8_t> bytes) {
  if (bytes.size() > kMaxProfileBytes) {
    Trace("an image's colour profile is too large; its pixels are converted without it");
    return nullptr;
  }
  std::string key(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  if (const auto it = embedded_.find(key); it != embedded_.end()) return it->second.get();
  // When a new profile would pass the budget, every kept one is dropped first: 60 MiB kept plus 5
  // MiB new exceeds 64 MiB, so the cache restarts at 5 MiB.
  if (embeddedBytes_ + key.size() > kMaxEmbeddedBytes) {
    embedded_.clear();
    embeddedBytes_ = 0;
  }
  embeddedBytes_ += key.size();
  std::unique_ptr<Profile> profile = Open(bytes.data(), bytes.size(), "of an image");
  return (embedded_[std::move(key)] = std::move(profile)).get();
}

void* ProfileCache::TransformOf(Profile& profile, uint32_t inputFormat, uint32_t outputFormat,
                                uint32_t flags) {
  // The input format goes in the high 32 bits and the output format in the low. Flags are not in
  // the key: TransformRows sets COPY_ALPHA exactly when the input format carries an alpha sample,
  // and ConvertContextColor passes none.
  const uint64_t key = uint64_t{inputFormat} << 32 | outputFormat;
  if (const auto it = profile.transforms.find(key); it != profile.transforms.end())
    return it->second;
  LastError(AsContext(context_)).clear();
  cmsHTRANSFORM transform = cmsCreateTransformTHR(AsContext(context_), profile.handle, inputFormat,
                                                  srgb_, outputFormat, kIntent, kFlags | flags);
  if (!transform)
    Trace("a colour profile gives no transform to sRGB (" + LastError(AsContext(context_)) +
          "); its colours are converted without it");
  return profile.transforms[key] = transform;
}

bool ProfileCache::ConvertContextColor(std::string_view uri, std::span<const double> channels,
                                       Rgba* color) {
  Profile* profile = PartProfile(uri);
  // The colour must give exactly as many channels as the profile; otherwise the plain conversion
  // by count is taken.
  if (profile && profile->channels != static_cast<int>(channels.size())) {
    Trace("colour profile " + std::string(uri) + " has " + std::to_string(profile->channels) +
          " channels, a colour gives " + std::to_string(channels.size()) + "; " +
          PlainName(channels.size()));
    profile = nullptr;
  }
  if (profile) {
    const cmsUInt32Number input =
        COLORSPACE_SH(profile->colorSpace) | CHANNELS_SH(channels.size()) | BYTES_SH(2);
    if (cmsHTRANSFORM transform = TransformOf(*profile, input, TYPE_RGB_16, 0)) {
      cmsUInt16Number in[cmsMAXCHANNELS] = {};
      for (std::size_t i = 0; i < channels.size(); ++i) {
        // Each value is clamped to 0..1 (NaN to 0) and scaled to 16 bits, rounded: 0.5 gives
        // 32768.
        const double v = std::isfinite(channels[i]) ? std::clamp(channels[i], 0.0, 1.0) : 0.0;
        in[i] = static_cast<cmsUInt16Number>(std::lround(v * 65535));
      }
      cmsUInt16Number rgb[3] = {};
      cmsDoTransform(transform, in, rgb, 1);
      color->r = rgb[0] / 65535.0, color->g = rgb[1] / 65535.0, color->b = rgb[2] / 65535.0;
      return true;
    }
  }
  return PlainColor(channels, color);
}

bool ProfileCache::TransformImageToSrgb(std::span<const uint8_t> bytes, PixelLayout layout,
                                        const uint8_t* pixels, std::size_t stride, uint32_t width,
                                        uint32_t rows, uint8_t* out, std::size_t outStride) {
  // More than 8 colour samples are refused before any profile is looked at. Empty profile bytes
  // mean no profile, so the plain conversion by count applies.
  if (layout.colors == 0 || layout.colors > 8) return false;
  Profile* profile = bytes.empty() ? nullptr : EmbeddedProfile(bytes);
  return TransformRows(profile, "an image's colour profile", layout, pixels, stride, width, rows,
                       out, outStride);
}

bool ProfileCache::TransformImageWithPartToSrgb(std::string_view uri, PixelLayout layout,
                                                const uint8_t* pixels, std::size_t stride,
                                                uint32_t width, uint32_t rows, uint8_t* out,
                                                std::size_t outStride) {
  if (layout.colors == 0 || layout.colors > 8) return false;
  return TransformRows(PartProfile(uri), "colour profile " + std::string(uri), layout, pixels,
                       stride, width, rows, out, outStride);
}

bool ProfileCache::TransformRows(Profile* profile, const std::string& name, PixelLayout layout,
                                 const uint8_t* pixels, std::size_t stride, uint32_t width,
                                 uint32_t rows, uint8_t* out, std::size_t outStride) {
  if (profile && profile->channels != layout.colors) {
    Trace(name + " has " + std::to_string(profile->channels) + " channels, an image's pixels " +
          std::to_string(layout.colors) + "; " + PlainName(layout.colors));
    profile = nullptr;
  }
  cmsHTRANSFORM transform = nullptr;
  if (profile) {
    // Samples are 8-bit, with the alpha as one extra channel after the colours;
    // cmsFLAGS_COPY_ALPHA has Little CMS carry it into the output's A byte.
    const cmsUInt32Number input = COLORSPACE_SH(profile->colorSpace) | CHANNELS_SH(layout.colors) |
                                  BYTES_SH(1) | EXTRA_SH(layout.alpha ? 1 : 0);
    transform = TransformOf(*profile, input, TYPE_RGBA_8, layout.alpha ? cmsFLAGS_COPY_ALPHA : 0);
  }
  if (!transform) return PlainPixels(layout, pixels, stride, width, rows, out, outStride);
  // The transform runs over width pixels per line and rows lines, with the byte strides between
  // lines of input and output. The last two arguments, the plane strides, are 0 for interleaved
  // samples.
  cmsDoTransformLineStride(transform, pixels, out, width, rows,
                           static_cast<cmsUInt32Number>(stride),
                           static_cast<cmsUInt32Number>(outStride), 0, 0);
  // Without an input alpha the transform leaves the output's A byte unwritten, so it is filled
  // with 255 here.
  if (!layout.alpha)
    for (uint32_t y = 0; y < rows; ++y)
      for (uint32_t x = 0; x < width; ++x) out[y * outStride + 4 * x + 3] = 255;
  return true;
}

}  // namespace kx::maker
