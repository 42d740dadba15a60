// A console event for trigbench-series' tests on Windows, as a person at
// the console gives it: console_event EVENT GO PROGRAM [ARGUMENT...] starts
// PROGRAM on this program's console with its standard files, waits until
// the file GO exists, then sends EVENT ("ctrl-c" or "ctrl-break") to every
// program on the console, itself unmoved by it, and waits for PROGRAM to
// end. Its last line on standard error is "console_event: exit status
// 0xXXXXXXXX", PROGRAM's; its exit status is 0, or 2 when it could not do
// its part. Wine gives a program a console only where its standard input
// is a terminal.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

BOOL WINAPI unmoved(DWORD /*event*/) { return TRUE; }

int failed(const char* what) {
  std::fprintf(stderr, "console_event: %s: error %lu\n", what,
               static_cast<unsigned long>(GetLastError()));
  return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 4) {
    std::fprintf(stderr,
                 "usage: console_event EVENT GO PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  const DWORD event = std::wcscmp(argv[1], L"ctrl-break") == 0
                          ? CTRL_BREAK_EVENT
                          : CTRL_C_EVENT;
  // Sent once to this program alone first: where the event cannot be sent,
  // nothing is started that would be left running.
  SetConsoleCtrlHandler(unmoved, TRUE);
  if (!GenerateConsoleCtrlEvent(event, GetCurrentProcessId()) &&
      !GenerateConsoleCtrlEvent(event, 0)) {
    return failed("cannot send the event");
  }
  std::wstring command_line;
  for (int i = 3; i < argc; ++i)
    command_line += L"\"" + std::wstring(argv[i]) + L"\" ";
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process = {};
  if (!CreateProcessW(nullptr, &command_line[0], nullptr, nullptr, TRUE, 0,
                      nullptr, nullptr, &startup, &process)) {
    return failed("cannot start the program");
  }
  CloseHandle(process.hThread);
  while (GetFileAttributesW(argv[2]) == INVALID_FILE_ATTRIBUTES) Sleep(50);
  if (!GenerateConsoleCtrlEvent(event, 0)) {
    TerminateProcess(process.hProcess, 2);
    return failed("cannot send the event");
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  std::fprintf(stderr, "console_event: exit status 0x%08lX\n",
               static_cast<unsigned long>(code));
  return 0;
}
