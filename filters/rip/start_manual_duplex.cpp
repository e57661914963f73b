#include "start_manual_duplex.h"

#include "kx/hresult_error.h"
#include "kx/wide_format.h"
#include "manual_duplex_texts.h"
#include "module_directory.h"
#include "processthreadsapi.h"
#include "winbase.h"
#include "winnls.h"

namespace kx {
namespace {

// The most of the command text that is read: a longer text is no command of ours.
constexpr std::size_t kMaxCommandText = 1024;

std::u16string_view BoundedText(const WCHAR* text) {
  std::size_t length = 0;
  while (length <= kMaxCommandText && text[length]) ++length;
  return {text, length};
}

HRESULT RunAssistant(std::u16string_view commandText) {
  const auto command = ParseManualDuplexCommand(commandText);
  if (!command) return E_INVALIDARG;
  // Only a program beside this module: with no directory known, a bare name would be looked
  // for wherever the host happens to run.
  const std::u16string directory = ModuleDirectory();
  if (directory.empty()) return E_UNEXPECTED;
  const std::u16string program = directory + command->program;
  if (program.size() >= MAX_PATH) return E_INVALIDARG;
  std::u16string commandLine =
      WideFormat(u"%d %s", static_cast<int>(GetSystemDefaultLangID()), command->listFile.c_str());

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOWNORMAL;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      nullptr, &startup, &process))
    return E_FAIL;
  WaitForSingleObject(process.hProcess, INFINITE);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return S_OK;
}

}  // namespace
}  // namespace kx

extern "C" __attribute__((visibility("default"))) const WCHAR* StartManualDuplex(
    const WCHAR* commandText) {
  static constexpr WCHAR kEmpty[] = u"";
  if (commandText)
    kx::HResultBoundary([&] { return kx::RunAssistant(kx::BoundedText(commandText)); });
  return kEmpty;
}
