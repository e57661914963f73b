// Which filter ends kxprint's chain: XPS, printer data or its preview, by --format, the
// output's extension or --stop-after.
#include "output_kind.h"

#include <gtest/gtest.h>

namespace kx::kxprint {
namespace {

// Builds five filters at indexes 0 to 4, with kxrip last. In the cases, index 3 (kxfinish) ends a
// chain that writes XPS, and index 4 (kxrip) ends one that writes printer data or its preview.
pipeline::PipelineConfig Chain() {
  pipeline::PipelineConfig config;
  for (const char* name : {"kxprep", "kxorder", "kxlayout", "kxfinish"})
    config.filters.push_back({name, "", {}, true});
  config.filters.push_back({"kxrip", "", {}, false});
  return config;
}

TEST(OutputKind, ChoosesTheLastFilterOrSaysWhyNot) {
  struct Case {
    const char* output;
    const char* format;
    const char* stopAfter;
    int index;
    const char* error;
  } cases[] = {
      {"out.xps", "", "", 3, ""},
      {"out.OXPS", "", "", 3, ""},
      {"out.pwg", "", "", 4, ""},
      {"dir.pwg/out", "", "", 3, ""},
      {"out.bin", "", "", 3, ""},
      {"out.bin", "pwg", "", 4, ""},
      {"out.pwg", "xps", "", 3, ""},
      {"out.bin", "", "kxrip", 4, ""},
      {"out.xps", "", "kxlayout", 2, ""},
      {"out.pwg", "", "kxlayout", -1, "--stop-after kxlayout writes XPS, not PWG Raster"},
      {"out.xps", "", "kxrip", -1, "--stop-after kxrip writes printer data, not XPS"},
      {"out.xps", "pdf", "", -1, "--format: 'pdf' is not xps, pwg or png"},
      // A preview is the printer's data, pictured.
      {"out.PNG", "", "", 4, ""},
      {"out.xps", "png", "", 4, ""},
      {"out.png", "xps", "", 3, ""},
      {"out.png", "", "kxlayout", -1, "--stop-after kxlayout writes XPS, not sheets to preview"},
      {"out.xps", "", "kxnone", -1,
       "--stop-after: no filter named 'kxnone' (the chain is kxprep, kxorder, kxlayout, "
       "kxfinish, kxrip)"},
  };
  // --format outranks the extension: "out.bin" ends at 3, but with "pwg" it ends at 4. Extensions
  // match in either case ("out.OXPS", "out.PNG"). In "dir.pwg/out" only the file's own extension
  // counts. A conflict gives index -1 with the message.
  for (const Case& c : cases) {
    CommandLine line;
    line.output = c.output;
    line.format = c.format;
    line.stopAfter = c.stopAfter;
    const LastFilter last = ChooseLastFilter(line, Chain());
    // Each message names all three inputs so the failing case can be found.
    EXPECT_EQ(last.index, c.index) << c.output << " " << c.format << " " << c.stopAfter;
    EXPECT_EQ(last.error, c.error) << c.output << " " << c.format << " " << c.stopAfter;
  }
}

}  // namespace
}  // namespace kx::kxprint
