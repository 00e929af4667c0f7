#include "base/detached.h"

#include <memory>
#include <system_error>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#endif

namespace skid {

#ifdef _WIN32

namespace {
using Work = std::function<void()>;

DWORD WINAPI runWork(void* p) {
  std::unique_ptr<Work> work(static_cast<Work*>(p));
  (*work)();
  return 0;
}
}  // namespace

void runDetached(std::function<void()> fn) {
  auto work = std::make_unique<Work>(std::move(fn));
  HANDLE thread = CreateThread(nullptr, 0, runWork, work.get(), 0, nullptr);
  if (!thread) throw std::system_error(static_cast<int>(GetLastError()), std::system_category(), "CreateThread");
  work.release();  // the thread owns it now
  CloseHandle(thread);
}

#else

void runDetached(std::function<void()> fn) { std::thread(std::move(fn)).detach(); }

#endif

}  // namespace skid
