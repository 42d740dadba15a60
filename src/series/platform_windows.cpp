// trigbench-series: Windows. Each run is a process created suspended, given
// its one core with SetProcessAffinityMask() and only then let go; the
// machine's facts come from the registry and GetNativeSystemInfo(). Paths
// and arguments go through the wide-character calls, as UTF-8 text within.
// Ctrl-C, Ctrl-Break and the console's closing stop the run under way, even
// one that ended by them before this program heard of them; this program
// then ends as a program that leaves them to the system does.
#ifndef NOMINMAX
#define NOMINMAX
#endif
// shellapi.h takes windows.h's types: windows.h first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <streambuf>
#include <string>
#include <utility>

#include "platform.h"
#include "utf8_path.h"

namespace trigbench::series {
namespace {

HANDLE interrupt_event = nullptr;
// The console event received, plus one; 0 if none has come.
volatile LONG interrupt_status = 0;

// The exit status of a program ended by Ctrl-C or Ctrl-Break, as the
// system's own handler ends it (cmd.exe then shows "^C").
constexpr DWORD kControlCExit = 0xC000013AUL;
// A run that has not ended this long after Ctrl-C or Ctrl-Break is ended.
constexpr DWORD kGraceMilliseconds = 5000;
constexpr DWORD kWineLateMilliseconds = 250;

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

bool under_wine() {
  const HMODULE system = GetModuleHandleW(L"ntdll.dll");
  return system && GetProcAddress(system, "wine_get_version");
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

std::wstring utf16_from_utf8(const std::string& text) {
  if (text.empty()) return L"";
  const int size = MultiByteToWideChar(
      CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                      &wide[0], size);
  return wide;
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

// Why `program` cannot be started, or "" if nothing says so: a folder
// would give only "Access is denied".
std::string start_refusal(const std::string& program) {
  const DWORD attributes = GetFileAttributesW(utf8_path(program).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES &&
      (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
    return "cannot start it: it is a folder";
  }
  return "";
}

// The run's standard output, made or emptied, for it to inherit; or
// INVALID_HANDLE_VALUE, `message` saying why.
HANDLE open_output(const std::string& output_path, std::string& message) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, nullptr, TRUE};
  const HANDLE output = CreateFileW(
      utf8_path(output_path).c_str(), GENERIC_WRITE, FILE_SHARE_READ,
      &inherited, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (output == INVALID_HANDLE_VALUE)
    message = "cannot write " + output_path + ": " + error_text(GetLastError());
  return output;
}

// Starts `program` suspended, with `output` as its standard output and this
// program's standard input and error, pins it to `core` and only then lets
// it go. Returns the run's process, or nullptr with `message` saying why.
HANDLE start_pinned(const std::string& program, int core, HANDLE output,
                    std::string& message) {
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  const std::wstring program_path = utf8_path(program).wstring();
  std::wstring command_line = L"\"" + program_path + L"\"";
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(program_path.c_str(), &command_line[0], nullptr, nullptr,
                      TRUE, CREATE_SUSPENDED, nullptr, nullptr, &startup,
                      &process)) {
    message = "cannot start it: " + error_text(GetLastError());
    return nullptr;
  }
  if (!SetProcessAffinityMask(process.hProcess, static_cast<DWORD_PTR>(1)
                                                    << core)) {
    message = "cannot pin it to core " + std::to_string(core) + ": " +
              error_text(GetLastError());
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, INFINITE);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return nullptr;
  }
  ResumeThread(process.hThread);
  CloseHandle(process.hThread);
  return process.hProcess;
}

// This program's cores, having left `core` to the run where it may use
// another, so that its own wakings never take the run's processor.
DWORD_PTR step_off(int core) {
  DWORD_PTR own = 0;
  DWORD_PTR system = 0;
  if (!GetProcessAffinityMask(GetCurrentProcess(), &own, &system)) return 0;
  const DWORD_PTR others = own & ~(static_cast<DWORD_PTR>(1) << core);
  if (others != 0) SetProcessAffinityMask(GetCurrentProcess(), others);
  return own;
}

// Back on `own` after the run, unless this program's cores were changed
// from outside meanwhile, which then stand.
void back_on(DWORD_PTR own, int core) {
  DWORD_PTR now = 0;
  DWORD_PTR system = 0;
  if (own != 0 && GetProcessAffinityMask(GetCurrentProcess(), &now, &system) &&
      now == (own & ~(static_cast<DWORD_PTR>(1) << core))) {
    SetProcessAffinityMask(GetCurrentProcess(), own);
  }
}

// Waits for the run to end, calling `every_second` at the start and about
// once a second. True once it has ended; false as soon as an interrupt has
// come. The interrupt is waited for first: when both have come, it wins.
bool wait_for_end(HANDLE run, const std::function<void()>& every_second) {
  if (every_second) every_second();
  const HANDLE waited[] = {interrupt_event, run};
  for (;;) {
    const DWORD which = WaitForMultipleObjects(2, waited, FALSE,
                                               every_second ? 1000 : INFINITE);
    if (which != WAIT_TIMEOUT) return which == WAIT_OBJECT_0 + 1;
    every_second();
  }
}

// A run on the same console has had Ctrl-C or Ctrl-Break as well, and has a
// few seconds to end by it; then, or at once if the console is closing (the
// system ends this program soon), it is ended.
void stop_within_grace(HANDLE run) {
  const LONG event = interrupt_status - 1;
  const bool told = event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
  if (WaitForSingleObject(run, told ? kGraceMilliseconds : 0) != WAIT_OBJECT_0)
    TerminateProcess(run, kControlCExit);
  WaitForSingleObject(run, INFINITE);
}

// The ended run's times and how it ended. An exception or a forced end
// gives a status code, 0xC0000000 and up, in place of a signal.
void note_end(HANDLE run, std::chrono::steady_clock::time_point started,
              RunOutcome& outcome) {
  outcome.wall_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - started)
          .count();
  FILETIME created, exited, kernel, user;
  if (GetProcessTimes(run, &created, &exited, &kernel, &user)) {
    outcome.user_seconds = seconds_of(user);
    outcome.system_seconds = seconds_of(kernel);
  }
  DWORD code = 1;
  GetExitCodeProcess(run, &code);
  outcome.kind = code >= 0xC0000000u ? RunOutcome::Kind::kSignalled
                                     : RunOutcome::Kind::kExited;
  outcome.status = static_cast<int>(code);
}

// Whether the console's interrupt ended the run just before this program
// heard of it: the console tells every program on it at once, and the run
// can end by it before this program's handler has run. A run that ended
// as that ends a program waits here for the handler a while: with
// STATUS_CONTROL_C_EXIT, or under Wine, whose handler ends a program with
// status 0, with 0.
bool interrupt_came_with_end(const RunOutcome& outcome) {
  const auto code = static_cast<DWORD>(outcome.status);
  DWORD wait = 0;
  if (code == kControlCExit) wait = kGraceMilliseconds;
  if (code == 0 && under_wine()) wait = kWineLateMilliseconds;
  return WaitForSingleObject(interrupt_event, wait) == WAIT_OBJECT_0;
}

// The UTF-8 text written to a console, shown as it is: passed on as UTF-16
// with WriteConsoleW, whatever the console's code page (Wine's console
// shows a narrow write in the ANSI code page, even after
// SetConsoleOutputCP(CP_UTF8)). Each flush writes what is complete of a
// character; a failed write fails the stream.
class ConsoleBuffer : public std::streambuf {
 public:
  explicit ConsoleBuffer(HANDLE console) : console_(console) {}

 protected:
  int_type overflow(int_type byte) override {
    if (traits_type::eq_int_type(byte, traits_type::eof()))
      return sync() == 0 ? traits_type::not_eof(byte) : traits_type::eof();
    pending_.push_back(traits_type::to_char_type(byte));
    return byte;
  }
  std::streamsize xsputn(const char* text, std::streamsize size) override {
    pending_.append(text, static_cast<std::size_t>(size));
    return size;
  }
  int sync() override {
    const std::size_t complete = complete_characters(pending_);
    const std::wstring wide = utf16_from_utf8(pending_.substr(0, complete));
    pending_.erase(0, complete);
    for (std::size_t done = 0; done < wide.size();) {
      DWORD written = 0;
      if (!WriteConsoleW(console_, wide.data() + done,
                         static_cast<DWORD>(wide.size() - done), &written,
                         nullptr) ||
          written == 0) {
        errno = EIO;
        return -1;
      }
      done += written;
    }
    return 0;
  }

 private:
  // How much of `text` is whole UTF-8 characters: a character cut by the
  // buffer's end waits for its other bytes.
  static std::size_t complete_characters(const std::string& text) {
    for (std::size_t back = 1; back <= 3 && back <= text.size(); ++back) {
      const auto byte = static_cast<unsigned char>(text[text.size() - back]);
      if ((byte & 0xC0) == 0x80) continue;  // a continuation byte
      const std::size_t length = byte >= 0xF0   ? 4
                                 : byte >= 0xE0 ? 3
                                 : byte >= 0xC0 ? 2
                                                : 1;
      return length > back ? text.size() - back : text.size();
    }
    return text.size();
  }

  HANDLE console_;
  std::string pending_;
};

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

// Windows has no SIGPIPE: a write to a pipe without its reader fails.
void ignore_broken_pipes() {}

void use_utf8_console() {
  for (const auto& [stream, handle] :
       {std::pair<std::ostream*, DWORD>{&std::cout, STD_OUTPUT_HANDLE},
        {&std::cerr, STD_ERROR_HANDLE}}) {
    DWORD mode = 0;
    const HANDLE console = GetStdHandle(handle);
    if (!GetConsoleMode(console, &mode)) continue;  // a file or a pipe
    stream->flush();
    // Never destroyed: the streams flush after the last destructor.
    stream->rdbuf(new ConsoleBuffer(console));
  }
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

void release_interrupts() {
  SetConsoleCtrlHandler(on_console_event, FALSE);
  if (const int interrupt = interrupt_received()) end_by_interrupt(interrupt);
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
  outcome.message = start_refusal(program);
  if (!outcome.message.empty()) return outcome;
  const HANDLE output = open_output(output_path, outcome.message);
  if (output == INVALID_HANDLE_VALUE) return outcome;
  const auto started = std::chrono::steady_clock::now();
  const HANDLE run = start_pinned(program, core, output, outcome.message);
  CloseHandle(output);
  if (!run) return outcome;
  const DWORD_PTR own_cores = step_off(core);
  const bool ended = wait_for_end(run, every_second);
  if (!ended) stop_within_grace(run);
  back_on(own_cores, core);
  note_end(run, started, outcome);
  CloseHandle(run);
  if (!ended || interrupt_came_with_end(outcome)) {
    outcome.kind = RunOutcome::Kind::kInterrupted;
    outcome.status = interrupt_received();
  }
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
