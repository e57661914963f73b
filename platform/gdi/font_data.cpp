// GetFontData over the bytes of the selected font's file: the file, the collection it lives
// in, or one table of the font's own table directory.
#include <cstring>

#include "gdi_objects.h"
#include "winbase.h"

namespace kx::gdi {
namespace {

// "ttcf" as its four bytes in memory order.
constexpr DWORD kCollectionTag = 0x66637474;

bool IsCollection(const std::vector<std::uint8_t>& file) {
  return file.size() >= 12 && std::memcmp(file.data(), "ttcf", 4) == 0;
}

// Where the font's own offset table starts in its file, or false when the file says nothing
// sound about it.
bool FontStart(const Font& font, std::size_t* start) {
  const auto& file = *font.file;
  if (!IsCollection(file)) {
    *start = 0;
    return true;
  }
  std::uint32_t count = ReadBe32(file.data() + 8);
  std::size_t entry = 12 + 4 * static_cast<std::size_t>(font.faceIndex);
  if (font.faceIndex >= count || entry + 4 > file.size()) return false;
  *start = ReadBe32(file.data() + entry);
  return *start + 12 <= file.size();
}

// The table's bytes within the file, by the font's table directory.
bool FindTable(const Font& font, DWORD tag, std::size_t* offset, std::size_t* length) {
  const auto& file = *font.file;
  std::size_t start = 0;
  if (!FontStart(font, &start)) return false;
  std::size_t tables = ReadBe16(file.data() + start + 4);
  if (start + 12 + 16 * tables > file.size()) return false;
  for (std::size_t i = 0; i < tables; ++i) {
    const std::uint8_t* record = file.data() + start + 12 + 16 * i;
    if (std::memcmp(record, &tag, 4) != 0) continue;
    *offset = ReadBe32(record + 8);
    *length = ReadBe32(record + 12);
    return *offset <= file.size() && *length <= file.size() - *offset;
  }
  return false;
}

bool Locate(const Font& font, DWORD table, std::size_t* offset, std::size_t* length) {
  const auto& file = *font.file;
  if (table == kCollectionTag) {
    *offset = 0;
    *length = file.size();
    return IsCollection(file);
  }
  if (table == 0) {
    if (!FontStart(font, offset)) return false;
    *length = file.size() - *offset;
    return true;
  }
  return FindTable(font, table, offset, length);
}

}  // namespace
}  // namespace kx::gdi

using namespace kx::gdi;

extern "C" DWORD GetFontData(HDC hdc, DWORD dwTable, DWORD dwOffset, PVOID pvBuffer,
                             DWORD cjBuffer) {
  Font* font = SelectedFont(hdc);
  if (!font) return GDI_ERROR;
  std::size_t offset = 0;
  std::size_t length = 0;
  if (!Locate(*font, dwTable, &offset, &length) || dwOffset > length ||
      length - dwOffset >= GDI_ERROR) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return GDI_ERROR;
  }
  std::size_t available = length - dwOffset;
  if (!pvBuffer || cjBuffer == 0) return static_cast<DWORD>(available);
  std::size_t copied = std::min<std::size_t>(available, cjBuffer);
  std::memcpy(pvBuffer, font->file->data() + offset + dwOffset, copied);
  return static_cast<DWORD>(copied);
}
