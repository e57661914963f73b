/*
 * Runs whole print jobs through RunPrintJob, using chains built from the driver's filter modules
 * and from the kxtestfilter module. Each test checks the result code, the message, the page count
 * and the files left in the job's directory; several also check that no filter module is still
 * loaded. MakeJob writes a generated XPS input and a pipeline_config.xml for the chain into a
 * temporary directory, then fills PrintJobOptions. Tests then override the configuration, tickets,
 * page ranges or input before running. A failed job is expected to leave only in.xps and
 * pipeline_config.xml, so neither the output nor any temporary file may remain.
 */
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <fstream>

#include "hresult_text.h"
#include "kx/module_identities.h"
#include "package_archive.h"
#include "package_builder.h"
#include "package_error.h"
#include "part_name.h"
#include "print_job.h"
#include "test_filter_module.h"

namespace kx::pipeline {
namespace {

// Formats the GUID in the braced, upper-case form written into the clsid attribute. The text is 38
// characters, which fits in 40 with the terminator.
std::string GuidText(const GUID& guid) {
  char text[40];
  std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", guid.Data1,
                guid.Data2, guid.Data3, guid.Data4[0], guid.Data4[1], guid.Data4[2], guid.Data4[3],
                guid.Data4[4], guid.Data4[5], guid.Data4[6], guid.Data4[7]);
  return text;
}

// Looks up a driver module's class identifier by name in kModuleRecords. An unknown name throws
// invalid_argument, so the test fails instead of configuring a wrong class.
const CLSID& ModuleClass(const char* name) {
  for (const ModuleRecord& record : kModuleRecords)
    if (std::string(record.name) == name) return record.classId;
  throw std::invalid_argument(name);
}

// Finds the class identifier that selects one behaviour of the test filter module. A kind with no
// entry throws.
const CLSID& TestClass(test::TestFilterKind kind) {
  for (const auto& [k, id] : test::kTestFilterClasses)
    if (k == kind) return id;
  throw std::invalid_argument("kind");
}

struct Link {
  std::string name;
  std::string module;
  CLSID classId;
};

// A configuration of the given chain beside the job's files.
PipelineConfig WriteConfig(const std::string& directory, const std::vector<Link>& chain) {
  // The configuration goes into the job's directory, so FilesIn always expects it there.
  const std::string path = directory + "/pipeline_config.xml";
  std::ofstream file(path);
  // KX_MODULE_DIR is a string literal, joined to the surrounding literals at compile time. Every
  // filter written below gets the same Output guid.
  file << "<Filters moduleDirectory=\"" KX_MODULE_DIR "\">";
  for (const Link& link : chain)
    file << "<Filter dll=\"" << link.module << ".dll\" clsid=\"" << GuidText(link.classId)
         << "\" name=\"" << link.name
         << "\"><Output guid=\"{4368D8A2-4181-4A9F-B295-3D9A38BB9BA0}\"/></Filter>";
  file << "</Filters>";
  file.close();
  return LoadPipelineConfig(path);
}

// A driver module is used under its own name, both as filter name and as module.
Link Real(const char* name) { return {name, name, ModuleClass(name)}; }
Link TestLink(const char* name, test::TestFilterKind kind) {
  // Every test link loads the one kxtestfilter module; only the class identifier picks its
  // behaviour.
  return {name, "kxtestfilter", TestClass(kind)};
}

// Lists the directory's entries in sorted order and skips hidden names. Names that start with
// ".out" are kept, so leftovers of that form count against the expected lists.
std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  DIR* dir = opendir(directory.c_str());
  while (dirent* entry = readdir(dir))
    if (entry->d_name[0] != '.' || std::string(entry->d_name).starts_with(".out"))
      names.push_back(entry->d_name);
  closedir(dir);
  std::sort(names.begin(), names.end());
  return names;
}

struct Job {
  std::string directory;
  PrintJobOptions options;
};

Job MakeJob(const std::vector<Link>& chain, int pages) {
  Job job;
  job.options.input = test::TemporaryPath("in.xps");
  // The directory is the input path up to, but not including, its last slash.
  job.directory = job.options.input.substr(0, job.options.input.rfind('/'));
  test::WriteZip(job.options.input, test::MakeXpsItems({.pagesPerDocument = pages}));
  job.options.output = job.directory + "/out.xps";
  job.options.userTicket = KX_DRIVER_DIR "/default_ticket.xml";
  job.options.config = WriteConfig(job.directory, chain);
  // lastFilter is the index of the chain's final link, so a one-link chain gives 0.
  job.options.lastFilter = static_cast<int>(chain.size()) - 1;
  job.options.queueCapacity = 1;  // upstream filters block at once when nobody reads
  return job;
}

// RTLD_NOLOAD returns a handle only for a library that is already loaded, and does not load it.
// The reference that call adds is dropped with dlclose before answering.
bool AnyFilterModuleLoaded() {
  for (const ModuleRecord& record : kModuleRecords) {
    const std::string path = std::string(KX_MODULE_DIR "/") + record.name + ".so";
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    if (handle) return true;
  }
  return false;
}

TEST(PrintJob, RunsTheXpsFiltersOfTheDriverAndUnloadsThem) {
  Job job = MakeJob({Real("kxprep")}, 5);
  // The one-link chain only served to write the input. The driver's own pipeline replaces it, and
  // LastFilterToRun with an empty name picks its final filter, asserted below to be kxfinish.
  job.options.config = LoadPipelineConfig(KX_DRIVER_DIR "/pipeline_config.xml");
  job.options.lastFilter = LastFilterToRun(job.options.config, "");
  ASSERT_EQ(job.options.config.filters[static_cast<std::size_t>(job.options.lastFilter)].name,
            "kxfinish");
  unsigned progress = 0;
  // onPage receives the running page count, so after the job it should hold the total of 5.
  job.options.onPage = [&](unsigned pages) { progress = pages; };

  const PrintJobResult result = RunPrintJob(job.options);
  ASSERT_EQ(result.hr, S_OK) << result.message;
  EXPECT_EQ(result.pages, 5u);
  EXPECT_EQ(progress, 5u);
  // A successful job leaves exactly out.xps beside its two inputs, with no temporary file.
  EXPECT_EQ(FilesIn(job.directory),
            (std::vector<std::string>{"in.xps", "out.xps", "pipeline_config.xml"}));
  EXPECT_FALSE(AnyFilterModuleLoaded());
}

TEST(PrintJob, TheFiltersFindWhatThePipelinePromisesInThePropertyBag) {
  // The kCheckBag filter fails its StartOperation when any promised property is missing or of the
  // wrong kind, so S_OK means the bag was complete.
  Job job = MakeJob({TestLink("checker", test::TestFilterKind::kCheckBag)}, 2);
  const PrintJobResult result = RunPrintJob(job.options);
  EXPECT_EQ(result.hr, S_OK) << result.message;
}

// A filter that fails midway or one downstream that stops early ends the whole job: every
// thread returns, and no output (nor a temporary file) is left behind.
TEST(PrintJob, AFailureAnywhereStopsTheWholeJobAndLeavesNoOutput) {
  using K = test::TestFilterKind;
  struct Case {
    const char* what;
    std::vector<Link> chain;
    std::string message;
  } cases[] = {
      {"middle filter fails",
       {Real("kxprep"), TestLink("failer", K::kFailMidway), Real("kxfinish")},
       "failer failed: " + DescribeHResult(E_NOTIMPL)},
      {"first filter fails",
       {TestLink("failer", K::kFailMidway), Real("kxorder"), Real("kxfinish")},
       "failer failed: "},
      {"last filter fails",
       {Real("kxprep"), Real("kxorder"), TestLink("failer", K::kFailMidway)},
       "failer failed: "},
      {"last filter stops early",
       {Real("kxprep"), Real("kxlayout"), TestLink("quitter", K::kStopEarly)},
       "quitter ended without completing its output"},
      {"middle filter stops early",
       {Real("kxprep"), TestLink("quitter", K::kStopEarly), Real("kxfinish")},
       "quitter ended without completing its output"},
      {"a module that is missing",
       {Real("kxprep"), {"ghost", "kxghost", ModuleClass("kxprep")}},
       "kxghost.dll: cannot be loaded"},
  };
  for (const Case& c : cases) {
    // Sixty pages give far more parts than the two the test filters pass on before failing or
    // stopping, so upstream filters still have work when the job must end.
    Job job = MakeJob(c.chain, 60);
    const PrintJobResult result = RunPrintJob(job.options);
    EXPECT_TRUE(FAILED(result.hr)) << c.what;
    // The expected text is only looked for inside the message, which may carry more around it.
    EXPECT_NE(result.message.find(c.message), std::string::npos)
        << c.what << ": " << result.message;
    EXPECT_EQ(FilesIn(job.directory), (std::vector<std::string>{"in.xps", "pipeline_config.xml"}))
        << c.what;
    EXPECT_FALSE(AnyFilterModuleLoaded()) << c.what;
  }
}

TEST(PrintJob, ABrokenInputNamesTheFileAndThePart) {
  Job job = MakeJob({Real("kxprep"), Real("kxfinish")}, 3);
  std::vector<test::ZipItem> items = test::MakeXpsItems({.pagesPerDocument = 3});
  // Dropping the third page's part leaves the fixed document still referring to it. The error must
  // then name the input file, the referring part and the missing part.
  std::erase_if(items,
                [](const test::ZipItem& item) { return item.name == "Documents/1/Pages/3.fpage"; });
  test::WriteZip(job.options.input, items);
  const PrintJobResult result = RunPrintJob(job.options);
  EXPECT_TRUE(FAILED(result.hr));
  EXPECT_NE(
      result.message.find(
          job.options.input +
          ": /Documents/1/FixedDocument.fdoc: refers to missing part /Documents/1/Pages/3.fpage"),
      std::string::npos)
      << result.message;
  EXPECT_EQ(FilesIn(job.directory), (std::vector<std::string>{"in.xps", "pipeline_config.xml"}));
}

// The sequence's own ticket is read only up to the size a ticket may have, never whole.
TEST(PrintJob, AnOversizedTicketOfTheSequenceIsRefusedWhileItIsRead) {
  Job job = MakeJob({Real("kxprep")}, 1);
  std::vector<test::ZipItem> items = test::MakeXpsItems({.pagesPerDocument = 1});
  std::string& ticket = test::FindItem(items, "Metadata/Job_PT.xml")->content;
  // Appends 64 MiB of padding, four times the 16 MiB limit named in the expected message.
  ticket.append(std::size_t{64} << 20, ' ');
  test::WriteZip(job.options.input, items);
  // A separate job ticket is given as well, yet the package's own sequence ticket is still read
  // and refused.
  job.options.jobTicket = PROJECT_SOURCE_DIR "/driver/examples/nup-4-rightbottom.xml";
  const PrintJobResult result = RunPrintJob(job.options);
  EXPECT_EQ(result.hr, xps::kPartTooLarge);
  EXPECT_EQ(result.message, job.options.input +
                                ": /Metadata/Job_PT.xml: larger than 16 MiB, too large for a "
                                "print ticket");
}

// A page the layout cannot parse: the filter that fails first names the file and the page,
// every time; no filter downstream gets to report an incomplete output instead.
TEST(PrintJob, AFilterFailingOnAPageNamesThePageEveryTime) {
  Job job = MakeJob({Real("kxprep")}, 3);
  job.options.config = LoadPipelineConfig(KX_DRIVER_DIR "/pipeline_config.xml");
  job.options.lastFilter = LastFilterToRun(job.options.config, "");
  job.options.jobTicket = PROJECT_SOURCE_DIR "/driver/examples/nup-4-rightbottom.xml";
  std::vector<test::ZipItem> items = test::MakeXpsItems({.pagesPerDocument = 3});
  std::string& page = test::FindItem(items, "Documents/1/Pages/2.fpage")->content;
  page.resize(page.size() - 20);  // cut off inside an element
  test::WriteZip(job.options.input, items);
  // Six runs of the same job on the same input: every run must start its message with the input
  // path and the damaged page's name.
  for (int run = 0; run < 6; ++run) {
    const PrintJobResult result = RunPrintJob(job.options);
    EXPECT_TRUE(FAILED(result.hr));
    EXPECT_TRUE(result.message.starts_with(job.options.input + ": /Documents/1/Pages/2.fpage: "))
        << result.message;
    EXPECT_EQ(FilesIn(job.directory), (std::vector<std::string>{"in.xps", "pipeline_config.xml"}));
  }
}

// A job ticket whose paper has no size, a negative one, no number or millions of units: the
// device's size of that paper is used, and every sheet has a finite, positive size.
TEST(PrintJob, APaperOfNoSizeBecomesTheDevicesOwnOnEverySheet) {
  // The widths tried are zero, a negative number, a non-number and the largest 32-bit signed
  // integer, each as the width of the psk:ISOA4 option.
  for (const char* width : {"0", "-1", "NaN", "2147483647"}) {
    SCOPED_TRACE(width);
    Job job = MakeJob({Real("kxprep")}, 4);
    job.options.config = LoadPipelineConfig(KX_DRIVER_DIR "/pipeline_config.xml");
    job.options.lastFilter = LastFilterToRun(job.options.config, "");
    job.options.jobTicket = job.directory + "/ticket.xml";
    std::ofstream(job.options.jobTicket)
        << "<psf:PrintTicket version='1' "
           "xmlns:psf='http://schemas.microsoft.com/windows/2003/08/printing/printschemaframework' "
           "xmlns:psk='http://schemas.microsoft.com/windows/2003/08/printing/printschemakeywords' "
           "xmlns:xsd='http://www.w3.org/2001/XMLSchema' "
           "xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'>"
           "<psf:Feature name='psk:JobNUpAllDocumentsContiguously'><psf:Option>"
           "<psf:ScoredProperty name='psk:PagesPerSheet'><psf:Value xsi:type='xsd:integer'>4"
           "</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature>"
           "<psf:Feature name='psk:PageMediaSize'><psf:Option name='psk:ISOA4'>"
           "<psf:ScoredProperty name='psk:MediaSizeWidth'><psf:Value xsi:type='xsd:integer'>"
        << width
        << "</psf:Value></psf:ScoredProperty></psf:Option></psf:Feature></psf:PrintTicket>";
    const PrintJobResult result = RunPrintJob(job.options);
    ASSERT_EQ(result.hr, S_OK) << result.message;
    auto archive = xps::PackageArchive::Open(job.options.output, nullptr);
    const std::string document =
        archive->ReadAll(*archive->Find("/Documents/1/FixedDocument.fdoc"), 1 << 20);
    // Takes the first Source attribute of the output's fixed document; the 8 skips the characters
    // Source=" themselves. ResolvePartReference then makes that value an absolute part name,
    // relative to the .fdoc.
    const std::size_t source = document.find("Source=\"") + 8;
    const auto sheetName =
        xps::ResolvePartReference("/Documents/1/FixedDocument.fdoc",
                                  document.substr(source, document.find('"', source) - source));
    const auto sheet = sheetName ? archive->Find(*sheetName) : std::nullopt;
    ASSERT_TRUE(sheet) << document;
    const std::string markup = archive->ReadAll(*sheet, 1 << 24);
    // A NaN size printed into the markup would show up as "nan".
    EXPECT_EQ(markup.find("nan"), std::string::npos) << markup.substr(0, 400);
    // 793.7 is the A4 width of 210 mm in units of 1/96 inch: 210 / 25.4 * 96 = 793.70.
    EXPECT_NE(markup.find("<FixedPage Width=\"793.7"), std::string::npos) << markup.substr(0, 200);
  }
}

// Page ranges limit the job's feeding: pages counted over all documents, a document without a
// page left out, and ranges past the end a failure that names them and leaves no output.
TEST(PrintJob, PageRangesFeedOnlyTheirPages) {
  // Two documents of three pages each are counted 1 to 6 across both. "2,5-" takes page 2 of the
  // first document and pages 5 and 6 of the second: 3 pages in 2 documents. "4-5" takes only pages
  // of the second document, so the first is left out: 2 pages in 1 document. "7-" starts past page
  // 6 and fails.
  struct Case {
    const char* ranges;
    unsigned pages;       // written
    unsigned documents;   // in the output
    const char* failure;  // empty: the job succeeds
  } cases[] = {
      {"2,5-", 3, 2, ""},
      {"4-5", 2, 1, ""},
      {"1", 1, 1, ""},
      {"7-", 0, 0, "no page of the document is in the page ranges 7- (it has 6 pages)"},
  };
  for (const Case& c : cases) {
    Job job = MakeJob({TestLink("pass", test::TestFilterKind::kPassThrough)}, 3);
    // Replaces the one-document input that MakeJob wrote with two documents.
    test::WriteZip(job.options.input, test::MakeXpsItems({.documents = 2, .pagesPerDocument = 3}));
    std::string error;
    job.options.pageRanges = PageRanges::Parse(c.ranges, error);
    ASSERT_EQ(error, "");
    const PrintJobResult result = RunPrintJob(job.options);
    if (*c.failure) {
      EXPECT_TRUE(FAILED(result.hr)) << c.ranges;
      EXPECT_EQ(result.message, c.failure);
      EXPECT_EQ(FilesIn(job.directory),
                (std::vector<std::string>{"in.xps", "pipeline_config.xml"}));
      continue;
    }
    ASSERT_EQ(result.hr, S_OK) << c.ranges << ": " << result.message;
    EXPECT_EQ(result.pages, c.pages) << c.ranges;
    auto archive = xps::PackageArchive::Open(job.options.output, nullptr);
    const std::string sequence =
        archive->ReadAll(*archive->Find("/FixedDocumentSequence.fdseq"), 1 << 20);
    unsigned documents = 0;
    // Counts the DocumentReference elements in the output's sequence, one per document kept.
    for (std::size_t at = sequence.find("<DocumentReference"); at != std::string::npos;
         at = sequence.find("<DocumentReference", at + 1))
      ++documents;
    EXPECT_EQ(documents, c.documents) << c.ranges << ": " << sequence;
  }
}

}  // namespace
}  // namespace kx::pipeline
