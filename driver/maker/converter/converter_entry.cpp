// kxxpscnv.so ("KXXPSCNV.DLL"): the converter's entry points. The rip filter loads the library
// for each page feed; it stays loaded once loaded. A page's state is kept here per converter
// context and freed when the page ends (or, for a page that failed half-way, when the next page
// starts). The job's fonts and colour profiles (a ConverterJob) hang on the context itself and
// are released when the printer-control library closes the conversion. Several jobs may convert
// at once on their own threads: the table of pages is shared, each page and each job is only
// touched by its own job's thread.
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

#include "converter_job.h"
#include "image_cache.h"
#include "kxmaker.h"
#include "kxmaker_session.h"
#include "page_builder.h"
#include "page_output.h"

namespace {

using kx::maker::ConverterJob;
using kx::maker::PageBuilder;
using kx::maker::PageDevice;

struct ResourceApi {
  IFixedPage* page = nullptr;
  GetXPSFontDataFn font = nullptr;
  GetXPSICCDataFn icc = nullptr;
  GetXPSImageDataFn image = nullptr;
};

struct ConverterPage {
  PageDevice device;
  ResourceApi resources;
  // The page's own fonts and profiles, for a context from before ConverterJob (too short to
  // hold one).
  std::shared_ptr<ConverterJob> ownJob;
  std::shared_ptr<kx::maker::ImageCache> images;  // the page's images, each fetched once
  std::unique_ptr<PageBuilder> builder;
  bool failed = false;
};

struct PageTable {
  std::mutex mutex;
  std::unordered_map<const void*, ConverterPage> pages;  // nodes stay put as the table grows
};

PageTable& Pages() {
  static PageTable table;
  return table;
}

KxConverterContext* ContextOf(void* context) {
  auto* c = static_cast<KxConverterContext*>(context);
  return c && c->magic == kKxConverterContextMagic && c->sink ? c : nullptr;
}

// The page being fed in this context; a fresh one when none is open.
ConverterPage& PageOf(void* context) {
  PageTable& table = Pages();
  std::lock_guard lock(table.mutex);
  return table.pages[context];
}

void DropPage(void* context) {
  PageTable& table = Pages();
  std::lock_guard lock(table.mutex);
  table.pages.erase(context);
}

void ReleaseJob(void* job) { delete static_cast<ConverterJob*>(job); }

// The job of the context, made on its first page.
ConverterJob& JobOf(KxConverterContext* context, ConverterPage& page) {
  constexpr std::size_t kNeeded =
      offsetof(KxConverterContext, releaseJobState) + sizeof(KxConverterContext::releaseJobState);
  if (context->size < kNeeded) {
    if (!page.ownJob) page.ownJob = std::make_shared<ConverterJob>();
    return *page.ownJob;
  }
  if (!context->jobState) {
    context->jobState = new ConverterJob;
    context->releaseJobState = &ReleaseJob;
  }
  return *static_cast<ConverterJob*>(context->jobState);
}

PageBuilder* BuilderOf(void* context) {
  ConverterPage& page = PageOf(context);
  if (page.failed) return nullptr;
  if (!page.builder) {
    page.builder = std::make_unique<PageBuilder>(page.device);
    ConverterJob& job = JobOf(ContextOf(context), page);
    job.StartPage(page.resources.page, page.resources.font, page.resources.icc);
    page.builder->SetFonts(&job.fonts);
    page.builder->SetProfiles(&job.profiles);
    if (!page.images)
      page.images = std::make_shared<kx::maker::ImageCache>(page.resources.page,
                                                            page.resources.image, &job.profiles);
    page.builder->SetImages(page.images.get());
  }
  return page.builder.get();
}

// A zero-terminated UTF-16 value, read no further than the longest text a run can use.
std::u16string_view Utf16Value(const void* value) {
  constexpr std::size_t kMaxUnits = 1 << 20;
  const auto* text = static_cast<const char16_t*>(value);
  std::size_t n = 0;
  while (text && n < kMaxUnits && text[n]) ++n;
  return {text ? text : u"", n};
}

// After an end event: a finished page is rendered and its state dropped.
INT AfterEnd(void* context, bool ok) {
  ConverterPage& page = PageOf(context);
  if (!ok) {
    page.failed = true;
    return 0;
  }
  if (!page.builder->complete()) return 1;
  const bool rendered = kx::maker::RenderPage(*page.builder, page.device, ContextOf(context));
  DropPage(context);
  return rendered ? 1 : 0;
}

}  // namespace

#define KX_EXPORT extern "C" __attribute__((visibility("default")))

KX_EXPORT INT XPSStartElem(const char* name, void* context) {
  if (!name || !ContextOf(context)) return 0;
  PageBuilder* builder = BuilderOf(context);
  if (builder && builder->StartElement(name)) return 1;
  PageOf(context).failed = true;
  return 0;
}

KX_EXPORT INT XPSReadAtt(const char* name, const void* value, void* context) {
  if (!name || !ContextOf(context)) return 0;
  PageBuilder* builder = BuilderOf(context);
  if (!builder) return 0;
  if (std::string_view(name) == "UnicodeString") {
    if (builder->UnicodeAttribute(Utf16Value(value))) return 1;
  } else if (builder->Attribute(name, value ? static_cast<const char*>(value) : ""))
    return 1;
  PageOf(context).failed = true;
  return 0;
}

KX_EXPORT INT XPSEndElem(const char* name, void* context) {
  if (!name || !ContextOf(context)) return 0;
  PageBuilder* builder = BuilderOf(context);
  return builder ? AfterEnd(context, builder->EndElement(name)) : 0;
}

KX_EXPORT INT XPSEndCurElem(void* context) {
  if (!ContextOf(context)) return 0;
  PageBuilder* builder = BuilderOf(context);
  return builder ? AfterEnd(context, builder->EndCurrent()) : 0;
}

// The start of a page: whatever was left of an earlier page in this context is dropped.
KX_EXPORT void XpsSetConvResAPI(void* context, IFixedPage* page, GetXPSFontDataFn font,
                                GetXPSICCDataFn icc, GetXPSImageDataFn image, void* /*unused1*/,
                                void* /*unused2*/) {
  if (!ContextOf(context)) return;
  ConverterPage& state = PageOf(context);
  state = ConverterPage{};
  state.resources = {page, font, icc, image};
}

KX_EXPORT void XpsSetPageDevice(void* context, BYTE /*pageSetUp*/, INT /*copies*/, INT mediaWidth,
                                INT mediaHeight, INT /*originX*/, INT /*originY*/,
                                INT /*areaWidth*/, INT /*areaHeight*/, INT resolutionX,
                                INT resolutionY, INT rotationCode, INT /*reserved1*/,
                                INT /*reserved2*/, INT /*scale*/, INT /*areaHeight2*/,
                                INT /*areaHeight3*/, INT planesCode, INT /*outputPlanes*/,
                                INT bitsPerPixel) {
  if (!ContextOf(context)) return;
  ConverterPage& state = PageOf(context);
  if (state.builder) {  // a page already under way: this starts a new one
    const ResourceApi resources = state.resources;
    state = ConverterPage{};
    state.resources = resources;
  }
  state.device = PageDevice{true,        mediaWidth,   mediaHeight, resolutionX,
                            resolutionY, rotationCode, planesCode,  bitsPerPixel};
}
