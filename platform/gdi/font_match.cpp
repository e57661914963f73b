/*
 * Turns a LOGFONTW into the bytes of a font file and a face index. The face name is trimmed and
 * keyed with its boldness, slant and character set, and a process-wide cache is looked up under
 * one mutex; on a miss fontconfig is asked for the family, then for sans-serif. Each file is read
 * whole once per path and its bytes shared by every answer that names it. Neither cache is ever
 * emptied, and failures are not cached, so they are retried.
 */
#include "font_match.h"

#include <fontconfig/fontconfig.h>

#include <fstream>
#include <iterator>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "kx/utf16.h"
#include "winbase.h"

namespace kx::gdi {
namespace {

// Font files larger than this are not fonts an overlay can embed.
constexpr std::streamsize kMaxFontFileBytes = 64 << 20;

// byRequest maps a request key to its answer, files a path to its bytes; both are guarded by
// mutex, which ReadFontFile and Match expect their caller to hold.
struct Cache {
  std::mutex mutex;
  std::unordered_map<std::string, ResolvedFont> byRequest;
  std::unordered_map<std::string, FontFile> files;
};

Cache& TheCache() {
  static Cache* cache = new Cache;  // outlives every thread that may still ask
  return *cache;
}

// Only files read in full are cached; files under 12 bytes or over 64 MiB are refused, and a path
// that fails is tried again next time.
FontFile ReadFontFile(Cache& cache, const std::string& path) {
  auto found = cache.files.find(path);
  if (found != cache.files.end()) return found->second;
  std::ifstream in(path, std::ios::binary | std::ios::ate);
  if (!in) return nullptr;
  std::streamsize size = in.tellg();
  if (size < 12 || size > kMaxFontFileBytes) return nullptr;
  auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<std::size_t>(size));
  in.seekg(0);
  if (!in.read(reinterpret_cast<char*>(bytes->data()), size)) return nullptr;
  FontFile file = std::move(bytes);
  cache.files.emplace(path, file);
  return file;
}

// fontconfig's best match for family, or false when it names no readable file.
bool Match(Cache& cache, const std::string& family, const LOGFONTW& logFont,
           ResolvedFont* resolved) {
  FcPattern* pattern = FcPatternCreate();
  if (!pattern) return false;
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  // Weights from 600 up ask for bold, others regular: 700 is bold, 400 and 0 regular, the same
  // threshold the cache key uses.
  FcPatternAddInteger(pattern, FC_WEIGHT,
                      logFont.lfWeight >= 600 ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, logFont.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (const char* lang = CharsetLanguage(logFont.lfCharSet)) {
    FcPatternAddString(pattern, FC_LANG, reinterpret_cast<const FcChar8*>(lang));
  }
  // Config substitutions and then defaults fill the pattern before matching.
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  FcChar8* path = nullptr;
  int index = 0;
  bool found = FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path;
  if (found) {
    // When the match has no FC_INDEX, index stays 0.
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    resolved->file = ReadFontFile(cache, reinterpret_cast<const char*>(path));
    // Only the low 16 bits of the fontconfig index are kept as the face index.
    resolved->faceIndex = static_cast<std::uint32_t>(index) & 0xFFFF;
    found = resolved->file != nullptr;
  }
  FcPatternDestroy(match);
  return found;
}

}  // namespace

const char* CharsetLanguage(BYTE charset) {
  switch (charset) {
    case SHIFTJIS_CHARSET:
      return "ja";
    case HANGUL_CHARSET:
      return "ko";
    case GB2312_CHARSET:
      return "zh-cn";
    case CHINESEBIG5_CHARSET:
      return "zh-tw";
    case GREEK_CHARSET:
      return "el";
    case TURKISH_CHARSET:
      return "tr";
    case HEBREW_CHARSET:
      return "he";
    case ARABIC_CHARSET:
      return "ar";
    case BALTIC_CHARSET:
      return "lt";
    case RUSSIAN_CHARSET:
      return "ru";
    case THAI_CHARSET:
      return "th";
    case EASTEUROPE_CHARSET:
      return "pl";
    default:
      return nullptr;
  }
}

bool ResolveFontFile(const LOGFONTW& logFont, ResolvedFont* resolved) {
  // The name is read no further than the fixed array; with no terminator the whole array is the
  // name.
  std::u16string_view face(logFont.lfFaceName, LF_FACESIZE);
  face = face.substr(0, face.find(u'\0'));
  if (!face.empty() && face.front() == u'@') face.remove_prefix(1);  // vertical writing
  std::string family = Utf16ToUtf8(face);
  // The key is the family, a newline, then 1 or 0 for bold, 1 or 0 for italic, and the charset
  // number: a bold, upright request for Arial with charset 0 gives "Arial\n100".
  std::string key = family + '\n' + std::to_string(logFont.lfWeight >= 600) +
                    std::to_string(logFont.lfItalic != 0) + std::to_string(logFont.lfCharSet);
  Cache& cache = TheCache();
  // The lock is held through fontconfig and file reads, so concurrent lookups wait for each other.
  std::lock_guard lock(cache.mutex);
  auto found = cache.byRequest.find(key);
  if (found != cache.byRequest.end()) {
    *resolved = found->second;
    return true;
  }
  // fontconfig's own rules turn a family it lacks into a metric-compatible one; when even
  // that names nothing readable the default sans font stands in.
  if (!FcInit() || (!Match(cache, family, logFont, resolved) &&
                    !Match(cache, "sans-serif", logFont, resolved))) {
    SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  // The answer is cached under the requested key even when sans-serif supplied it.
  cache.byRequest.emplace(std::move(key), *resolved);
  return true;
}

}  // namespace kx::gdi
