// The built DLL under load, loaded by path as COM loads it: 16 threads of HandleFile calls over
// every example log, on one object and on one object per thread; the first class-object
// requests racing; LockServer and DllCanUnloadNow from many threads. No call fails, every
// reference comes back, and the process's private memory stays level once warmed up. And
// HandleFile from many threads on a log that a writer rewrites, in turns with the writer: no
// event is sent for a read that saw the file change, and every read of the file at rest is.
#include <windows.h>

#include <gtest/gtest.h>
#include <oleauto.h>

#include <atomic>
#include <cstdio>
#include <cwchar>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "com_ptr.h"
#include "dispatch_object.h"
#include "host.h"
#include "loaded_component_dll.h"
#include "sampleLib.h"
#include "temp_directory.h"
#include "unique_handle.h"

namespace kelvra {
namespace {

constexpr int threads = 16;
constexpr int calls_per_thread = 1000;
constexpr int warm_up_calls_per_thread = 50;
// What the process's private memory may grow by over a load run after its warm-up.
constexpr SIZE_T private_growth_bound = 1024 * 1024;

// What the events of a load run received, over all threads.
struct event_tally {
  std::atomic<long> live{0};
  std::atomic<long> properties{0};
  std::atomic<long> sends{0};
};

// An event that counts what it receives in a tally and keeps nothing, so that a long run costs
// the host no memory.
class tallying_event final
    : public host::dispatch_object<IGoogleDesktopEvent, IID_IGoogleDesktopEvent> {
 public:
  explicit tallying_event(event_tally& tally) noexcept : tally_(tally) { ++tally_.live; }
  ~tallying_event() override { --tally_.live; }

  HRESULT STDMETHODCALLTYPE AddProperty(BSTR, VARIANT) noexcept override {
    ++tally_.properties;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Send(long) noexcept override {
    ++tally_.sends;
    return S_OK;
  }

 private:
  event_tally& tally_;
};

class tallying_factory final
    : public host::dispatch_object<IHostEventFactory, IID_IHostEventFactory> {
 public:
  static com_ptr<tallying_factory> create(event_tally& tally) {
    com_ptr<tallying_factory> factory;
    factory.attach(new tallying_factory(tally));
    return factory;
  }

  HRESULT STDMETHODCALLTYPE MakeEvent(BSTR, BSTR, IDispatch** event) noexcept override {
    if (event == nullptr) return E_POINTER;
    *event = new (std::nothrow) tallying_event(tally_);
    return *event != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  explicit tallying_factory(event_tally& tally) noexcept : tally_(tally) {}
  event_tally& tally_;
};

// One example log and the result HandleFile gives for it.
struct example {
  unique_bstr path;
  HRESULT result;
};

// Every log in examples/, subfolders included; those named refused_* are refused.
std::vector<example> examples() {
  std::vector<example> found;
  std::vector<std::wstring> folders = {KELVRA_EXAMPLES_DIR};
  while (!folders.empty()) {
    const std::wstring folder = folders.back();
    folders.pop_back();
    WIN32_FIND_DATAW data;
    const HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (search == INVALID_HANDLE_VALUE) continue;
    do {
      const std::wstring name = data.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        folders.push_back(path);
      } else if (name.size() > 4 && CompareStringOrdinal(name.c_str() + name.size() - 4, 4, L".dat",
                                                         4, TRUE) == CSTR_EQUAL) {
        const HRESULT result = name.rfind(L"refused_", 0) == 0 ? E_FAIL : S_OK;
        found.push_back({unique_bstr(SysAllocString(path.c_str())), result});
      }
    } while (FindNextFileW(search, &data));
    FindClose(search);
  }
  return found;
}

// The private memory the process has committed: every committed region that is not an image
// or a mapped file, found by walking the address space (Wine's process counters leave
// PrivateUsage at 0).
SIZE_T private_memory() {
  SIZE_T committed = 0;
  MEMORY_BASIC_INFORMATION region;
  for (const char* address = nullptr;
       VirtualQuery(address, &region, sizeof region) == sizeof region;
       address = static_cast<const char*>(region.BaseAddress) + region.RegionSize) {
    if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) committed += region.RegionSize;
  }
  return committed;
}

// Holds threads until all of them have arrived, then lets them go together. A mutex and a
// condition variable rather than std::latch: the atomic wait that std::latch is built on in
// this toolchain's library for Windows can lose a wake-up, leaving a thread waiting for good.
class start_gate {
 public:
  explicit start_gate(int count) : waiting_(count) {}
  void arrive_and_wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (--waiting_ == 0) {
      open_.notify_all();
      return;
    }
    open_.wait(lock, [this] { return waiting_ == 0; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable open_;
  int waiting_;
};

// Runs body(thread number) on each of count threads at once, each in the multithreaded
// apartment, all released together.
template <class Body>
void on_threads(int count, Body body) {
  start_gate start(count);
  std::vector<std::thread> workers;
  workers.reserve(count);
  for (int t = 0; t < count; ++t) {
    workers.emplace_back([&, t] {
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      start.arrive_and_wait();
      body(t);
      CoUninitialize();
    });
  }
  for (std::thread& worker : workers) worker.join();
}

// The log the writer of a rewrite run writes as its version number `version`: lines of 64 bytes,
// each with one "日本" in Shift_JIS, the version's number in its title and its lines, and a
// length of its own for 2000 versions running, so that no two versions after one another have
// the same size.
constexpr std::size_t line_length = 64;
constexpr std::size_t write_size = 4096;

std::string line_of(const char* head, unsigned version, unsigned line) {
  char text[line_length + 1];
  std::snprintf(text, sizeof text, "%s\x93\xfa\x96\x7b<>v%08u line %06u%64s", head, version, line,
                "");
  std::string bytes(text, line_length - 1);
  return bytes + '\n';
}

std::string version_bytes(unsigned version) {
  std::string bytes = line_of("a<>sage<>2007/03/15<>", version, 0);
  const unsigned lines = 1024 + version % 2000;
  for (unsigned line = 1; line < lines; ++line)
    bytes += line_of("x<>sage<>2007/03/15 ID:abc<>", version, line);
  return bytes;
}

// The bytes the content text was decoded from: the only characters in a version are ASCII and
// 日 (0x93FA) and 本 (0x967B). Empty for a character no version holds.
std::string bytes_of_content(std::wstring_view content) {
  std::string bytes;
  for (const wchar_t unit : content) {
    if (unit == L'\u65E5') {
      bytes += "\x93\xfa";
    } else if (unit == L'\u672C') {
      bytes += "\x96\x7b";
    } else if (unit < 0x80) {
      bytes += static_cast<char>(unit);
    } else {
      return {};
    }
  }
  return bytes;
}

// True when content and native_size are the file as it stood at one moment: a version the
// writer wrote, or its start as far as a whole number of the writer's writes took it, with
// native_size its length in bytes.
bool one_moment_of_the_file(std::wstring_view content, ULONG native_size) {
  const std::string bytes = bytes_of_content(content);
  unsigned version = 0;
  // The digits are the writer's own, eight of them: sscanf cannot overflow on them.
  // NOLINTNEXTLINE(cert-err34-c)
  if (bytes.size() < line_length || std::sscanf(bytes.c_str() + 25, "<>v%08u", &version) != 1)
    return false;
  const std::string written = version_bytes(version);
  const bool whole_writes = bytes.size() % write_size == 0 || bytes.size() == written.size();
  return bytes.size() == native_size && bytes.size() <= written.size() && whole_writes &&
         written.compare(0, bytes.size(), bytes) == 0;
}

// An event that remembers the content and native_size it is given and, when sent, counts
// whether they are one moment of the file.
struct moment_tally {
  std::atomic<long> sent{0};
  std::atomic<long> spliced{0};
  // While the file is at rest: the version it holds, and the events sent with all of it.
  std::atomic<long> at_rest{-1};
  std::atomic<long> whole{0};
};

class moment_checking_event final
    : public host::dispatch_object<IGoogleDesktopEvent, IID_IGoogleDesktopEvent> {
 public:
  explicit moment_checking_event(moment_tally& tally) noexcept : tally_(tally) {}

  HRESULT STDMETHODCALLTYPE AddProperty(BSTR name, VARIANT value) noexcept override {
    const std::wstring_view property(name, SysStringLen(name));
    if (property == L"content" && value.vt == VT_BSTR) {
      content_.assign(value.bstrVal, SysStringLen(value.bstrVal));
    } else if (property == L"native_size" && value.vt == VT_UI4) {
      native_size_ = value.ulVal;
    }
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Send(long) noexcept override {
    ++tally_.sent;
    if (!one_moment_of_the_file(content_, native_size_)) ++tally_.spliced;
    const long at_rest = tally_.at_rest.load();
    if (at_rest >= 0 && bytes_of_content(content_) == version_bytes(static_cast<unsigned>(at_rest)))
      ++tally_.whole;
    return S_OK;
  }

 private:
  moment_tally& tally_;
  std::wstring content_;
  ULONG native_size_ = 0;
};

class moment_checking_factory final
    : public host::dispatch_object<IHostEventFactory, IID_IHostEventFactory> {
 public:
  static com_ptr<moment_checking_factory> create(moment_tally& tally) {
    com_ptr<moment_checking_factory> factory;
    factory.attach(new moment_checking_factory(tally));
    return factory;
  }

  HRESULT STDMETHODCALLTYPE MakeEvent(BSTR, BSTR, IDispatch** event) noexcept override {
    if (event == nullptr) return E_POINTER;
    *event = new (std::nothrow) moment_checking_event(tally_);
    return *event != nullptr ? S_OK : E_OUTOFMEMORY;
  }

 private:
  explicit moment_checking_factory(moment_tally& tally) noexcept : tally_(tally) {}
  moment_tally& tally_;
};

// Rewrites the log at path in place as version `version`, as an editor or a browser saving a log
// does: cut to nothing, then written from the start in writes of 4 KiB.
void rewrite(HANDLE file, unsigned version) {
  const std::string bytes = version_bytes(version);
  SetFilePointer(file, 0, nullptr, FILE_BEGIN);
  SetEndOfFile(file);
  for (std::size_t at = 0; at < bytes.size(); at += write_size) {
    DWORD written = 0;
    const std::size_t size = bytes.size() - at < write_size ? bytes.size() - at : write_size;
    WriteFile(file, bytes.data() + at, static_cast<DWORD>(size), &written, nullptr);
  }
}

class load : public testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ASSERT_TRUE(dll_.load());
  }
  void TearDown() override {
    dll_.unload();
    CoUninitialize();
  }

  com_ptr<IClassFactory> class_object() {
    com_ptr<IClassFactory> factory;
    EXPECT_EQ(dll_.get_class_object(CLSID_IndexKelvra, IID_IClassFactory, factory.put_void()),
              S_OK);
    return factory;
  }

  com_ptr<IIndexKelvra> component() {
    com_ptr<IIndexKelvra> object;
    const com_ptr<IClassFactory> factory = class_object();
    if (factory) {
      EXPECT_EQ(factory->CreateInstance(nullptr, IID_IIndexKelvra, object.put_void()), S_OK);
    }
    return object;
  }

  testing_support::loaded_component_dll dll_;
};

TEST_F(load, handle_file_on_one_object_and_on_one_object_per_thread) {
  const std::vector<example> logs = examples();
  ASSERT_GE(logs.size(), 10u);
  for (const bool shared : {true, false}) {
    SCOPED_TRACE(shared ? "one object" : "one object per thread");
    event_tally tally;
    const com_ptr<tallying_factory> factory = tallying_factory::create(tally);
    std::vector<com_ptr<IIndexKelvra>> objects(shared ? 1 : threads);
    for (com_ptr<IIndexKelvra>& object : objects) {
      object = component();
      ASSERT_TRUE(object);
    }
    std::atomic<long> unexpected{0};
    std::atomic<long> accepted{0};
    const auto run = [&](int calls) {
      on_threads(threads, [&](int t) {
        IIndexKelvra& object = *objects[shared ? 0 : t].get();
        for (int i = 0; i < calls; ++i) {
          const example& log = logs[static_cast<std::size_t>(t + i) % logs.size()];
          const HRESULT result = object.HandleFile(log.path.get(), factory.get());
          if (result != log.result) ++unexpected;
          if (result == S_OK) ++accepted;
        }
      });
    };
    run(warm_up_calls_per_thread);
    const SIZE_T warm = private_memory();
    const long accepted_in_warm_up = accepted.load();
    const long sends_in_warm_up = tally.sends.load();
    run(calls_per_thread);
    const SIZE_T after = private_memory();

    EXPECT_EQ(unexpected.load(), 0);
    EXPECT_EQ(tally.sends.load() - sends_in_warm_up, accepted.load() - accepted_in_warm_up);
    EXPECT_GT(accepted.load(), 0);
    EXPECT_EQ(tally.live.load(), 0) << "events still referenced";
    EXPECT_EQ(factory->references(), 1u);
    std::printf("%s: %d calls, private memory %lu KiB after the warm-up, %lu KiB after the load\n",
                shared ? "one object" : "one object per thread", threads * calls_per_thread,
                static_cast<unsigned long>(warm / 1024), static_cast<unsigned long>(after / 1024));
    EXPECT_LE(after, warm + private_growth_bound);
    // Each object is held here alone: the last release destroys it.
    for (com_ptr<IIndexKelvra>& object : objects) EXPECT_EQ(object.detach()->Release(), 0u);
  }
  EXPECT_EQ(dll_.can_unload_now(), S_OK);
}

// Writer and readers take turns, round after round. While the writer rewrites the log a few
// times over, the readers call HandleFile on it again and again: whatever a read saw, what is
// sent must be one moment of the file, never a splice of two versions. Then the writer rests,
// and each reader's call on the file at rest must send the whole log. Nothing here depends on
// how the threads happen to be scheduled.
TEST_F(load, handle_file_sends_no_log_that_changed_while_it_was_read) {
  constexpr int readers = 8;
  constexpr int rounds = 20;
  constexpr unsigned rewrites_per_round = 8;
  testing_support::temp_directory files;
  const std::wstring path = files.write(L"rewritten.dat", version_bytes(0));
  const unique_bstr path_text(SysAllocString(path.c_str()));
  const com_ptr<IIndexKelvra> object = component();
  ASSERT_TRUE(object);
  moment_tally tally;
  const com_ptr<moment_checking_factory> factory = moment_checking_factory::create(tally);
  const unique_file file(CreateFileW(path.c_str(), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  ASSERT_NE(file.get(), INVALID_HANDLE_VALUE);

  std::atomic<long> racing_calls{0}, racing_sent{0}, unexpected{0}, at_rest_refused{0};
  unsigned version = 0;
  for (int round = 0; round < rounds; ++round) {
    // The writer's turn, with the readers racing it. Each reader calls at least once, and on
    // until the writer is done.
    std::atomic<bool> written{false};
    on_threads(readers + 1, [&](int t) {
      if (t == readers) {
        for (unsigned i = 0; i < rewrites_per_round; ++i) rewrite(file.get(), ++version);
        written = true;
        return;
      }
      do {
        ++racing_calls;
        const HRESULT result = object->HandleFile(path_text.get(), factory.get());
        if (result == S_OK) {
          ++racing_sent;
        } else if (result == HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION)) {
          // Refused like a log held open without read sharing: no description to read.
          IErrorInfo* info = nullptr;
          if (GetErrorInfo(0, &info) == S_OK && info != nullptr) {
            info->Release();
            ++unexpected;
          }
        } else if (result != E_FAIL) {
          // E_FAIL: the writer had just cut the file to nothing, which is no log.
          ++unexpected;
        }
      } while (!written.load());
    });
    // The file at rest: every read of it sends it whole.
    tally.at_rest = static_cast<long>(version);
    on_threads(readers, [&](int) {
      if (object->HandleFile(path_text.get(), factory.get()) != S_OK) ++at_rest_refused;
    });
    tally.at_rest = -1;
  }

  std::printf("%d rounds of %u rewrites; %ld calls raced the writer and %ld of them sent a log\n",
              rounds, rewrites_per_round, racing_calls.load(), racing_sent.load());
  EXPECT_EQ(unexpected.load(), 0);
  EXPECT_EQ(at_rest_refused.load(), 0) << "calls on the file at rest that sent nothing";
  EXPECT_EQ(tally.whole.load(), long{rounds} * readers) << "calls on the file at rest";
  EXPECT_EQ(tally.sent.load(), racing_sent.load() + long{rounds} * readers);
  EXPECT_EQ(tally.spliced.load(), 0) << "logs sent that the file never was";
  EXPECT_EQ(factory->references(), 1u);
}

TEST_F(load, first_class_object_requests_race) {
  constexpr int rounds = 20;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE(round);
    if (round > 0) {
      ASSERT_TRUE(dll_.load());
    }
    std::vector<IClassFactory*> answers(threads * 2, nullptr);
    std::vector<HRESULT> results(answers.size(), E_FAIL);
    on_threads(static_cast<int>(answers.size()), [&](int t) {
      results[t] = dll_.get_class_object(CLSID_IndexKelvra, IID_IClassFactory,
                                         reinterpret_cast<void**>(&answers[t]));
    });
    for (std::size_t t = 0; t < answers.size(); ++t) {
      EXPECT_EQ(results[t], S_OK);
      EXPECT_EQ(answers[t], answers[0]) << "one cached class object";
    }
    EXPECT_EQ(dll_.can_unload_now(), S_FALSE);
    for (IClassFactory* answer : answers) {
      if (answer != nullptr) answer->Release();
    }
    dll_.unload();
  }
}

TEST_F(load, lock_server_and_can_unload_now_from_many_threads) {
  const com_ptr<IClassFactory> factory = class_object();
  ASSERT_TRUE(factory);
  std::atomic<long> wrong{0};
  on_threads(threads, [&](int t) {
    for (int i = 0; i < calls_per_thread; ++i) {
      if (t % 4 == 0) {
        // Asks only: the answer may be either while the others lock and unlock.
        const HRESULT answer = dll_.can_unload_now();
        if (answer != S_OK && answer != S_FALSE) ++wrong;
        continue;
      }
      if (factory->LockServer(TRUE) != S_OK) ++wrong;
      // While this thread holds a lock the DLL must stay.
      if (dll_.can_unload_now() != S_FALSE) ++wrong;
      if (factory->LockServer(FALSE) != S_OK) ++wrong;
    }
  });
  EXPECT_EQ(wrong.load(), 0);
  EXPECT_EQ(dll_.can_unload_now(), S_FALSE) << "the class object is referenced here";
}

}  // namespace
}  // namespace kelvra
