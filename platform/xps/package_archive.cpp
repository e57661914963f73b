/*
 * Opens a ZIP package read-only, indexes its entries by part name and reads parts back, joining
 * interleaved pieces in number order. Open stats the file, sets the inflate budget from its size,
 * opens it with libzip and runs Index before returning, so Find and every read see a full index.
 * ItemCursor reads one item's pieces in turn through the archive's single zip handle, taking the
 * archive's mutex for each read and close, and every inflated byte counts against one total shared
 * by all cursors of an archive.
 */
#include "package_archive.h"

#include <sys/stat.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>

#include "part_name.h"
#include "piece_name.h"
#include "xps_schema.h"

namespace kx::xps {
namespace {

// The pieces found under one part name while indexing.
struct ItemEntries {
  // The part name with its leading slash, taken from the piece prefix.
  std::string name;
  std::map<std::uint32_t, std::uint64_t> pieces;  // number -> entry
  // Numbers of the pieces marked last; a complete item has exactly one.
  std::vector<std::uint32_t> lastNumbers;
};

// Skips entries with no name, directory entries ending in '/', and anything whose first eight
// characters match "[trash]/" by PartNameKey.
bool IsIgnoredItem(std::string_view itemName) {
  return itemName.empty() || itemName.back() == '/' ||
         PartNameKey(itemName.substr(0, 8)) == "[trash]/";
}

// Asks libzip for the message of an error code and frees its error object before returning the
// text.
std::string ZipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace

PackageArchive::PackageArchive(std::string path, std::shared_ptr<ErrorLog> log)
    : path_(std::move(path)), log_(std::move(log)) {}

PackageArchive::~PackageArchive() {
  if (zip_) zip_discard(zip_);
}

std::uint64_t InflateBudget::For(std::uint64_t packageBytes) const {
  // The test keeps floor + ratio * packageBytes from overflowing: with floor 64, ratio 10 and cap
  // 1000 the threshold is (1000 - 64) / 10 = 93, so 50 bytes give 64 + 500 = 564 and 100 bytes
  // give the cap of 1000.
  const std::uint64_t scaled =
      packageBytes > (cap - std::min(cap, floor)) / std::max<std::uint64_t>(ratio, 1)
          ? cap
          : floor + ratio * packageBytes;
  return std::min(cap, scaled);
}

std::shared_ptr<PackageArchive> PackageArchive::Open(const std::string& path,
                                                     std::shared_ptr<ErrorLog> log,
                                                     const InflateBudget& budget) {
  std::shared_ptr<PackageArchive> archive(new PackageArchive(path, std::move(log)));
  struct stat status {};
  // A path that cannot be stat'ed is reported as a missing part, with the system's reason.
  if (stat(path.c_str(), &status) != 0)
    ThrowPackageError(kMissingPart, path + ": " + std::strerror(errno));
  if (!S_ISREG(status.st_mode)) ThrowPackageError(kInvalidPackage, path + ": not a regular file");
  // The budget is fixed once, from the size of the file on disk, before any entry is read.
  archive->budget_ = budget.For(static_cast<std::uint64_t>(status.st_size));

  int code = 0;
  archive->zip_ = zip_open(path.c_str(), ZIP_RDONLY, &code);
  if (!archive->zip_) {
    // These two codes get a plain reason; every other code uses libzip's own message.
    const bool notZip = code == ZIP_ER_NOZIP || code == ZIP_ER_INCONS;
    ThrowPackageError(
        kInvalidPackage,
        path + ": " + (notZip ? "not a ZIP archive, or a truncated one" : ZipErrorText(code)));
  }
  archive->Index();
  return archive;
}

void PackageArchive::Index() {
  std::unordered_map<std::string, ItemEntries> pieces;  // only while indexing
  const zip_int64_t count = zip_get_num_entries(zip_, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    // The name as the ZIP rules decide it: UTF-8 when the entry is flagged so, CP437 otherwise.
    // Lookups use only this form, so no two encodings of one text can stand for each other.
    const char* decided = zip_get_name(zip_, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_STRICT);
    // An entry whose name cannot be decided under these rules becomes empty and is then ignored.
    const std::string_view itemName = decided ? decided : "";
    if (IsIgnoredItem(itemName)) continue;
    const auto piece = ParsePieceName(itemName);
    // Pieces are filed under their prefix, so all pieces of one part share a name and a key.
    const std::string name = "/" + std::string(piece ? piece->prefix : itemName);
    std::string key = PartNameKey(name);
    // The content types item is exempt from the part name rules; every other name must pass them.
    if (key != PartNameKey("/" + std::string(kContentTypesItem)) && !IsValidPartName(name))
      ThrowPackageError(kInvalidPackage,
                        path_ + ": item \"" + std::string(itemName) + "\" is no valid part name");
    if (!piece) {
      // A plain item is stored at once; a second entry with the same key stops indexing with an
      // error.
      if (!items_.emplace(std::move(key), ItemOf(name, {static_cast<std::uint64_t>(i)})).second)
        ThrowPackageError(kInvalidPackage, path_ + ": duplicate part name " + name);
      continue;
    }
    ItemEntries& item = pieces[key];
    item.name = name;
    if (!item.pieces.emplace(piece->number, static_cast<std::uint64_t>(i)).second)
      Fail(kInvalidPackage, name, "piece " + std::to_string(piece->number) + " appears twice");
    if (piece->last) item.lastNumbers.push_back(piece->number);
  }

  for (auto& [key, entry] : pieces) {
    // A name used both by a plain item and by pieces is a duplicate too.
    if (items_.contains(key))
      ThrowPackageError(kInvalidPackage, path_ + ": duplicate part name " + entry.name);
    // Numbers are map keys and so distinct, so one last piece whose number is both the highest and
    // one less than the count means pieces 0 to last are all there: {0, 1, 2} ending at 2 passes,
    // while {0, 2} ending at 2 fails because 3 is not 2.
    const bool complete = entry.lastNumbers.size() == 1 &&
                          entry.lastNumbers.front() + 1 == entry.pieces.size() &&
                          entry.pieces.rbegin()->first == entry.lastNumbers.front();
    if (!complete) Fail(kInvalidPackage, entry.name, "its interleaved pieces are incomplete");
    std::vector<std::uint64_t> entries;
    // The map is ordered by number, so entries lists the pieces in reading order.
    for (const auto& [number, index] : entry.pieces) entries.push_back(index);
    items_.emplace(key, ItemOf(entry.name, std::move(entries)));
  }
}

PackageItem PackageArchive::ItemOf(std::string name, std::vector<std::uint64_t> entries) const {
  PackageItem item{std::move(name), std::move(entries), 0, false};
  // size is the sum of the pieces' uncompressed sizes as the archive records them; stored is set
  // from each piece in turn, so the last piece decides it.
  for (std::uint64_t index : item.pieces) {
    zip_stat_t stat;
    if (zip_stat_index(zip_, index, 0, &stat) != 0)
      Fail(kInvalidPackage, item.name, zip_strerror(zip_));
    item.size += stat.size;
    item.stored = stat.comp_method == ZIP_CM_STORE;
  }
  return item;
}

std::optional<PackageItem> PackageArchive::Find(std::string_view partName) const {
  // Lookup uses the same PartNameKey as indexing, so any spelling with that key finds the item,
  // which is returned as a copy.
  const auto found = items_.find(PartNameKey(partName));
  if (found == items_.end()) return std::nullopt;
  return found->second;
}

void PackageArchive::Inflated(const std::string& part, std::uint64_t bytes) const {
  // Once the total passes budget_, every further call fails; budget_ >> 20 gives whole MiB for the
  // message, so 1.5 MiB shows as 1.
  inflated_ += bytes;
  if (inflated_ > budget_)
    Fail(kPartTooLarge, part,
         "the package inflates to more than " + std::to_string(budget_ >> 20) +
             " MiB, the limit for a package of its size");
}

std::string PackageArchive::ReadAll(const PackageItem& item, std::size_t limit) const {
  // A recorded size above limit fails before any byte is read.
  if (item.size > limit) Fail(kPartTooLarge, item.name, "part too large");
  // The sizes in the archive are not trusted: the read itself is bounded too.
  std::string bytes(static_cast<std::size_t>(item.size), '\0');
  ItemCursor cursor(shared_from_this(), item);
  std::size_t filled = 0;
  for (;;) {
    if (filled == bytes.size()) {
      // The buffer stops growing at limit + 1 bytes, so filling it means the part is larger than
      // limit.
      if (bytes.size() >= limit + 1) Fail(kPartTooLarge, item.name, "part too large");
      // Grows to twice its size plus 4096, capped at limit + 1: a recorded size of 0 with limit
      // 10000 grows 0, 4096, 10001.
      bytes.resize(std::min(limit + 1, bytes.size() * 2 + 4096));
    }
    const std::size_t got = cursor.Read(
        {reinterpret_cast<std::uint8_t*>(bytes.data()) + filled, bytes.size() - filled});
    // A zero read means every piece has been consumed.
    if (got == 0) break;
    filled += got;
  }
  if (filled > limit) Fail(kPartTooLarge, item.name, "part too large");
  bytes.resize(filled);
  return bytes;
}

void PackageArchive::Fail(HRESULT code, const std::string& part, const std::string& problem) const {
  ThrowPackageError(code, path_ + ": " + part + ": " + problem);
}

ItemCursor::ItemCursor(std::shared_ptr<const PackageArchive> archive, const PackageItem& item)
    : archive_(std::move(archive)), item_(item) {}

ItemCursor::~ItemCursor() {
  // Closing touches the shared zip handle, so it takes the same lock as Read.
  std::lock_guard lock(archive_->mutex_);
  CloseFile();
}

void ItemCursor::CloseFile() {
  if (file_) zip_fclose(file_);
  file_ = nullptr;
}

std::size_t ItemCursor::Read(std::span<std::uint8_t> buffer) {
  std::lock_guard lock(archive_->mutex_);
  // Each call returns bytes from one piece only and may return fewer than asked; when a piece runs
  // out, the next one is opened in the same call.
  while (piece_ < item_.pieces.size()) {
    if (!file_) {
      file_ = zip_fopen_index(archive_->zip_, item_.pieces[piece_], 0);
      if (!file_) archive_->Fail(kInvalidPackage, item_.name, zip_strerror(archive_->zip_));
    }
    const zip_int64_t got = zip_fread(file_, buffer.data(), buffer.size());
    if (got < 0) {
      // The message is copied before CloseFile, which frees the file it came from.
      const std::string problem = zip_file_strerror(file_);
      CloseFile();
      archive_->Fail(kInvalidPackage, item_.name, problem);
    }
    if (got > 0) archive_->Inflated(item_.name, static_cast<std::uint64_t>(got));
    // An empty buffer returns 0 without moving on to the next piece.
    if (got > 0 || buffer.empty()) return static_cast<std::size_t>(got);
    CloseFile();
    ++piece_;
  }
  return 0;
}

}  // namespace kx::xps
