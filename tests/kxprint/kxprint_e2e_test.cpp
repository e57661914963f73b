// kxprint as a user runs it: real documents in, and the result checked by reading it back and
// rendering it with libgxps (xpstopng) beside the input.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>

#include "kx/com_object.h"
#include "kx/unique_bstr.h"
#include "kx/utf16.h"
#include "kxprint_runs.h"
#include "package_builder.h"
#include "package_reader.h"
#include "part_pump.h"
#include "shell_command.h"
#include "test_filter_module.h"

namespace kx::test {
namespace {

// Renders document `document` of the package; empty when libgxps cannot read it.
std::map<std::string, std::string> Render(const std::string& package, int document) {
  // xpstopng writes one picture per page under the "page" prefix into the directory from
  // TemporaryPath; the map is keyed by file name, and -d picks the document counted from 1.
  const std::string directory = TemporaryPath("");
  const Command command = Run("xpstopng -d " + std::to_string(document) + " " + Quote(package) +
                              " " + Quote(directory + "page"));
  std::map<std::string, std::string> pictures;
  // A non-zero exit means libgxps could not read the package; the empty map lets callers tell that
  // apart from a rendered document.
  if (command.status != 0) return pictures;
  for (const std::string& name : FilesIn(directory)) pictures[name] = ReadFile(directory + name);
  return pictures;
}

// The list parameterises the Fixture suite and may be empty.
std::vector<std::string> Fixtures() {
  std::vector<std::string> names;
  for (const std::string& name : FilesIn(KX_FIXTURE_DIR))
    if (name.ends_with(".xps") || name.ends_with(".oxps")) names.push_back(name);
  return names;
}

// A driver directory whose chain is four filters that forward every part: the pipeline service
// and the package layer alone, on four threads like the real chain.
std::string PassThroughDriver() {
  // Built once by a static lambda, so every test in the process shares one driver directory.
  static const std::string directory = [] {
    const std::string path = TemporaryPath("");
    char clsid[40];
    GUID id{};
    // If several entries had the pass-through kind, the last one found would be used.
    for (const auto& [kind, classId] : kTestFilterClasses)
      if (kind == TestFilterKind::kPassThrough) id = classId;
    // Formats the GUID in braced registry form, each field in upper-case hex padded with zeros, as
    // the clsid attribute.
    std::snprintf(clsid, sizeof clsid, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  id.Data1, id.Data2, id.Data3, id.Data4[0], id.Data4[1], id.Data4[2], id.Data4[3],
                  id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    std::ofstream config(path + "pipeline_config.xml");
    config << "<Filters moduleDirectory=\"" KX_TEST_MODULE_DIR "\">";
    // Four identical filters named pass1 to pass4, each with the same Output element, stand in for
    // the chain's stages.
    for (int i = 1; i <= 4; ++i)
      config << "<Filter dll=\"kxtestfilter.dll\" clsid=\"" << clsid << "\" name=\"pass" << i
             << "\"><Output guid=\"{4368D8A2-4181-4A9F-B295-3D9A38BB9BA0}\"/></Filter>";
    config << "</Filters>";
    // The driver's own default ticket is copied in, so the job has the same base ticket as with
    // the real driver.
    std::ofstream(path + "default_ticket.xml") << ReadFile(KX_DRIVER_DIR "/default_ticket.xml");
    return path;
  }();
  return directory;
}

class Fixture : public testing::TestWithParam<std::string> {
 protected:
  std::string Input() const { return std::string(KX_FIXTURE_DIR) + "/" + GetParam(); }
};

// Through the driver's own chain: the job succeeds and every document of the output renders.
// What the filters change depends on each document's tickets; their own tests say what.
TEST_P(Fixture, PrintsThroughTheDriverAndRenders) {
  const std::string output = TemporaryPath("out.xps");
  const Command command = Kxprint(Quote(Input()) + " -o " + Quote(output));
  ASSERT_EQ(command.status, 0) << command.errors;
  // Structure reads the output back; each document from 1 to its count must render to at least one
  // picture.
  const auto result = Structure(output);
  for (int document = 1; document <= result->documents; ++document)
    EXPECT_FALSE(Render(output, document).empty()) << "document " << document;
}

// Through filters that change nothing: the same pages in the same order, with the same
// resources and tickets, rendering to the same pictures.
TEST_P(Fixture, ComesOutWithTheSamePagesResourcesTicketsAndPictures) {
  const std::string input = Input();
  const std::string output = TemporaryPath("out.xps");
  const Command command = Kxprint("--driver " + Quote(PassThroughDriver()) + " " + Quote(input) +
                                  " -o " + Quote(output));
  ASSERT_EQ(command.status, 0) << command.errors;

  const auto original = Structure(input);
  const auto result = Structure(output);
  // Equal structure lines mean the chain dropped, reordered and added nothing the listing shows.
  EXPECT_EQ(result->lines, original->lines);
  for (int document = 1; document <= original->documents; ++document) {
    const auto expected = Render(input, document);
    const auto rendered = Render(output, document);
    // The page count per document must match even when the input itself could not be rendered.
    EXPECT_EQ(static_cast<int>(rendered.size()), original->pagesPerDocument[document])
        << "document " << document;
    // Some valid packages are beyond libgxps (Zip64 with data descriptors, empty pieces); their
    // output must still render, page for page.
    if (!expected.empty()) {
      // The maps must match name for name and byte for byte.
      EXPECT_TRUE(rendered == expected) << "document " << document;
    }
  }
}

// Test names are the file names with each character that is not a letter or digit turned into '_',
// e.g. "a-b.oxps" becomes "a_b_oxps".
INSTANTIATE_TEST_SUITE_P(Kxprint, Fixture, testing::ValuesIn(Fixtures()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           std::replace_if(
                               name.begin(), name.end(), [](char c) { return !std::isalnum(c); },
                               '_');
                           return name;
                         });
// With no fixtures the suite has no parameters; this keeps gtest from failing on that.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Fixture);

TEST(Kxprint, FixturesArePresent) {
  // An empty fixture directory shows as a skip in the results rather than passing silently.
  if (Fixtures().empty()) {
    GTEST_SKIP() << "no fixtures in " KX_FIXTURE_DIR "; fixture tests skipped";
  }
}

// Each bad input: exit status 1, one line naming the cause, no output and nothing left over.
TEST(Kxprint, BadInputsFailWithOneLineAndNoOutput) {
  using Items = std::vector<ZipItem>;
  // Each case builds its input in the directory from TemporaryPath and returns its path; message
  // is a substring the one error line must contain.
  struct Case {
    const char* what;
    std::function<std::string(const std::string& directory)> make;  // returns the input path
    const char* message;
  };
  // Starts from a well-formed package and applies one damage before zipping.
  const auto package = [](std::function<void(Items&)> damage) {
    return [damage](const std::string& directory) {
      Items items = MakeXpsItems();
      damage(items);
      WriteZip(directory + "in.xps", items);
      return directory + "in.xps";
    };
  };
  // Writes raw text rather than a package.
  const auto file = [](std::string content) {
    return [content](const std::string& directory) {
      std::ofstream(directory + "in.xps") << content;
      return directory + "in.xps";
    };
  };
  // Removes the zip entry with exactly that name.
  const auto drop = [](const char* name) {
    return [name](Items& items) {
      std::erase_if(items, [&](const ZipItem& i) { return i.name == name; });
    };
  };
  const Case cases[] = {
      {"not a file", [](const std::string& directory) { return directory; }, "not a regular file"},
      {"not a ZIP", file("plain text"), "not a ZIP archive"},
      {"truncated ZIP",
       [](const std::string& directory) {
         Items items = MakeXpsItems();
         WriteZip(directory + "in.xps", items);
         const std::string bytes = ReadFile(directory + "in.xps");
         // Keeps the first half of a valid archive; binary mode writes the bytes unchanged.
         std::ofstream(directory + "in.xps", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
         return directory + "in.xps";
       },
       "truncated"},
      {"no start part", package(drop("_rels/.rels")), "no XPS start part"},
      {"missing page", package(drop("Documents/1/Pages/2.fpage")),
       "refers to missing part /Documents/1/Pages/2.fpage"},
      {"malformed document", package([](Items& i) {
         FindItem(i, "Documents/1/FixedDocument.fdoc")->content = "<FixedDocument";
       }),
       "/Documents/1/FixedDocument.fdoc: line 1"},
      {"duplicate part", package([](Items& i) {
         // The same name as an existing page but in different case; part names compare without
         // case, so this is a duplicate.
         i.push_back({"Documents/1/Pages/1.FPAGE", "x"});
       }),
       "duplicate part name"},
      {"dot-dot name", package([](Items& i) {
         // A name with ".." segments is refused as a part name, like the leading '/' below.
         i.push_back({"../../etc/x.xml", "x"});
       }),
       "is no valid part name"},
      {"absolute name", package([](Items& i) {
         i.push_back({"/abs.xml", "x"});
       }),
       "is no valid part name"},
      {"empty document", package([](Items& i) {
         // A well-formed document with no page references.
         FindItem(i, "Documents/1/FixedDocument.fdoc")->content =
             "<FixedDocument xmlns=\"http://schemas.microsoft.com/xps/2005/06\"/>";
       }),
       "the document has no pages"},
      {"absurd size", package([](Items& i) {
         // Pads the sequence with 80 << 20 = 83886080 spaces, about 80 MiB, which the reader
         // refuses as too large for one part.
         FindItem(i, "FixedDocumentSequence.fdseq")->content.append(80u << 20, ' ');
       }),
       "part too large"},
  };
  for (const Case& c : cases) {
    const std::string directory = TemporaryPath("");
    const std::string input = c.make(directory);
    const Command command = Kxprint(Quote(input) + " -o " + Quote(directory + "out.xps"));
    // Status 1 marks a bad input, as against 2 for the usage errors tested below.
    EXPECT_EQ(command.status, 1) << c.what;
    EXPECT_TRUE(command.errors.starts_with("kxprint: ")) << c.what << ": " << command.errors;
    // Exactly one newline: the whole report is one line.
    EXPECT_EQ(std::count(command.errors.begin(), command.errors.end(), '\n'), 1) << command.errors;
    EXPECT_NE(command.errors.find(c.message), std::string::npos)
        << c.what << ": " << command.errors;
    // No file with "out.xps" anywhere in its name may remain.
    const auto left = FilesIn(directory);
    EXPECT_TRUE(std::none_of(left.begin(), left.end(), [](const std::string& name) {
      return name.find("out.xps") != std::string::npos;
    })) << c.what;
  }
}

TEST(Kxprint, AJobTicketIsAttachedToTheSequence) {
  const std::string directory = TemporaryPath("");
  // The input has no tickets of its own, so the only sequence ticket the output can carry is the
  // one from --ticket.
  WriteZip(directory + "in.xps", MakeXpsItems({.withTickets = false}));
  const std::string ticket =
      "<psf:PrintTicket version=\"1\" xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/"
      "printing/printschemaframework\"><!-- job --></psf:PrintTicket>";
  std::ofstream(directory + "job.xml") << ticket;
  const Command command =
      Kxprint(Quote(directory + "in.xps") + " --ticket " + Quote(directory + "job.xml") + " -o " +
              Quote(directory + "out.xps"));
  ASSERT_EQ(command.status, 0) << command.errors;
  // The first structure line names the sequence's ticket part.
  EXPECT_EQ(Structure(directory + "out.xps")->lines.front(),
            "sequence ticket /Metadata/Job_PT.xml");

  // A file whose root is not a print ticket is refused with status 1 and an error naming the file,
  // here given through --user-ticket.
  std::ofstream(directory + "bad.xml") << "<NotATicket/>";
  const Command bad =
      Kxprint(Quote(directory + "in.xps") + " --user-ticket " + Quote(directory + "bad.xml") +
              " -o " + Quote(directory + "out2.xps"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.errors.find("bad.xml: not a print ticket"), std::string::npos) << bad.errors;
}

// The text of the print ticket the package's sequence carries.
std::string SequenceTicket(const std::string& path) {
  // Walks the parts in reader order up to the first fixed document sequence; a failure or the end
  // of the parts gives an empty string.
  auto reader = xps::OpenPackageReader(path, std::make_shared<xps::ErrorLog>());
  for (;;) {
    ComPtr<IUnknown> part;
    if (FAILED(reader->GetXpsPart(part.ReleaseAndGetAddressOf())) || !part) return {};
    ComPtr<IFixedDocumentSequence> sequence;
    // Parts that are not the sequence are skipped.
    if (FAILED(part.As(sequence))) continue;
    ComPtr<IPartPrintTicket> ticket;
    ComPtr<IPrintReadStream> stream;
    if (FAILED(sequence->GetPrintTicket(ticket.ReleaseAndGetAddressOf())) ||
        FAILED(ticket->GetStream(stream.ReleaseAndGetAddressOf())))
      return {};
    // One read of at most 65536 bytes; the string is then cut to what was read.
    std::string text(1 << 16, '\0');
    ULONG read = 0;
    BOOL end = FALSE;
    stream->ReadBytes(text.data(), static_cast<ULONG>(text.size()), &read, &end);
    text.resize(read);
    return text;
  }
}

// Opening tag declaring the framework, keyword and XML Schema namespaces that the ticket bodies
// below use.
constexpr char kTicketStart[] =
    "<psf:PrintTicket version=\"1\" xmlns:psf=\"http://schemas.microsoft.com/windows/2003/08/"
    "printing/printschemaframework\" xmlns:psk=\"http://schemas.microsoft.com/windows/2003/08/"
    "printing/printschemakeywords\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
    "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\">";

// Wraps a body of features in that opening and the closing tag.
std::string Ticket(const std::string& body) { return kTicketStart + body + "</psf:PrintTicket>"; }

const std::string kA5 = Ticket(
    "<psf:Feature name=\"psk:PageMediaSize\"><psf:Option name=\"psk:ISOA5\"/></psf:Feature>");
const std::string kLandscape = Ticket(
    "<psf:Feature name=\"psk:PageOrientation\"><psf:Option name=\"psk:Landscape\"/>"
    "</psf:Feature>");

// The sequence ticket kxprep sees for a document whose own ticket asks for A5, with a job
// ticket asking for landscape and the further kxprint arguments `options`.
std::string SequenceTicketWithJobTicket(const std::string& options) {
  // The document's Job_PT part asks for A5 and the --ticket file for landscape, so a merged ticket
  // shows one setting from each. Stopping after kxprep keeps later filters' changes out of the
  // output.
  const std::string directory = TemporaryPath("");
  auto items = MakeXpsItems();
  FindItem(items, "Metadata/Job_PT.xml")->content = kA5;
  WriteZip(directory + "in.xps", items);
  std::ofstream(directory + "job.xml") << kLandscape;
  const Command command =
      Kxprint(Quote(directory + "in.xps") + " --stop-after kxprep --ticket " +
              Quote(directory + "job.xml") + " " + options + " -o " + Quote(directory + "out.xps"));
  EXPECT_EQ(command.status, 0) << command.errors;
  return SequenceTicket(directory + "out.xps");
}

TEST(Kxprint, AJobTicketIsMergedOverTheSequencesOwn) {
  const std::string ticket = SequenceTicketWithJobTicket("");
  EXPECT_NE(ticket.find("psk:ISOA5"), std::string::npos) << ticket;      // the document's
  EXPECT_NE(ticket.find("psk:Landscape"), std::string::npos) << ticket;  // the user's
}

TEST(Kxprint, TicketCommandsPrintWhatTheServiceMakes) {
  const std::string directory = TemporaryPath("");
  std::ofstream(directory + "base.xml") << kA5;
  std::ofstream(directory + "delta.xml") << kLandscape;
  const std::string merged = directory + "merged.xml";
  // Runs the binary through the shell to send its output to a file; status 0 is required.
  ASSERT_EQ(std::system((Quote(KXPRINT) + " ticket merge " + Quote(directory + "base.xml") + " " +
                         Quote(directory + "delta.xml") + " >" + Quote(merged))
                            .c_str()),
            0);
  const std::string text = ReadFile(merged);
  EXPECT_NE(text.find("psk:ISOA5"), std::string::npos) << text;
  EXPECT_NE(text.find("psk:Landscape"), std::string::npos) << text;

  const std::string devmode = directory + "devmode.txt";
  ASSERT_EQ(std::system((Quote(KXPRINT) + " ticket devmode " + Quote(directory + "base.xml") +
                         " >" + Quote(devmode))
                            .c_str()),
            0);
  EXPECT_NE(ReadFile(devmode).find("dmPaperSize 11\n"), std::string::npos);  // DMPAPER_A5

  const std::string caps = directory + "caps.xml";
  ASSERT_EQ(std::system((Quote(KXPRINT) + " ticket caps " + Quote(directory + "delta.xml") + " >" +
                         Quote(caps))
                            .c_str()),
            0);
  // The caps output must carry the PageImageableSize feature the service adds for the ticket.
  EXPECT_NE(ReadFile(caps).find("PageImageableSize"), std::string::npos);

  // A ticket with a feature named "nope" is refused: status 1 and an error naming that file.
  std::ofstream(directory + "bad.xml") << Ticket("<psf:Feature name=\"nope\"/>");
  const Command bad =
      Kxprint("ticket merge " + Quote(directory + "base.xml") + " " + Quote(directory + "bad.xml"));
  EXPECT_EQ(bad.status, 1);
  EXPECT_NE(bad.errors.find("bad.xml: "), std::string::npos) << bad.errors;
  // caps without a file is a usage error, status 2.
  EXPECT_EQ(Kxprint("ticket caps").status, 2);
}

TEST(Kxprint, UsageErrorsExitWithTwoAndNameTheOption) {
  // The --stop-after name is checked against the chain's filters; an unknown one is a usage error,
  // status 2, not a bad input.
  const Command unknown = Kxprint("in.xps -o out.xps --stop-after kxnothing");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_NE(unknown.errors.find("no filter named 'kxnothing'"), std::string::npos)
      << unknown.errors;
  EXPECT_EQ(Kxprint("--frobnicate").status, 2);
  EXPECT_EQ(Kxprint("--help").status, 0);
}

}  // namespace
}  // namespace kx::test

namespace kx::test {
namespace {

// The sheets the driver's chain makes of `pages` pages with the kxprint arguments `options`.
int SheetsFor(int pages, const std::string& options, const std::string& ticketBody = {}) {
  const std::string directory = TemporaryPath("");
  // Pages without tickets, so the only settings come from the job ticket and the options.
  WriteZip(directory + "in.xps", MakeXpsItems({.pagesPerDocument = pages, .withTickets = false}));
  std::string ticket;
  if (!ticketBody.empty()) {
    std::ofstream(directory + "job.xml") << Ticket(ticketBody);
    ticket = " --ticket " + Quote(directory + "job.xml");
  }
  const Command command = Kxprint(Quote(directory + "in.xps") + ticket + " " + options + " -o " +
                                  Quote(directory + "out.xps"));
  EXPECT_EQ(command.status, 0) << options << ": " << command.errors;
  // Document 1's page count in the output is the sheet count; -1 marks a failed run.
  return command.status == 0 ? Structure(directory + "out.xps")->pagesPerDocument[1] : -1;
}

// Job ticket body asking for two pages per sheet.
const std::string kNUp2 =
    "<psf:Feature name=\"psk:JobNUpAllDocumentsContiguously\"><psf:Option>"
    "<psf:ScoredProperty name=\"psk:PagesPerSheet\"><psf:Value xsi:type=\"xsd:integer\">2"
    "</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>";

TEST(Kxprint, OptionsByTheirCupsNamesShapeTheSheetsAndWinOverTheTicket) {
  // With 9 pages, 4-up gives ceil(9/4) = 3, 2-up ceil(9/2) = 5 and 9-up 1. The cases show -O wins
  // over --ticket and, among repeated options, the last one counts.
  EXPECT_EQ(SheetsFor(9, ""), 9);
  EXPECT_EQ(SheetsFor(9, "-O number-up=4"), 3);
  EXPECT_EQ(SheetsFor(9, "", kNUp2), 5);
  EXPECT_EQ(SheetsFor(9, "-O number-up=4", kNUp2), 3);                    // -O over --ticket
  // Quoted for the shell, so both pairs reach -O as one argument.
  EXPECT_EQ(SheetsFor(9, "-O 'sides=one-sided number-up=9'", kNUp2), 1);  // pairs in one
  EXPECT_EQ(SheetsFor(9, "-O number-up=9 --option=number-up=2"), 5);      // the last wins
}

TEST(Kxprint, OptionsKeepTheSequencesOwnSettings) {
  // Adds an -O setting on top of the A5 document and the landscape job ticket; all three settings
  // must appear in the sequence ticket.
  const std::string ticket = SequenceTicketWithJobTicket("-O sides=two-sided-short-edge");
  EXPECT_NE(ticket.find("psk:ISOA5"), std::string::npos) << ticket;              // the document's
  EXPECT_NE(ticket.find("psk:Landscape"), std::string::npos) << ticket;          // --ticket
  EXPECT_NE(ticket.find("psk:TwoSidedShortEdge"), std::string::npos) << ticket;  // -O
}

TEST(Kxprint, BadOptionsAreOneLineAndExitTwo) {
  const std::string directory = TemporaryPath("");
  // The input is valid; only the -O values are at fault.
  WriteZip(directory + "in.xps", MakeXpsItems());
  struct Case {
    const char* option;
    const char* message;
  } cases[] = {
      {"colour=red", "kxprint: -O unknown option 'colour' (accepted: booklet, fit-to-page,"},
      {"number-up=3", "kxprint: -O option number-up: bad value '3' (accepted: 1 2 4 9 16 25)\n"},
      {"media=400x200mm",
       "kxprint: -O: psk:PageMediaSizeMediaSizeWidth must be 89000 to 297000 microns, not "
       "400000\n"},
  };
  // A range breach found by the ticket check is reported as "-O:" followed by the check's message,
  // while conversion errors follow "-O " directly. All exit with 2 and print one line.
  for (const Case& c : cases) {
    const Command command = Kxprint(Quote(directory + "in.xps") + " -O " + c.option + " -o " +
                                    Quote(directory + "out.xps"));
    EXPECT_EQ(command.status, 2) << c.option;
    EXPECT_EQ(command.errors.find(c.message), 0u) << command.errors;
    EXPECT_EQ(std::count(command.errors.begin(), command.errors.end(), '\n'), 1) << command.errors;
  }
  // No output file was made: the directory still holds only the input.
  EXPECT_TRUE(FilesIn(directory) == std::vector<std::string>{"in.xps"});
}

TEST(Kxprint, ListOptionsPrintsTheTable) {
  const std::string listing = TemporaryPath("options.txt");
  ASSERT_EQ(std::system((Quote(KXPRINT) + " --list-options >" + Quote(listing)).c_str()), 0);
  const std::string text = ReadFile(listing);
  // Each row pads the name to a column before the values and the default; this pins the spacing
  // for number-up.
  EXPECT_NE(text.find("number-up               1 2 4 9 16 25 (default 1)\n"), std::string::npos)
      << text;
  // sides begins its own row.
  EXPECT_NE(text.find("\nsides "), std::string::npos) << text;
}

}  // namespace
}  // namespace kx::test
