// What kxprint's end-to-end tests share: running the program, the files a run leaves, and a
// package's structure as a person would compare it.
#pragma once

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "filterpipeline.h"
#include "kx/com_object.h"
#include "kx/com_ptr.h"
#include "kx/unique_bstr.h"
#include "kx/utf16.h"
#include "package_reader.h"
#include "part_pump.h"
#include "shell_command.h"

namespace kx::test {

// Runs the binary named by the KXPRINT macro, quoted, with the arguments appended exactly as
// given, so the caller must quote any paths inside them.
inline Command Kxprint(const std::string& arguments) {
  return Run(Quote(KXPRINT) + " " + arguments);
}

// Returns the entry names with "." and ".." removed, sorted so they can be compared with a sorted
// expected list; a directory that cannot be opened gives an empty list.
inline std::vector<std::string> FilesIn(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* dir = opendir(directory.c_str())) {
    while (dirent* entry = readdir(dir))
      if (std::string(entry->d_name) != "." && std::string(entry->d_name) != "..")
        names.push_back(entry->d_name);
    closedir(dir);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// A file that cannot be opened gives an empty string.
inline std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  return bytes.str();
}

// Returns the part's URI as UTF-8, or an empty string if the part has no IPartBase or GetUri
// fails.
inline std::string NameOf(IUnknown* part) {
  ComPtr<IPartBase> base;
  UniqueBstr uri;
  if (FAILED(ComPtr<IUnknown>(part).As(base)) || FAILED(base->GetUri(uri.ResetAndGetAddressOf())))
    return {};
  return Utf16ToUtf8(uri.View());
}

// Returns a " ticket <uri>" suffix when the part hands back a ticket, and nothing otherwise, so
// two recorded lines match only if their tickets are named alike; only whether the pointer was set
// matters, not the HRESULT.
template <class Part>
inline std::string TicketOf(Part* part) {
  ComPtr<IPartPrintTicket> ticket;
  part->GetPrintTicket(ticket.ReleaseAndGetAddressOf());
  return ticket ? " ticket " + NameOf(ticket.Get()) : "";
}

// Records the document as a person would compare it: documents and pages in order, each with
// its ticket and the resources it uses.
class StructureRecorder final : public ComObject<IXpsDocumentConsumer> {
 public:
  // Parts other than the sequence, its documents and their pages are accepted without being
  // recorded.
  HRESULT STDMETHODCALLTYPE SendXpsUnknown(IUnknown*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SendXpsDocument(IXpsDocument*) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE SendFixedDocumentSequence(IFixedDocumentSequence* sequence) override {
    lines.push_back("sequence" + TicketOf(sequence));
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SendFixedDocument(IFixedDocument* document) override {
    lines.push_back("document " + NameOf(document) + TicketOf(document));
    ++documents;
    return S_OK;
  }
  // Sorting the resource URIs makes the line independent of the iterator's order, e.g. "page
  // /P/1.fpage ticket /t.xml uses /a.ttf uses /b.png".
  HRESULT STDMETHODCALLTYPE SendFixedPage(IFixedPage* page) override {
    std::vector<std::string> resources;
    ComPtr<IXpsPartIterator> iterator;
    page->GetXpsPartIterator(iterator.ReleaseAndGetAddressOf());
    for (iterator->Reset(); !iterator->IsDone(); iterator->Next()) {
      UniqueBstr uri;
      ComPtr<IUnknown> part;
      iterator->Current(uri.ResetAndGetAddressOf(), part.ReleaseAndGetAddressOf());
      resources.push_back(Utf16ToUtf8(uri.View()));
    }
    std::sort(resources.begin(), resources.end());
    std::string line = "page " + NameOf(page) + TicketOf(page);
    for (const std::string& resource : resources) line += " uses " + resource;
    lines.push_back(line);
    // Pages are counted under the number of documents seen so far, so the first document's pages
    // go under 1 and pages before any document go under 0.
    ++pagesPerDocument[documents];
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CloseSender() override { return S_OK; }
  // The recorder only reads parts, so asking it for a new part fails.
  HRESULT STDMETHODCALLTYPE GetNewEmptyPart(const WCHAR*, REFIID, void**,
                                            IPrintWriteStream**) override {
    return E_NOTIMPL;
  }

  std::vector<std::string> lines;
  int documents = 0;
  std::map<int, int> pagesPerDocument;
};

// If the pump does not return S_OK, the current test fails, but the recorder is still returned
// with whatever it recorded before the failure.
inline ComPtr<StructureRecorder> Structure(const std::string& path) {
  auto recorder = MakeComObject<StructureRecorder>();
  auto reader = xps::OpenPackageReader(path, std::make_shared<xps::ErrorLog>());
  EXPECT_EQ(xps::PumpParts(reader.Get(), recorder.Get()), S_OK) << path;
  return recorder;
}

}  // namespace kx::test
