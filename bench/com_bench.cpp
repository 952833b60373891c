// The component as the host uses it, beside what a plain reader would do and beside the core
// alone: HandleFile through the IIndexKelvra table of an object from the built DLL's class
// object, with a host whose events record nothing; the same file read with CreateFile and
// ReadFile and decoded by the platform's MultiByteToWideChar; and read_thread_log on the bytes
// already in memory. On generated Shift_JIS and EUC-JP thread logs of 4 KiB, 64 KiB and 1 MiB,
// all in one run, best of 25 rounds taken in turn. A Windows program, run under Wine by scripts/bench-com.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "com_ptr.h"
#include "host.h"
#include "sampleLib.h"
#include "text.h"
#include "thread_log.h"
#include "unique_handle.h"

namespace {

using namespace kelvra;

// --- A host that does nothing ----------------------------------------------------------------

// IUnknown and IDispatch for the host's objects: counted references (the objects live for the
// whole run) and no type information.
template <class Interface, const IID& own_iid>
class null_dispatch : public Interface {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch || iid == own_iid) {
      *out = static_cast<Interface*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return ++references_; }
  ULONG STDMETHODCALLTYPE Release() noexcept override { return --references_; }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) noexcept override {
    *count = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID,
                                          DISPID*) noexcept override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                                   UINT*) noexcept override {
    return E_NOTIMPL;
  }

 private:
  ULONG references_ = 1;
};

// An event that takes every property and the send, and keeps nothing.
class null_event final : public null_dispatch<IGoogleDesktopEvent, IID_IGoogleDesktopEvent> {
 public:
  HRESULT STDMETHODCALLTYPE AddProperty(BSTR, VARIANT) noexcept override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Send(long) noexcept override { return S_OK; }
};

// A factory that hands out its one event for every MakeEvent.
class null_event_factory final : public null_dispatch<IHostEventFactory, IID_IHostEventFactory> {
 public:
  HRESULT STDMETHODCALLTYPE MakeEvent(BSTR, BSTR, IDispatch** event) noexcept override {
    event_.AddRef();
    *event = &event_;
    return S_OK;
  }

 private:
  null_event event_;
};

// --- The thread logs -------------------------------------------------------------------------

// Sentences of the posts, cycled through; characters that Shift_JIS and EUC-JP both hold.
constexpr const wchar_t* sentences[] = {
    L"吾輩は猫である。名前はまだ無い。",
    L"どこで生れたかとんと見当がつかぬ。",
    L"何でも薄暗いじめじめした所でニャーニャー泣いていた事だけは記憶している。",
    L"パッケージの依存関係を確認してからアップグレードしてください。",
    L"設定ファイルは/etc/apt/sources.listにあります。",
    L"カーネルを再構築する前にバックアップを取っておくと安心です。",
    L"それなら一度aptitudeで試してみたらどうだろうか。",
    L"ありがとうございます、解決しました！",
};

// A 2ch thread log of at most size bytes in code page, cut at a line end: a title on the
// first line, then posts of one to four sentences each.
byte_text make_thread_log(UINT code_page, std::size_t size) {
  std::wstring text;
  std::size_t next_sentence = 0;
  // Stops once the encoded text surely exceeds size (a character takes at most 3 bytes).
  for (int post = 1; text.size() < size; ++post) {
    wchar_t head[96];
    std::swprintf(head, 96, L"名無しさん<>sage<>2007/03/15(木) %02d:%02d:%02d ID:kLv%04d<> ",
                  post % 24, post % 60, post * 7 % 60, post % 10000);
    text += head;
    for (int k = 0; k <= post % 4; ++k) {
      if (k > 0) text += L" <br> ";
      text += sentences[next_sentence++ % std::size(sentences)];
    }
    text += post == 1 ? L" <>Debian について語るスレ Part1\n" : L" <>\n";
  }
  const int length = WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  byte_text bytes(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(code_page, 0, text.data(), static_cast<int>(text.size()), bytes.data(),
                      length, nullptr, nullptr);
  // Cut after the last line end within size; none when the code page is not there.
  bytes.resize(length > 0 ? bytes.rfind('\n', size - 1) + 1 : 0);
  return bytes;
}

// --- Timing ------------------------------------------------------------------------------------

double seconds_now() {
  LARGE_INTEGER count, frequency;
  QueryPerformanceCounter(&count);
  QueryPerformanceFrequency(&frequency);
  return static_cast<double>(count.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// How many rounds each reader gets. The rounds of the three readers take turns, so that a burst
// of load from elsewhere on the machine slows all of them alike.
constexpr int rounds = 25;

struct reader_timings {
  // Files per second of each reader in its best round; 0 for a reader whose call failed.
  std::vector<double> best;
  // Each reader's files per second against the first reader's in the same round, the median
  // over the rounds. On a shared machine whose speed drifts by a sixth over tens of seconds,
  // the ratio of the best rounds moved by as much from run to run; rounds side by side in time
  // see the same machine, and their median ratio moved by a few per cent.
  std::vector<double> ratio_to_first;
};

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

reader_timings time_readers(int calls, const std::vector<std::function<bool()>>& readers) {
  reader_timings timings;
  timings.best.assign(readers.size(), 0);
  std::vector<bool> failed(readers.size(), false);
  // Files per second of each reader in each round.
  std::vector<std::vector<double>> per_round(readers.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t r = 0; r < readers.size(); ++r) {
      if (failed[r]) continue;
      const double start = seconds_now();
      for (int k = 0; k < calls && !failed[r]; ++k) failed[r] = !readers[r]();
      const double files_per_second = calls / (seconds_now() - start);
      per_round[r].push_back(files_per_second);
      timings.best[r] = failed[r] ? 0 : std::max(timings.best[r], files_per_second);
    }
  }
  for (std::size_t r = 0; r < readers.size(); ++r) {
    std::vector<double> ratios;
    if (!failed[0] && !failed[r]) {
      for (std::size_t round = 0; round < per_round[r].size(); ++round) {
        ratios.push_back(per_round[0][round] / per_round[r][round]);
      }
    }
    timings.ratio_to_first.push_back(median(ratios));
  }
  return timings;
}

// --- The three readers ------------------------------------------------------------------------

void close_file(HANDLE file) noexcept { CloseHandle(file); }
// Holds an open file; empty is null (an open that failed is never stored).
using unique_file = unique_handle<HANDLE, &close_file>;

unique_file open_file(const wchar_t* path, DWORD access, DWORD sharing, DWORD disposition) {
  const HANDLE file =
      CreateFileW(path, access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return unique_file(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

// What a plain reader would do: the whole file read, then decoded by the platform into a text
// of the length the platform asks for.
bool read_and_convert(const wchar_t* path, UINT code_page) {
  const unique_file file = open_file(
      path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  LARGE_INTEGER size;
  if (!file || !GetFileSizeEx(file.get(), &size)) return false;
  std::string bytes(static_cast<std::size_t>(size.QuadPart), '\0');
  DWORD got = 0;
  if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr))
    return false;
  const int length =
      MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(got), nullptr, 0);
  std::wstring text(static_cast<std::size_t>(length), L'\0');
  return MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(got), text.data(),
                             length) == length;
}

struct log_file {
  const char* encoding;
  UINT code_page;
  encoding_kind kind;
  std::size_t size;
};

constexpr log_file log_files[] = {
    {"Shift_JIS", 932, encoding_kind::shift_jis, 4 * 1024},
    {"Shift_JIS", 932, encoding_kind::shift_jis, 64 * 1024},
    {"Shift_JIS", 932, encoding_kind::shift_jis, 1024 * 1024},
    {"EUC-JP", 20932, encoding_kind::euc_jp, 4 * 1024},
    {"EUC-JP", 20932, encoding_kind::euc_jp, 64 * 1024},
    {"EUC-JP", 20932, encoding_kind::euc_jp, 1024 * 1024},
};

// The component, from the DLL's class object as COM would get it.
com_ptr<IIndexKelvra> load_component() {
  const HMODULE dll = LoadLibraryA(KELVRA_DLL_PATH);
  if (dll == nullptr) return {};
  using get_class_object_fn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  const auto get_class_object = reinterpret_cast<get_class_object_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(dll, "DllGetClassObject")));
  com_ptr<IClassFactory> factory;
  com_ptr<IIndexKelvra> component;
  if (get_class_object == nullptr ||
      FAILED(get_class_object(CLSID_IndexKelvra, IID_IClassFactory, factory.put_void())) ||
      FAILED(factory->CreateInstance(nullptr, IID_IIndexKelvra, component.put_void()))) {
    return {};
  }
  return component;
}

int run() {
  const com_ptr<IIndexKelvra> component = load_component();
  if (!component) {
    std::fprintf(stderr, "com_bench: cannot create the component from %s\n", KELVRA_DLL_PATH);
    return 1;
  }
  null_event_factory host;
  wchar_t directory[MAX_PATH];
  GetTempPathW(MAX_PATH, directory);

  std::printf("%-9s %7s | %19s | %19s | %19s | %9s %9s\n", "encoding", "size", "HandleFile (COM)",
              "ReadFile + MBTWC", "read_thread_log", "COM/MBTWC", "COM/core");
  std::printf("%-9s %7s | %9s %9s | %9s %9s | %9s %9s |\n", "", "", "files/s", "MB/s", "files/s",
              "MB/s", "files/s", "MB/s");
  int status = 0;
  for (const log_file& f : log_files) {
    const byte_text bytes = make_thread_log(f.code_page, f.size);
    if (bytes.empty() || read_thread_log(bytes).kind != f.kind) {
      std::fprintf(stderr, "com_bench: no %s thread log of %zu bytes could be made\n", f.encoding,
                   f.size);
      return 1;
    }
    const std::wstring path = std::wstring(directory) + L"kelvra_com_bench.dat";
    {
      const unique_file file = open_file(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS);
      DWORD written = 0;
      if (!file || !WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                              nullptr)) {
        std::fprintf(stderr, "com_bench: cannot write the thread log\n");
        return 1;
      }
    }
    const unique_bstr bstr_path(SysAllocString(path.c_str()));
    // About 2 MiB a round, and never fewer than 20 calls.
    const int calls = std::max<int>(20, static_cast<int>(2 * 1024 * 1024 / bytes.size()));

    const reader_timings timings = time_readers(
        calls, {[&] { return component->HandleFile(bstr_path.get(), &host) == S_OK; },
                [&] { return read_and_convert(path.c_str(), f.code_page); },
                [&] { return read_thread_log(bytes).refusal == thread_log_refusal::none; }});
    const double com = timings.best[0];
    const double platform = timings.best[1];
    const double core = timings.best[2];
    DeleteFileW(path.c_str());

    const auto mb_per_second = [&](double files) {
      return files * static_cast<double>(bytes.size()) / 1e6;
    };
    std::printf("%-9s %7zu | %9.0f %9.1f | %9.0f %9.1f | %9.0f %9.1f | %8.2fx %8.0f%%\n",
                f.encoding, bytes.size(), com, mb_per_second(com), platform,
                mb_per_second(platform), core, mb_per_second(core), timings.ratio_to_first[1],
                100 * timings.ratio_to_first[2]);
    if (com == 0 || platform == 0 || core == 0) {
      std::fprintf(stderr, "com_bench: a call failed on the %s log of %zu bytes (0 above)\n",
                   f.encoding, bytes.size());
      status = 1;
    }
  }
  std::printf(
      "\nfiles/s and MB/s: each reader's best of %d rounds; COM/MBTWC and COM/core: the median over the "
      "rounds of the ratio within a round\n",
      rounds);
  std::printf(
      "goal on the 1 MiB Shift_JIS log: HandleFile at least 2x ReadFile + MBTWC and at least 80%% of "
      "read_thread_log\n");
  return status;
}

}  // namespace

int main() {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const int status = run();
  CoUninitialize();
  return status;
}
