// Loads each built module as the pipeline does and drives its entry points.
#include <dlfcn.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include <string>

#include "fake_parts.h"
#include "fake_pipeline.h"
#include "kx/module_identities.h"
#include "kx/trace_controller.h"
#include "recording_consumer.h"
#include "scripted_provider.h"
#include "ticket_fixture.h"

namespace kx {
namespace {

using DllGetClassObjectFn = HRESULT (*)(REFCLSID, REFIID, LPVOID*);
using DllCanUnloadNowFn = HRESULT (*)();

// The two events each module emits, and the flag that turns them on.
constexpr USHORT kLoadedEvent = 10;
constexpr USHORT kUnloadedEvent = 11;
// Flag four is the 0x4 bit; with it, 0x5 (0x4 | 0x1) enables the module events and 0xFB (every bit
// of the low byte but 0x4) does not.
constexpr ULONG kModuleEventsFlag = 0x4;

// Holds one dlopen handle for its lifetime and closes it on destruction; Unload may be called
// earlier so that a test can see what the module does when it is unloaded.
class LoadedModule {
 public:
  explicit LoadedModule(const ModuleRecord& record) {
    // The library file is the record's name plus ".so" inside KX_MODULE_DIR, so a record named
    // "kxrip" loads "kxrip.so" from that directory.
    const std::string path = std::string(KX_MODULE_DIR) + "/" + record.name + ".so";
    // RTLD_NOW resolves every symbol at load time, so a module with an unresolved reference fails
    // here and Loaded() is false. RTLD_LOCAL keeps its symbols from serving modules loaded later.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    // If the library does not open, both entry points stay null.
    if (!handle_) return;
    getClassObject = reinterpret_cast<DllGetClassObjectFn>(dlsym(handle_, "DllGetClassObject"));
    canUnloadNow = reinterpret_cast<DllCanUnloadNowFn>(dlsym(handle_, "DllCanUnloadNow"));
  }
  ~LoadedModule() { Unload(); }

  // A library that opens but lacks either export also counts as not loaded, so the tests'
  // ASSERT_TRUE stops before any call through a null pointer.
  bool Loaded() const { return handle_ && getClassObject && canUnloadNow; }
  void Unload() {
    // Nulling the handle makes a second Unload, or the destructor after an explicit Unload, a
    // no-op instead of a second dlclose.
    if (handle_) dlclose(handle_);
    handle_ = nullptr;
  }

  DllGetClassObjectFn getClassObject = nullptr;
  DllCanUnloadNowFn canUnloadNow = nullptr;

 private:
  void* handle_ = nullptr;
};

// Gives each instance of the parameterized tests the module's name as its suffix.
std::string Name(const ::testing::TestParamInfo<ModuleRecord>& info) { return info.param.name; }

}  // namespace

// gtest finds this through argument-dependent lookup in kx and prints a record in failure messages
// as its name.
void PrintTo(const ModuleRecord& record, std::ostream* out) { *out << record.name; }

namespace {

class ModuleTest : public ::testing::TestWithParam<ModuleRecord> {};

// Each TEST_P below runs once for every entry of kModuleRecords.
INSTANTIATE_TEST_SUITE_P(AllModules, ModuleTest, ::testing::ValuesIn(kModuleRecords), Name);

TEST_P(ModuleTest, CanUnloadOnlyWhileNoFilterIsAlive) {
  LoadedModule module(GetParam());
  ASSERT_TRUE(module.Loaded());
  // With no object alive, the module reports that it can unload.
  EXPECT_EQ(module.canUnloadNow(), S_OK);

  IPrintPipelineFilter* filter = nullptr;
  ASSERT_EQ(module.getClassObject(GetParam().classId, IID_IPrintPipelineFilter,
                                  reinterpret_cast<void**>(&filter)),
            S_OK);
  ASSERT_NE(filter, nullptr);
  // AddRef returns the new count, so 2 shows the object arrived holding exactly one reference.
  EXPECT_EQ(filter->AddRef(), 2u);  // the caller's reference was the only one
  EXPECT_EQ(filter->Release(), 1u);
  // One reference is still held, so the module must refuse to unload until the count reaches 0.
  EXPECT_EQ(module.canUnloadNow(), S_FALSE);
  EXPECT_EQ(filter->Release(), 0u);
  EXPECT_EQ(module.canUnloadNow(), S_OK);
}

TEST_P(ModuleTest, RefusesOtherClassesAndOtherInterfaces) {
  LoadedModule module(GetParam());
  ASSERT_TRUE(module.Loaded());
  for (const ModuleRecord& other : kModuleRecords) {
    if (std::string(other.name) == GetParam().name) continue;
    // The out pointer starts as its own address, which is not null, so the null check afterwards
    // proves that the refusal cleared it.
    void* object = &object;
    EXPECT_EQ(module.getClassObject(other.classId, IID_IUnknown, &object),
              CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
  }

  void* object = &object;
  EXPECT_EQ(module.getClassObject(GetParam().classId, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  // Had the refused request kept an object alive, the module would answer S_FALSE here.
  EXPECT_EQ(module.canUnloadNow(), S_OK);  // the refused object did not survive
  EXPECT_EQ(module.getClassObject(GetParam().classId, IID_IUnknown, nullptr), E_POINTER);

  // Released at once so that no object outlives the module when it is closed.
  ASSERT_EQ(module.getClassObject(GetParam().classId, IID_IUnknown, &object), S_OK);
  static_cast<IUnknown*>(object)->Release();
}

TEST_P(ModuleTest, EmitsItsLoadAndUnloadEventsWhenFlagFourIsOn) {
  TraceController controller;
  // The provider is enabled before the load so that the load event is recorded as well, at level
  // 5.
  controller.EnableProvider(GetParam().traceControlGuid, 5, kModuleEventsFlag | 0x1);
  LoadedModule module(GetParam());
  ASSERT_TRUE(module.Loaded());
  module.Unload();

  const auto events = controller.Events();
  // Exactly one event for the load and one for the unload, in that order.
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].messageNumber, kLoadedEvent);
  EXPECT_EQ(events[1].messageNumber, kUnloadedEvent);
  for (const TraceEvent& event : events) {
    EXPECT_EQ(event.messageGuid, GetParam().traceMessageGuid);
    EXPECT_EQ(event.messageFlags, 43u);
    EXPECT_TRUE(event.data.empty());
  }
}

TEST_P(ModuleTest, StaysSilentWithoutFlagFour) {
  TraceController controller;
  controller.EnableProvider(GetParam().traceControlGuid, 5, 0xFB);
  LoadedModule module(GetParam());
  ASSERT_TRUE(module.Loaded());
  module.Unload();
  EXPECT_TRUE(controller.Events().empty());
}

TEST_P(ModuleTest, RefusesOtherControlRequestsAndKeepsItsEnableState) {
  TraceController controller;
  // The module is loaded before the provider is enabled, so only the unload event can be recorded.
  LoadedModule module(GetParam());
  ASSERT_TRUE(module.Loaded());
  controller.EnableProvider(GetParam().traceControlGuid, 5, kModuleEventsFlag);
  // The module must answer this control request with ERROR_INVALID_PARAMETER and leave the
  // provider enabled.
  EXPECT_EQ(controller.SendControl(GetParam().traceControlGuid, WMI_GET_ALL_DATA),
            static_cast<ULONG>(ERROR_INVALID_PARAMETER));
  module.Unload();
  const auto events = controller.Events();
  ASSERT_EQ(events.size(), 1u);  // still enabled: the unload event is there
  EXPECT_EQ(events[0].messageNumber, kUnloadedEvent);
}

TEST(ModuleIdentities, AreAllDistinct) {
  // Class ids and trace control GUIDs share one list, so a class id equal to any record's trace
  // GUID fails as well; a failure prints both indexes.
  std::vector<GUID> seen;
  for (const ModuleRecord& record : kModuleRecords) {
    seen.push_back(record.classId);
    seen.push_back(record.traceControlGuid);
  }
  for (std::size_t i = 0; i < seen.size(); ++i)
    for (std::size_t j = i + 1; j < seen.size(); ++j) EXPECT_NE(seen[i], seen[j]) << i << " " << j;
}

// A module's filter, set up with fake pipeline objects, runs a small job.
struct FilterRun {
  // The return value of StartOperation.
  HRESULT result;
  // The consumer's record of what the filter sent.
  std::vector<std::string> sent;
  // How many times the filter reported to the manager that it had finished.
  int finished;
};

// Uses EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions that return
// void. The job is a sequence, a document, a font part and a page, in that order.
FilterRun RunFilter(const ModuleRecord& record) {
  LoadedModule module(record);
  EXPECT_TRUE(module.Loaded());
  ComPtr<IPrintPipelineFilter> filter;
  EXPECT_EQ(module.getClassObject(record.classId, IID_IPrintPipelineFilter,
                                  filter.ReleaseAndGetVoidAddressOf()),
            S_OK);
  auto provider = MakeComObject<test::ScriptedProvider>(std::vector<ComPtr<IUnknown>>{
      ComPtr<IUnknown>(MakeComObject<test::FakeFixedDocumentSequence>(u"/FDS.fdseq").Get()),
      ComPtr<IUnknown>(MakeComObject<test::FakeFixedDocument>(u"/FD.fdoc").Get()),
      ComPtr<IUnknown>(MakeComObject<test::FakeFontPart>(u"/F.odttf").Get()),
      ComPtr<IUnknown>(MakeComObject<test::FakeFixedPage>(u"/1.fpage").Get())});
  auto consumer = MakeComObject<test::RecordingConsumer>();
  auto communicator = MakeComObject<test::FakeCommunicator>(provider.Get(), consumer.Get());
  auto bag = MakeComObject<pipeline::PropertyBag>();
  bag->SetString(u"PrinterName", u"Kexley");
  test::SetUserTicket(*bag.Get(), test::UserTicketXml());
  auto manager = MakeComObject<test::FakeManagerControl>();
  EXPECT_EQ(filter->InitializeFilter(communicator.Get(), bag.Get(), manager.Get()), S_OK);
  FilterRun run{filter->StartOperation(), {}, 0};
  // Drops the last reference to the filter while the module holding its code is still open.
  filter.Reset();
  run.sent = consumer->sent;
  run.finished = manager->finishedCount;
  return run;
}

TEST_P(ModuleTest, RunsAJob) {
  // The rip filter is steered to a driver directory that does not exist; overwrite flag 1 replaces
  // any value already set.
  const bool rip = std::string(GetParam().name) == "kxrip";
  // A driver directory without the maker's libraries: the rip filter refuses the job at once.
  if (rip) setenv("KX_DRIVER_DIR", "/nonexistent/kx-driver", 1);
  const FilterRun run = RunFilter(GetParam());
  if (rip) {
    // Cleared so that later tests see no KX_DRIVER_DIR.
    unsetenv("KX_DRIVER_DIR");
    EXPECT_EQ(run.result, E_FAIL);
    return;
  }
  EXPECT_EQ(run.finished, 1);
  EXPECT_EQ(run.result, S_OK);
  // The font part is recorded as "unknown", and every part goes out in the order the provider
  // handed it over.
  EXPECT_THAT(run.sent, ::testing::ElementsAre("sequence /FDS.fdseq", "document /FD.fdoc",
                                               "unknown /F.odttf", "page /1.fpage"));
}

}  // namespace
}  // namespace kx
