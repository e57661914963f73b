// The spooler's UI host: carries out asynchronous print UI requests for the user, after the job.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "kx/async_ui_host.h"
#include "kx/hresult_error.h"
#include "kx/utf16.h"
#include "winbase.h"

namespace kx {
namespace {

// Elements must be in exactly this namespace URI; the prefix used in the document does not matter.
constexpr char kRequestNamespace[] = "http://schemas.microsoft.com/2003/print/asyncui/v1/request";
constexpr std::size_t kMaxRequest = 64 * 1024;

struct DocumentFree {
  void operator()(xmlDoc* document) const { xmlFreeDoc(document); }
};
struct XmlFree {
  void operator()(xmlChar* text) const { xmlFree(text); }
};

bool Is(const xmlNode* node, const char* name) {
  return node && node->type == XML_ELEMENT_NODE && node->ns &&
         std::strcmp(reinterpret_cast<const char*>(node->ns->href), kRequestNamespace) == 0 &&
         std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

// The only element child of parent, when it has that name.
const xmlNode* OnlyChild(const xmlNode* parent, const char* name) {
  const xmlNode* found = nullptr;
  for (const xmlNode* child = parent->children; child; child = child->next) {
    // Text and comment nodes are skipped; a second element child makes the result null even when
    // one of them has the name.
    if (child->type != XML_ELEMENT_NODE) continue;
    if (found) return nullptr;
    found = child;
  }
  return Is(found, name) ? found : nullptr;
}

std::string Attribute(const xmlNode* element, const char* name) {
  std::unique_ptr<xmlChar, XmlFree> value(
      xmlGetProp(element, reinterpret_cast<const xmlChar*>(name)));
  // A missing attribute and an empty one both give an empty string.
  return value ? std::string(reinterpret_cast<const char*>(value.get())) : std::string();
}

// A module the host may load: a plain file name.
bool IsModuleFileName(std::u16string_view name) {
  // Rejects any slash, backslash or colon and any "..", e.g. "ui.dll" passes while "a..dll" and
  // "C:ui.dll" do not.
  return !name.empty() && name.find_first_of(u"/\\:") == std::u16string_view::npos &&
         name.find(u"..") == std::u16string_view::npos;
}

// The request text of a notification: UTF-16 up to the first zero.
std::u16string RequestText(const std::vector<BYTE>& data) {
  // An odd trailing byte is dropped, e.g. 7 bytes give 3 characters.
  std::u16string text(data.size() / sizeof(WCHAR), u'\0');
  if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * sizeof(WCHAR));
  // With no zero, find gives npos and min keeps the full length.
  text.resize(std::min(text.find(u'\0'), text.size()));
  return text;
}

HRESULT CarryOut(std::u16string_view moduleDirectory, AsyncUiOutcome* outcome) {
  const AsyncUiRequest& request = outcome->request;
  // An empty entry point is refused as well.
  if (!IsModuleFileName(request.dll) || request.entryPoint.empty()) return E_ACCESSDENIED;
  std::u16string path(moduleDirectory);
  // A separator is added only when the directory lacks one; an empty directory leaves the bare
  // file name.
  if (!path.empty() && path.back() != u'/' && path.back() != u'\\') path += u'/';
  path += request.dll;
  HMODULE module = LoadLibraryW(path.c_str());
  if (!module) return HRESULT_FROM_WIN32(GetLastError());
  HRESULT hr = S_OK;
  if (auto entry =
          reinterpret_cast<AsyncUiEntryPoint>(GetProcAddress(module, request.entryPoint.c_str()))) {
    const WCHAR* result = entry(request.commandText.c_str());
    // The result is copied while the module is still loaded, before FreeLibrary; a null result
    // leaves outcome->result as it was.
    if (result) outcome->result = result;
  } else {
    hr = HRESULT_FROM_WIN32(ERROR_PROC_NOT_FOUND);
  }
  FreeLibrary(module);
  return hr;
}

}  // namespace

HRESULT ParseAsyncUiRequest(std::u16string_view text, AsyncUiRequest* request) {
  if (!request) return E_POINTER;
  return HResultBoundary([&] {
    const std::string utf8 = Utf16ToUtf8(text);
    // The limit applies to the UTF-8 form, whose size can differ from the UTF-16 input's.
    if (utf8.size() > kMaxRequest) return E_INVALIDARG;
    std::unique_ptr<xmlDoc, DocumentFree> document(
        xmlReadMemory(utf8.data(), static_cast<int>(utf8.size()), nullptr, "UTF-8",
                      XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!document) return E_INVALIDARG;
    const xmlNode* root = xmlDocGetRootElement(document.get());
    if (!Is(root, "asyncPrintUIRequest")) return E_INVALIDARG;
    // The path is root, v1, requestOpen, customUI, each the sole element child of the one before.
    const xmlNode* version = OnlyChild(root, "v1");
    const xmlNode* open = version ? OnlyChild(version, "requestOpen") : nullptr;
    const xmlNode* customUi = open ? OnlyChild(open, "customUI") : nullptr;
    if (!customUi) return E_INVALIDARG;
    // The command text is the concatenated text content of customUI.
    std::unique_ptr<xmlChar, XmlFree> content(xmlNodeGetContent(customUi));
    AsyncUiRequest parsed;
    parsed.dll = Utf8ToUtf16(Attribute(customUi, "dll"));
    parsed.entryPoint = Attribute(customUi, "entrypoint");
    // Only the exact text "true" sets bidi.
    parsed.bidi = Attribute(customUi, "bidi") == "true";
    parsed.commandText =
        content ? Utf8ToUtf16(reinterpret_cast<const char*>(content.get())) : std::u16string();
    *request = std::move(parsed);
    return S_OK;
  });
}

std::vector<AsyncUiOutcome> RunAsyncUiRequests(DWORD jobId, std::u16string_view userName,
                                               std::u16string_view moduleDirectory) {
  std::vector<AsyncUiOutcome> outcomes;
  // Every notification of the job visible to this user is taken; those of other types are dropped
  // from the queue without being run.
  for (const AsyncNotification& notification : TakeAsyncNotifications(jobId, userName)) {
    if (!IsEqualGUID(notification.type, kAsyncUiRequestType)) continue;
    AsyncUiOutcome outcome;
    // A failed parse or run still yields an outcome carrying its HRESULT.
    outcome.hr = ParseAsyncUiRequest(RequestText(notification.data), &outcome.request);
    if (SUCCEEDED(outcome.hr))
      outcome.hr = HResultBoundary([&] { return CarryOut(moduleDirectory, &outcome); });
    outcomes.push_back(std::move(outcome));
  }
  return outcomes;
}

}  // namespace kx
