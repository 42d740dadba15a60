// trigbench-series: Windows. Each run is a process created suspended, given
// its one core with SetProcessAffinityMask() and only then let go; the
// machine's facts come from the registry and GetNativeSystemInfo(). Paths
// and arguments go through the wide-character calls, as UTF-8 text within.
// Ctrl-C, Ctrl-Break and the console's closing stop the run under way; this
// program then ends as a program that leaves them to the system does.
#ifndef NOMINMAX
#define NOMINMAX
#endif
// shellapi.h takes windows.h's types: windows.h first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform.h"
#include "utf8_path.h"

namespace trigbench::series {
namespace {

HANDLE interrupt_event = nullptr;
// The console event received, plus one; 0 if none has come.
volatile LONG interrupt_status = 0;
UINT console_code_page = 0;

// The exit status of a program ended by Ctrl-C or Ctrl-Break, as the
// system's own handler ends it (cmd.exe then shows "^C").
constexpr DWORD kControlCExit = 0xC000013AUL;

BOOL WINAPI on_console_event(DWORD event) {
  InterlockedCompareExchange(&interrupt_status, static_cast<LONG>(event) + 1,
                             0);
  SetEvent(interrupt_event);
  // The console's closing, a logoff or a shutdown end this program as soon
  // as this returns: it waits here while the run is stopped and its report
  // removed, and end_by_interrupt() ends the program.
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) Sleep(INFINITE);
  return TRUE;
}

double seconds_of(const FILETIME& time) {
  ULARGE_INTEGER ticks;
  ticks.LowPart = time.dwLowDateTime;
  ticks.HighPart = time.dwHighDateTime;
  return static_cast<double>(ticks.QuadPart) / 1e7;  // in 100 ns
}

std::string registry_text(const char* key, const char* name) {
  char value[512];
  DWORD size = sizeof value;
  if (RegGetValueA(HKEY_LOCAL_MACHINE, key, name, RRF_RT_REG_SZ, nullptr, value,
                   &size) != ERROR_SUCCESS) {
    return "";
  }
  std::string text(value);
  const auto first = text.find_first_not_of(' ');
  const auto last = text.find_last_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

std::string utf8_from_wide(const wchar_t* text) {
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return "";
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &utf8[0], size, nullptr, nullptr);
  utf8.pop_back();  // the terminating null
  return utf8;
}

// The system's message for `error`, in UTF-8 as all this program prints.
std::string error_text(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD length = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
          FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = length && text ? utf8_from_wide(text) : "";
  LocalFree(text);
  while (!message.empty() &&
         (message.back() == '\n' || message.back() == '\r' ||
          message.back() == ' ' || message.back() == '.')) {
    message.pop_back();
  }
  return message.empty() ? "error " + std::to_string(error) : message;
}

constexpr const char* kCurrentVersion =
    "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";

}  // namespace

std::vector<std::string> utf8_arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide)
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> arguments;
  for (int i = 1; i < count; ++i) arguments.push_back(utf8_from_wide(wide[i]));
  LocalFree(wide);
  return arguments;
}

void use_utf8_console() {
  console_code_page = GetConsoleOutputCP();
  if (!console_code_page || !SetConsoleOutputCP(CP_UTF8)) return;
  // The console is the user's shell's too: its code page back at the end.
  std::atexit([] { SetConsoleOutputCP(console_code_page); });
}

std::vector<int> usable_cores() {
  std::vector<int> cores;
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system))
    process = 1;
  for (int core = 0; core < static_cast<int>(8 * sizeof process); ++core) {
    if (process & (static_cast<DWORD_PTR>(1) << core)) cores.push_back(core);
  }
  return cores;
}

std::string program_beside_this_one(const char* /*argv0*/) {
  std::wstring path(32768, L'\0');  // the longest path Windows has
  const DWORD length =
      GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
  path.resize(length < path.size() ? length : 0);
  const std::string self = utf8_text(path);
  const auto folder_end = self.find_last_of("\\/");
  return (folder_end == std::string::npos ? ""
                                          : self.substr(0, folder_end + 1)) +
         "trigbench.exe";
}

void hold_interrupts() {
  // Ctrl-C ignored when this program started (a program started with
  // CREATE_NEW_PROCESS_GROUP, or by one that ignores it) calls no handler
  // and stays ignored in the runs, which inherit that.
  interrupt_event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}

int interrupt_received() { return static_cast<int>(interrupt_status); }

void end_by_interrupt(int /*interrupt*/) {
  std::fflush(nullptr);
  ExitProcess(kControlCExit);
}

bool error_output_is_terminal() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

int terminal_width() {
  CONSOLE_SCREEN_BUFFER_INFO info;
  if (!GetConsoleScreenBufferInfo(GetStdHandle(STD_ERROR_HANDLE), &info))
    return 0;
  return info.srWindow.Right - info.srWindow.Left + 1;
}

RunOutcome run_pinned(const std::string& program, int core,
                      const std::string& output_path,
                      const std::function<void()>& every_second) {
  RunOutcome outcome;
  const DWORD attributes = GetFileAttributesA(program.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    outcome.message = "cannot start it: it is a folder";
    return outcome;
  }
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  const HANDLE output = CreateFileW(
      utf8_path(output_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
      &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE) {
    outcome.message =
        "cannot write " + output_path + ": " + error_text(GetLastError());
    return outcome;
  }
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  const std::wstring program_path = utf8_path(program).wstring();
  std::wstring command_line = L"\"" + program_path + L"\"";
  PROCESS_INFORMATION process = {};
  const auto start_time = std::chrono::steady_clock::now();
  const BOOL started = CreateProcessW(program_path.c_str(), &command_line[0],
                                      nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                                      nullptr, nullptr, &startup, &process);
  const DWORD start_error = GetLastError();
  CloseHandle(output);
  if (!started) {
    outcome.message = "cannot start it: " + error_text(start_error);
    return outcome;
  }
  if (!SetProcessAffinityMask(process.hProcess, static_cast<DWORD_PTR>(1)
                                                    << core)) {
    outcome.message = "cannot pin it to core " + std::to_string(core) + ": " +
                      error_text(GetLastError());
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return outcome;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);

  const auto times = [&] {
    FILETIME created, exited, kernel, user;
    if (GetProcessTimes(process.hProcess, &created, &exited, &kernel, &user)) {
      outcome.user_seconds = seconds_of(user);
      outcome.system_seconds = seconds_of(kernel);
    }
    outcome.wall_seconds = std::chrono::duration<double>(
                               std::chrono::steady_clock::now() - start_time)
                               .count();
  };
  if (every_second) every_second();
  const HANDLE waited[] = {process.hProcess, interrupt_event};
  DWORD which = WAIT_TIMEOUT;
  while (which == WAIT_TIMEOUT) {
    which = WaitForMultipleObjects(2, waited, FALSE,
                                   every_second ? 1000 : INFINITE);
    if (which == WAIT_TIMEOUT) every_second();
  }
  if (which == WAIT_OBJECT_0 + 1) {
    // A run on the same console has had Ctrl-C or Ctrl-Break as well, and
    // has a few seconds to end by it; then, or at once if the console is
    // closing (the system ends this program soon), it is ended.
    const LONG event = interrupt_status - 1;
    const bool told = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
    if (WaitForSingleObject(process.hProcess, told ? 5000 : 0) != WAIT_OBJECT_0)
      TerminateProcess(process.hProcess, kControlCExit);
    WaitForSingleObject(process.hProcess, INFINITE);
    times();
    CloseHandle(process.hProcess);
    outcome.kind = RunOutcome::Kind::kInterrupted;
    outcome.status = interrupt_received();
    return outcome;
  }
  times();
  DWORD code = 1;
  GetExitCodeProcess(process.hProcess, &code);
  outcome.wall_seconds = std::chrono::duration<double>(
                             std::chrono::steady_clock::now() - start_time)
                             .count();
  FILETIME creation, exit, kernel, user;
  if (GetProcessTimes(process.hProcess, &creation, &exit, &kernel, &user)) {
    // In units of 100 ns.
    const auto seconds = [](const FILETIME& time) {
      return static_cast<double>(
                 (static_cast<ULONGLONG>(time.dwHighDateTime) << 32) |
                 time.dwLowDateTime) /
             1e7;
    };
    outcome.user_seconds = seconds(user);
    outcome.system_seconds = seconds(kernel);
  }
  CloseHandle(process.hProcess);
  // An exception or a forced end gives a status code, 0xC0000000 and up,
  // in place of a signal.
  if (code >= 0xC0000000u) {
    outcome.kind = RunOutcome::Kind::kSignalled;
    outcome.status = static_cast<int>(code);
    return outcome;
  }
  outcome.kind = RunOutcome::Kind::kExited;
  outcome.status = static_cast<int>(code);
  return outcome;
}

MachineFacts machine_facts(int core) {
  MachineFacts facts;
  char host[MAX_COMPUTERNAME_LENGTH + 1];
  DWORD host_size = sizeof host;
  facts.host = GetComputerNameA(host, &host_size) ? host : "unknown";

  facts.processor =
      registry_text(("HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\" +
                     std::to_string(core))
                        .c_str(),
                    "ProcessorNameString");
  if (facts.processor.empty()) facts.processor = "unknown";

  SYSTEM_INFO system;
  GetNativeSystemInfo(&system);
  switch (system.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_AMD64:
      facts.architecture = "x86-64 (AMD64)";
      break;
    case PROCESSOR_ARCHITECTURE_INTEL:
      facts.architecture = "x86";
      break;
    case PROCESSOR_ARCHITECTURE_ARM:
      facts.architecture = "ARM";
      break;
#ifdef PROCESSOR_ARCHITECTURE_ARM64
    case PROCESSOR_ARCHITECTURE_ARM64:
      facts.architecture = "ARM64";
      break;
#endif
    default:
      facts.architecture = "unknown";
  }

  const std::string product = registry_text(kCurrentVersion, "ProductName");
  const std::string display = registry_text(kCurrentVersion, "DisplayVersion");
  facts.os = product.empty() ? "Windows" : product;
  if (!display.empty()) facts.os += " " + display;

  // CurrentVersion stays "6.3" on later Windows; the build number tells.
  const std::string build =
      registry_text(kCurrentVersion, "CurrentBuildNumber");
  facts.kernel = build.empty() ? "unknown" : "Windows NT build " + build;

#if defined(__MINGW64_VERSION_STR)
  facts.c_library = "MinGW-w64 " __MINGW64_VERSION_STR
                    " runtime, linked into the program, on "
#if defined(_UCRT)
                    "the Universal C Runtime";
#else
                    "msvcrt.dll";
#endif
#elif defined(_MSC_VER)
  facts.c_library =
      "Microsoft C runtime (MSVC " + std::to_string(_MSC_VER) + ")";
#else
  facts.c_library = "unknown";
#endif
  return facts;
}

// Windows ranks its cores (GetSystemCpuSetInformation's EfficiencyClass);
// not read here yet: the highest-numbered.
int default_core(const std::vector<int>& cores) { return cores.back(); }

std::string load_average() { return "none (Windows keeps no load average)"; }

std::string describe_signal(int status) {
  char text[32];
  std::snprintf(text, sizeof text, "status 0x%08lX",
                static_cast<unsigned long>(static_cast<DWORD>(status)));
  return text;
}

}  // namespace trigbench::series
