// Where the assistant prints the second pass, and how: the listed PWG Raster files, each a
// stream of its own, joined into one stream (the first signature kept, the others dropped).
#pragma once

#include <string>
#include <vector>

namespace kx::assistant {

struct OutputTarget {
  enum class Kind { None, File, Queue } kind = Kind::None;
  std::string name;  // the file path or the CUPS queue
};

// "--output" when given, else $KXMD_OUTPUT, else the CUPS queue of a CUPS filter's
// environment ($PRINTER). "cups:NAME" names a queue; anything else is a file.
OutputTarget ChooseOutput(const std::string& option);

// Checks that every file starts with the PWG Raster signature. Returns an error or "".
std::string CheckPwgFiles(const std::vector<std::string>& files);

// A regular file that already holds a PWG stream gets the pages appended to that stream;
// anything else (a new or empty file, a device, a FIFO) gets a stream of its own.
std::string SendToFile(const std::vector<std::string>& files, const std::string& path);
// One job of type image/pwg-raster on the queue, through the local CUPS server.
std::string SendToQueue(const std::vector<std::string>& files, const std::string& queue);

}  // namespace kx::assistant
