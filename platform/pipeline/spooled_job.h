// SpooledJob: a print job's place in the in-process spooler for the length of one run. Registers
// the printer (its driver directory by the usual rule) and a job with the input's file name,
// the user running the program and the time now; removes the job when it ends, so the filters
// see through GetJobW what a spooled job shows.
#pragma once

#include <string>

#include "winerror.h"

namespace kx::pipeline {

class SpooledJob {
 public:
  // Throws HResultError when the spooler refuses the printer or the job.
  SpooledJob(const std::string& printerName, const std::string& input);
  ~SpooledJob();
  SpooledJob(const SpooledJob&) = delete;
  SpooledJob& operator=(const SpooledJob&) = delete;

  DWORD Id() const { return id_; }

 private:
  DWORD id_ = 0;
};

// The user running the program: the effective user's name, else $USER, else empty.
std::string CurrentUserName();

}  // namespace kx::pipeline
