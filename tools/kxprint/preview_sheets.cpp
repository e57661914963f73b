/*
 * Splits a stream of PNG pictures laid end to end into one file per sheet. WriteSheets checks each
 * 8-byte signature and opens an OutputFile named by SheetName. CopyPicture then copies chunk by
 * chunk, up to IEND, into that file's temporary path. Files are committed only after every picture
 * is written, so one failure leaves none. CheckSheetPattern and NumbersSheets read the name
 * pattern with the same escape rules SheetName applies. PreviewStream creates the empty temporary
 * file the stream is written into and deletes it when destroyed.
 */
#include "preview_sheets.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "output_file.h"
#include "package_error.h"

namespace kx::kxprint {
namespace {

constexpr std::array<char, 8> kPngSignature = {'\x89', 'P', 'N', 'G', '\r', '\n', '\x1a', '\n'};
constexpr std::uint32_t kMaxChunk = 0x7fffffff;  // PNG's own limit on a chunk's length

// Reads four bytes as a big-endian unsigned number; for example, 00 00 01 02 gives 258.
std::uint32_t BigEndian(const char* bytes) {
  std::uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
  return value;
}

// Copies exactly count bytes in steps of at most 64 KiB (70000 bytes go as 65536, then 4464).
// Returns false if the input ends early or a write fails.
bool Copy(std::istream& in, std::ostream& out, std::uint64_t count) {
  char buffer[1 << 16];
  while (count > 0) {
    const auto step = static_cast<std::streamsize>(std::min<std::uint64_t>(count, sizeof buffer));
    if (!in.read(buffer, step) || !out.write(buffer, step)) return false;
    count -= static_cast<std::uint64_t>(step);
  }
  return true;
}

// One picture, from its signature to its IEND chunk; false when the stream breaks off.
bool CopyPicture(std::istream& in, std::ostream& out) {
  for (;;) {
    char head[8];
    // Each chunk head is a 4-byte length and a 4-byte type. The data and a 4-byte CRC follow,
    // hence length + 4.
    if (!in.read(head, 8) || !out.write(head, 8)) return false;
    const std::uint32_t length = BigEndian(head);
    if (length > kMaxChunk || !Copy(in, out, std::uint64_t{length} + 4)) return false;
    if (std::memcmp(head + 4, "IEND", 4) == 0) return true;
  }
}

}  // namespace

std::string CheckSheetPattern(const std::string& pattern) {
  // Steps past the character after each '%', so "%%d" is a literal "%d" and not a sheet number.
  for (std::size_t i = pattern.find('%'); i != std::string::npos; i = pattern.find('%', i + 2))
    if (i + 1 == pattern.size() || (pattern[i + 1] != 'd' && pattern[i + 1] != '%'))
      return "-o " + pattern + ": a preview's name takes %d (the sheet number) or %% only";
  return {};
}

bool NumbersSheets(const std::string& pattern) {
  for (std::size_t i = pattern.find('%'); i != std::string::npos; i = pattern.find('%', i + 2))
    if (i + 1 < pattern.size() && pattern[i + 1] == 'd') return true;
  return false;
}

std::string SheetName(const std::string& pattern, unsigned sheet) {
  std::string name;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%' || i + 1 == pattern.size()) {
      name += pattern[i];
    } else if (pattern[++i] == 'd') {
      name += std::to_string(sheet);
    } else {
      name += pattern[i];
    }
  }
  return name;
}

std::string WriteSheets(const std::string& stream, const std::string& pattern) {
  std::ifstream in(stream, std::ios::binary);
  if (!in) return stream + ": cannot read the preview";
  std::vector<std::unique_ptr<pipeline::OutputFile>> sheets;
  try {
    const bool numbered = NumbersSheets(pattern);
    // The loop ends when fewer than 8 bytes remain. An empty stream therefore yields no files and
    // no error.
    for (std::array<char, 8> signature; in.read(signature.data(), 8);) {
      if (signature != kPngSignature) return stream + ": the preview is not a PNG stream";
      if (!numbered && !sheets.empty()) break;  // a name without %d takes the first sheet
      sheets.push_back(std::make_unique<pipeline::OutputFile>(
          SheetName(pattern, static_cast<unsigned>(sheets.size() + 1))));
      std::ofstream out(sheets.back()->TemporaryPath(), std::ios::binary | std::ios::trunc);
      if (!out.write(signature.data(), 8) || !CopyPicture(in, out) || !out.flush())
        return sheets.back()->Path() + ": the preview could not be written";
    }
    // gcount is nonzero when a partial signature was left after the last picture.
    if (numbered && in.gcount() != 0) return stream + ": the preview ends inside a picture";
    for (const auto& sheet : sheets) sheet->Commit();
  } catch (const xps::PackageError& error) {
    return error.message;
  }
  return {};
}

PreviewStream::PreviewStream() {
  std::error_code error;
  std::string path = std::filesystem::temp_directory_path(error).string() + "/kxprint-XXXXXX";
  if (error) return;
  // mkstemp replaces the XXXXXX and creates the file. Only its name is kept: the descriptor is
  // closed, and path_ stays empty on failure.
  const int fd = mkstemp(path.data());
  if (fd < 0) return;
  close(fd);
  path_ = std::move(path);
}

PreviewStream::~PreviewStream() {
  if (!path_.empty()) std::remove(path_.c_str());
}

}  // namespace kx::kxprint
