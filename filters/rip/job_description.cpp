/*
 * Builds the job description block by zero-filling it and writing its size, both names, the job id
 * and the constant 1 at the offsets kxmaker.h gives; whatever is not written stays 0.
 */
#include "job_description.h"

#include <algorithm>

namespace kx {
namespace {

constexpr DWORD kFlags = 1032;
constexpr std::size_t kMaxName = 255;

void PutUInt32(JobDescription& block, DWORD offset, DWORD value) {
  // Little-endian: 0x00000408 becomes 08 04 00 00.
  for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

void PutName(JobDescription& block, DWORD offset, std::u16string_view name) {
  // Names are cut to 255 characters, and each character is stored as two bytes, low byte first.
  const std::size_t length = std::min(name.size(), kMaxName);
  for (std::size_t i = 0; i < length; ++i) {
    block[offset + 2 * i] = static_cast<BYTE>(name[i]);
    block[offset + 2 * i + 1] = static_cast<BYTE>(name[i] >> 8);
  }
}

}  // namespace

JobDescription MakeJobDescription(std::u16string_view printerName, std::u16string_view documentName,
                                  DWORD jobId) {
  JobDescription block{};
  PutUInt32(block, 0, kKxJobDescriptionSize);
  PutName(block, kKxJobDescriptionPrinterName, printerName);
  PutName(block, kKxJobDescriptionDocumentName, documentName);
  PutUInt32(block, kKxJobDescriptionJobId, jobId);
  // The field at byte 1032 always gets 1.
  PutUInt32(block, kFlags, 1);
  return block;
}

}  // namespace kx
