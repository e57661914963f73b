// Manual duplex: the backs of the sheets, each written as a PWG Raster file of its own for the
// second pass, which the user starts after turning the printed stack over (driver/README.md,
// "Manual duplex"). The manual-duplex pages of a job alternate front, back: the fronts go to the
// job's own stream, the back of sheet n to "back-NNNN.pwg" in a private directory (0700, files
// 0600) made under $TMPDIR (else /tmp) at the first back. Backs of short-edge jobs are turned a
// half turn, spooled row by row through an unnamed scratch file so memory stays at one row.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "encoder_functions.h"

namespace kx::maker {

class SecondPass {
 public:
  explicit SecondPass(const EncoderFunctions& encoder) : encoder_(encoder) {}
  ~SecondPass() { DropOpenBack(); }
  SecondPass(const SecondPass&) = delete;
  SecondPass& operator=(const SecondPass&) = delete;

  // Whether the next manual-duplex page is a back (the sheet's front has been printed).
  bool NextIsBack() const { return sides_ % 2 == 1; }
  // The front of a new sheet goes to the job's stream; its page values serve a blank back.
  void CountFront(const KxEncoderPage& page) {
    lastFront_ = page;
    ++sides_;
  }

  // A back: opens its file and encoder stream. turned: printed a half turn round.
  bool BeginBack(const KxEncoderPage& page, bool turned, KxEncoderGeometry* geometry);
  bool WriteRows(const uint8_t* rows, uint32_t count);
  // Completes the file; *path is its Windows path (backslashes), at most 259 characters.
  bool EndBack(std::u16string* path);

  // True when the last sheet has a front only; BlankBack then writes its white back.
  bool NeedsBlankBack() const { return NextIsBack(); }
  bool BlankBack(std::u16string* path);
  // Removes a back that was begun and not ended (a job cut short).
  void DropOpenBack();

  const std::string& directory() const { return directory_; }

 private:
  bool MakeDirectory();
  bool WriteTurnedRows();
  void Abandon();
  static int TakeEncoded(void* context, const uint8_t* bytes, std::size_t count);

  const EncoderFunctions& encoder_;  // the job's, bound before the first page
  KxEncoderPage lastFront_{};
  uint32_t sides_ = 0;
  std::string directory_;
  std::string file_;  // the back being written
  int fd_ = -1;
  void* stream_ = nullptr;  // the back's encoder
  bool turned_ = false;
  std::FILE* spool_ = nullptr;  // rows of a turned back, top to bottom
  KxEncoderGeometry geometry_{};
  uint32_t channels_ = 0;
  bool failed_ = false;
};

}  // namespace kx::maker
