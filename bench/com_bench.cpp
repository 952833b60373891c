// The component as the host uses it, beside what a plain component would do and beside the core
// alone: HandleFile through the IIndexKelvra table of an object from the built DLL's class
// object, with a host whose events record nothing; the same file read with CreateFile and
// ReadFile into memory of its own and decoded by the platform's MultiByteToWideChar into a new
// BSTR; read_thread_log on the bytes already in memory; HandleFile as kelvra-host-index hands
// a file over (its hand_file, with the substitute host's recording events); and the search
// filter's file path (an object from KelvraSearchFilter.dll's class object, IPersistFile::Load,
// Init and every chunk's text and value). On generated Shift_JIS and EUC-JP thread logs of
// 4 KiB, 64 KiB and 1 MiB, all in one run, 25 rounds taken in turn. First, what each file call
// the readers make costs. A Windows program, run under Wine by scripts/bench-com.
#include <windows.h>
#include <filter.h>
#include <filterr.h>
#include <objbase.h>
#include <oleauto.h>
#include <propidl.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bstr_text_memory.h"
#include "com_ptr.h"
#include "file_handler.h"
#include "index_record.h"
#include "filter_ids.h"
#include "hand_file.h"
#include "host.h"
#include "sampleLib.h"
#include "text.h"
#include "thread_log.h"
#include "unique_handle.h"
#include "windows_log_file.h"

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

// How many rounds each reader gets. The rounds of the readers take turns, so that a burst of
// load from elsewhere on the machine slows all of them alike.
constexpr int rounds = 25;

double median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 != 0 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// A figure over the rounds: its median and its range.
struct spread {
  double median = 0;
  double low = 0;
  double high = 0;
};

spread spread_of(const std::vector<double>& values) {
  if (values.empty()) return {};
  const auto [low, high] = std::minmax_element(values.begin(), values.end());
  return {median(values), *low, *high};
}

struct reader_timings {
  // Files per second of each reader over the rounds; all 0 for a reader whose call failed.
  std::vector<spread> files_per_second;
  // Each reader's files per second against the second reader's (the plain component) in the
  // same round, over the rounds. On a shared machine whose speed drifts by a sixth over tens of
  // seconds, rounds side by side in time see the same machine, and their ratio moves by a few
  // per cent from run to run.
  std::vector<spread> ratio_to_plain;
};

reader_timings time_readers(int calls, const std::vector<std::function<bool()>>& readers) {
  std::vector<bool> failed(readers.size(), false);
  // Files per second of each reader in each round.
  std::vector<std::vector<double>> per_round(readers.size());
  for (int round = 0; round < rounds; ++round) {
    for (std::size_t r = 0; r < readers.size(); ++r) {
      if (failed[r]) continue;
      const double start = seconds_now();
      for (int k = 0; k < calls && !failed[r]; ++k) failed[r] = !readers[r]();
      per_round[r].push_back(calls / (seconds_now() - start));
    }
  }
  reader_timings timings;
  for (std::size_t r = 0; r < readers.size(); ++r) {
    std::vector<double> ratios;
    if (!failed[1] && !failed[r]) {
      for (std::size_t round = 0; round < per_round[r].size(); ++round) {
        ratios.push_back(per_round[r][round] / per_round[1][round]);
      }
    }
    timings.files_per_second.push_back(failed[r] ? spread{} : spread_of(per_round[r]));
    timings.ratio_to_plain.push_back(spread_of(ratios));
  }
  return timings;
}

// --- The readers ------------------------------------------------------------------------

void close_file(HANDLE file) noexcept { CloseHandle(file); }
// Holds an open file; empty is null (an open that failed is never stored).
using unique_file = unique_handle<HANDLE, &close_file>;

unique_file open_file(const wchar_t* path, DWORD access, DWORD sharing, DWORD disposition) {
  const HANDLE file =
      CreateFileW(path, access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  return unique_file(file == INVALID_HANDLE_VALUE ? nullptr : file);
}

// What a plain component would do: the whole file read into memory of its own, then decoded by
// the platform into a new BSTR of the length the platform asks for.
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
  const unique_bstr text(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
  return text && MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(got), text.get(),
                                     length) == length;
}

// The search filter's path for one file, as Windows Search takes it: a new filter object,
// IPersistFile::Load, Init, then every chunk, its text read to the end or its value taken.
bool filter_file(IClassFactory& filters, const wchar_t* path) {
  com_ptr<IFilter> filter;
  if (FAILED(filters.CreateInstance(nullptr, IID_IFilter, filter.put_void()))) return false;
  const com_ptr<IPersistFile> file = filter.query<IPersistFile>();
  ULONG flags = 0;
  if (!file || FAILED(file->Load(path, STGM_READ)) ||
      filter->Init(IFILTER_INIT_CANON_PARAGRAPHS, 0, nullptr, &flags) != S_OK) {
    return false;
  }
  STAT_CHUNK chunk;
  HRESULT next;
  while ((next = filter->GetChunk(&chunk)) == S_OK) {
    if (chunk.flags & CHUNK_TEXT) {
      WCHAR text[4096];
      ULONG count = std::size(text);
      while (SUCCEEDED(filter->GetText(&count, text))) count = std::size(text);
    } else {
      PROPVARIANT* value = nullptr;
      if (SUCCEEDED(filter->GetValue(&value)) && value != nullptr) {
        PropVariantClear(value);
        CoTaskMemFree(value);
      }
    }
  }
  return next == FILTER_E_END_OF_CHUNKS;
}

struct bench_log {
  const char* encoding;
  UINT code_page;
  encoding_kind kind;
  std::size_t size;
};

constexpr bench_log log_files[] = {
    {"Shift_JIS", 932, encoding_kind::shift_jis, 4 * 1024},
    {"Shift_JIS", 932, encoding_kind::shift_jis, 64 * 1024},
    {"Shift_JIS", 932, encoding_kind::shift_jis, 1024 * 1024},
    {"EUC-JP", 20932, encoding_kind::euc_jp, 4 * 1024},
    {"EUC-JP", 20932, encoding_kind::euc_jp, 64 * 1024},
    {"EUC-JP", 20932, encoding_kind::euc_jp, 1024 * 1024},
};

// The class object of clsid from the DLL at path, as COM would get it.
com_ptr<IClassFactory> class_object(const char* path, REFCLSID clsid) {
  const HMODULE dll = LoadLibraryA(path);
  if (dll == nullptr) return {};
  using get_class_object_fn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  const auto get_class_object = reinterpret_cast<get_class_object_fn>(
      reinterpret_cast<void (*)()>(GetProcAddress(dll, "DllGetClassObject")));
  com_ptr<IClassFactory> factory;
  if (get_class_object == nullptr ||
      FAILED(get_class_object(clsid, IID_IClassFactory, factory.put_void()))) {
    return {};
  }
  return factory;
}

// The component, from the DLL's class object.
com_ptr<IIndexKelvra> load_component(const char* dll = KELVRA_DLL_PATH) {
  const com_ptr<IClassFactory> factory = class_object(dll, CLSID_IndexKelvra);
  com_ptr<IIndexKelvra> component;
  if (!factory ||
      FAILED(factory->CreateInstance(nullptr, IID_IIndexKelvra, component.put_void()))) {
    return {};
  }
  return component;
}

// --- What each file call costs --------------------------------------------------------------

// The time of one call of each file operation, in microseconds over rounds of 200 calls, on the
// log at path: the queries on one handle kept open, the open and close on a handle of their own,
// and the first call that needs the file after an open (under Wine it fetches the file's
// descriptor from the server, whichever call it is).
void print_file_call_costs(const std::wstring& path) {
  const wchar_t* name = path.c_str();
  const unique_file open = open_file(
      name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  const HANDLE h = open.get();
  std::vector<char> block(64 * 1024);
  const auto open_close = [name] {
    const unique_file file = open_file(
        name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  };
  const struct {
    const char* what;
    std::function<void()> call;
  } calls[] = {
      {"GetFileInformationByHandle",
       [h] {
         BY_HANDLE_FILE_INFORMATION information;
         GetFileInformationByHandle(h, &information);
       }},
      {"GetFileSizeEx",
       [h] {
         LARGE_INTEGER size;
         GetFileSizeEx(h, &size);
       }},
      {"GetFileTime (creation, last write)",
       [h] {
         FILETIME created, written;
         GetFileTime(h, &created, nullptr, &written);
       }},
      {"GetFileTime (last write)",
       [h] {
         FILETIME written;
         GetFileTime(h, nullptr, nullptr, &written);
       }},
      {"GetFileInformationByHandleEx (FileBasicInfo)",
       [h] {
         FILE_BASIC_INFO information;
         GetFileInformationByHandleEx(h, FileBasicInfo, &information, sizeof information);
       }},
      {"GetFileInformationByHandleEx (FileStandardInfo)",
       [h] {
         FILE_STANDARD_INFO information;
         GetFileInformationByHandleEx(h, FileStandardInfo, &information, sizeof information);
       }},
      {"GetFileType", [h] { GetFileType(h); }},
      {"GetFileAttributesExW (by path)",
       [name] {
         WIN32_FILE_ATTRIBUTE_DATA data;
         GetFileAttributesExW(name, GetFileExInfoStandard, &data);
       }},
      {"ReadFile of the 4 KiB log (64 KiB asked)",
       [h, &block] {
         SetFilePointer(h, 0, nullptr, FILE_BEGIN);
         DWORD got = 0;
         ReadFile(h, block.data(), static_cast<DWORD>(block.size()), &got, nullptr);
       }},
      {"CreateFileW + CloseHandle", open_close},
      {"CreateFileW + GetFileSizeEx + CloseHandle",
       [name] {
         const unique_file file =
             open_file(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       OPEN_EXISTING);
         LARGE_INTEGER size;
         GetFileSizeEx(file.get(), &size);
       }},
  };
  std::printf("Each file call, us a call (median and range over 15 rounds of 200 calls):\n");
  for (const auto& c : calls) {
    std::vector<double> per_call;
    for (int round = 0; round < 15; ++round) {
      constexpr int times = 200;
      const double start = seconds_now();
      for (int k = 0; k < times; ++k) c.call();
      per_call.push_back((seconds_now() - start) / times * 1e6);
    }
    const spread cost = spread_of(per_call);
    std::printf("  %-48s %8.1f  (%.1f-%.1f)\n", c.what, cost.median, cost.low, cost.high);
  }
  std::printf("\n");
}

// --- Where a call's time goes --------------------------------------------------------------

// A file opened as HandleFile opens it.
unique_file open_shared(const wchar_t* path) {
  return open_file(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                   OPEN_EXISTING);
}

// The file calls of HandleFile's read up to the step named, each sequence on a handle of its
// own, reading into block (of block_size bytes).
void file_steps(const wchar_t* path, int steps, char* block, DWORD block_size) {
  const unique_file file = open_shared(path);
  if (steps >= 1) GetFileType(file.get());
  if (steps >= 2) {
    LARGE_INTEGER size;
    GetFileSizeEx(file.get(), &size);
  }
  if (steps >= 3) {
    FILETIME created, written;
    GetFileTime(file.get(), &created, nullptr, &written);
  }
  if (steps >= 4) {
    DWORD got = 0;
    do {
      if (!ReadFile(file.get(), block, block_size, &got, nullptr)) break;
    } while (got == block_size);
  }
  if (steps >= 5) {
    FILETIME written;
    GetFileTime(file.get(), nullptr, nullptr, &written);
  }
}

// The event of one file with the host's null objects: the factory asked for, the event made and
// asked for its interface, the six properties (the content of units units) and the send.
bool event_steps(IDispatch& host, BSTR path, std::size_t units) {
  com_ptr<IHostEventFactory> factory;
  if (FAILED(host.QueryInterface(IID_IHostEventFactory, factory.put_void()))) return false;
  wchar_t clsid_text[39];
  StringFromGUID2(CLSID_IndexKelvra, clsid_text, 39);
  com_ptr<IDispatch> made;
  {
    const unique_bstr clsid(SysAllocString(clsid_text));
    const unique_bstr schema(SysAllocString(L"Google.Desktop.File"));
    if (FAILED(factory->MakeEvent(clsid.get(), schema.get(), made.put()))) return false;
  }
  const com_ptr<IGoogleDesktopEvent> event = made.query<IGoogleDesktopEvent>();
  if (!event) return false;
  // The content in memory kept from call to call, as HandleFile's is; the rest freed.
  static bstr_text_memory content;
  content.make_room(0, units);
  content.set_length(units);
  const auto add = [&](const wchar_t* name, VARTYPE type, BSTR text) {
    const unique_bstr name_text(SysAllocString(name));
    VARIANT value;
    VariantInit(&value);
    value.vt = type;
    if (type == VT_BSTR) value.bstrVal = text;
    if (type == VT_DATE) value.date = 39156.25;
    if (type == VT_UI4) value.ulVal = static_cast<ULONG>(units);
    event->AddProperty(name_text.get(), value);
    if (text != content.get()) VariantClear(&value);
  };
  add(L"uri", VT_BSTR, SysAllocStringLen(path, SysStringLen(path)));
  add(L"last_modified_time", VT_DATE, nullptr);
  add(L"format", VT_BSTR, SysAllocString(L"text/plain"));
  add(L"native_size", VT_UI4, nullptr);
  add(L"content", VT_BSTR, content.get());
  add(L"title", VT_BSTR, SysAllocString(L"Debian について語るスレ Part1"));
  return SUCCEEDED(event->Send(1));
}

// A log held in memory, handed over in the blocks HandleFile reads: HandleFile's own work with
// no file call.
class memory_log_file final : public kelvra::log_file {
 public:
  explicit memory_log_file(const byte_text& bytes) noexcept : bytes_(bytes) {}
  result_code query_attributes(file_attributes& out) override {
    out.size = bytes_.size();
    out.created = 39156.25;
    return s_ok;
  }
  file_read read_bytes(std::size_t at_most, byte_consumer& to) override {
    const byte_view all(bytes_.data(), std::min(at_most, bytes_.size()));
    for (std::size_t at = 0; at < all.size(); at += 64 * 1024) {
      if (!to.take(all.substr(at, 64 * 1024))) break;
    }
    return {};
  }

 private:
  const byte_text& bytes_;
};

// HandleFile's steps timed one sequence at a time on the log at path, each sequence adding one
// step to the one before, beside the plain component's read and conversion: what each step
// costs is the difference between two lines. Microseconds a call, median and range over rounds.
void print_breakdown(const std::wstring& path, const byte_text& bytes, UINT code_page,
                     IIndexKelvra& component, IDispatch& host, BSTR bstr_path) {
  const wchar_t* name = path.c_str();
  const DWORD small_block = static_cast<DWORD>(std::min<std::size_t>(bytes.size() + 1, 64 * 1024));
  std::vector<char> block(64 * 1024);
  const int units =
      MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  const struct {
    const char* what;
    std::function<void()> call;
  } steps[] = {
      {"CreateFileW + CloseHandle", [&] { file_steps(name, 0, block.data(), 65536); }},
      {" + GetFileType", [&] { file_steps(name, 1, block.data(), 65536); }},
      {" + GetFileSizeEx", [&] { file_steps(name, 2, block.data(), 65536); }},
      {" + GetFileTime (creation, last write)", [&] { file_steps(name, 3, block.data(), 65536); }},
      {" + ReadFile (64 KiB blocks, kept)", [&] { file_steps(name, 4, block.data(), 65536); }},
      {" + GetFileTime after (HandleFile's calls)",
       [&] { file_steps(name, 5, block.data(), 65536); }},
      {"the same, a new 64 KiB block a call",
       [&] {
         const std::unique_ptr<char[]> fresh(new char[65536]);
         file_steps(name, 5, fresh.get(), 65536);
       }},
      {"the same, a new block of the file's size + 1",
       [&] {
         const std::unique_ptr<char[]> fresh(new char[small_block]);
         file_steps(name, 5, fresh.get(), small_block);
       }},
      {"read_thread_log (bytes in memory)", [&] { read_thread_log(bytes); }},
      {"index record into a utf16_text (bytes in memory)",
       [&] {
         memory_log_file file(bytes);
         utf16_text_memory memory;
         make_index_record(file, memory);
       }},
      {"index record into a BSTR (bytes in memory)",
       [&] {
         memory_log_file file(bytes);
         bstr_text_memory memory;
         make_index_record(file, memory);
       }},
      {"HandleFile with no file call (bytes in memory)",
       [&] {
         memory_log_file file(bytes);
         handle_log_file(bstr_path, file, &host);
       }},
      {"HandleFile's file calls, then its index record from memory",
       [&] {
         file_steps(name, 5, block.data(), 65536);
         memory_log_file file(bytes);
         bstr_text_memory memory;
         make_index_record(file, memory);
       }},
      {"index record of the file into a BSTR",
       [&] {
         windows_log_file file(path);
         bstr_text_memory memory;
         make_index_record(file, memory);
       }},
      {"HandleFile's steps, not through COM",
       [&] {
         windows_log_file file(path);
         handle_log_file(bstr_path, file, &host);
       }},
      {"HandleFile through COM", [&] { component.HandleFile(bstr_path, &host); }},
      {"event: factory, MakeEvent, 6 AddProperty, Send",
       [&] { event_steps(host, bstr_path, static_cast<std::size_t>(units)); }},
      {"plain: MBTWC into a new BSTR (in memory)",
       [&] {
         const int length = MultiByteToWideChar(code_page, 0, bytes.data(),
                                                static_cast<int>(bytes.size()), nullptr, 0);
         const unique_bstr text(SysAllocStringLen(nullptr, static_cast<UINT>(length)));
         MultiByteToWideChar(code_page, 0, bytes.data(), static_cast<int>(bytes.size()), text.get(),
                             length);
       }},
      {"plain: the whole call", [&] { read_and_convert(name, code_page); }},
  };
  std::printf("Where a call goes, %zu bytes: us a call (median and range over 15 rounds):\n",
              bytes.size());
  const int times = std::max<int>(20, static_cast<int>(512 * 1024 / bytes.size()));
  std::vector<std::vector<double>> per_call(std::size(steps));
  // The steps take turns within each round, so that load from elsewhere slows them alike.
  for (int round = 0; round < 15; ++round) {
    for (std::size_t s = 0; s < std::size(steps); ++s) {
      const double start = seconds_now();
      for (int k = 0; k < times; ++k) steps[s].call();
      per_call[s].push_back((seconds_now() - start) / times * 1e6);
    }
  }
  for (std::size_t s = 0; s < std::size(steps); ++s) {
    const spread cost = spread_of(per_call[s]);
    std::printf("  %-60s %8.1f  (%.1f-%.1f)\n", steps[s].what, cost.median, cost.low, cost.high);
  }
  std::printf("\n");
}

// --- The run -----------------------------------------------------------------------------------

// The goal of HandleFile, and of the search filter's and kelvra-host-index's paths, against the
// plain component, by the size of the log.
double goal_for(std::size_t size) {
  if (size <= 4 * 1024) return 1.0;
  if (size <= 64 * 1024) return 1.5;
  return 2.0;
}

bool write_file(const std::wstring& path, const byte_text& bytes) {
  const unique_file file = open_file(path.c_str(), GENERIC_WRITE, 0, CREATE_ALWAYS);
  DWORD written = 0;
  return file &&
         WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

int run(bool steps_only) {
  const com_ptr<IIndexKelvra> component = load_component();
  if (!component) {
    std::fprintf(stderr, "com_bench: cannot create the component from %s\n", KELVRA_DLL_PATH);
    return 1;
  }
  const com_ptr<IClassFactory> filters =
      class_object(KELVRA_FILTER_DLL_PATH, CLSID_KelvraSearchFilter);
  if (!filters) {
    std::fprintf(stderr, "com_bench: cannot get the search filter's class object from %s\n",
                 KELVRA_FILTER_DLL_PATH);
    return 1;
  }
  // Builds to compare with in the same run, as copies of the DLLs under other names.
  const char* const earlier_dll = std::getenv("KELVRA_EARLIER_DLL");
  const char* const earlier_filter_dll = std::getenv("KELVRA_EARLIER_FILTER_DLL");
  const com_ptr<IIndexKelvra> earlier_component =
      earlier_dll != nullptr ? load_component(earlier_dll) : com_ptr<IIndexKelvra>();
  const com_ptr<IClassFactory> earlier_filters =
      earlier_filter_dll != nullptr ? class_object(earlier_filter_dll, CLSID_KelvraSearchFilter)
                                    : com_ptr<IClassFactory>();
  if ((earlier_dll != nullptr && !earlier_component) ||
      (earlier_filter_dll != nullptr && !earlier_filters)) {
    std::fprintf(stderr, "com_bench: cannot load the earlier build's DLLs\n");
    return 1;
  }
  null_event_factory host;
  wchar_t directory[MAX_PATH];
  GetTempPathW(MAX_PATH, directory);
  const std::wstring path = std::wstring(directory) + L"kelvra_com_bench.dat";

  if (!write_file(path, make_thread_log(932, 4 * 1024))) {
    std::fprintf(stderr, "com_bench: cannot write the thread log\n");
    return 1;
  }
  if (!steps_only) print_file_call_costs(path);

  std::vector<const char*> reader_names = {
      "HandleFile (COM)",
      "plain: ReadFile + MBTWC into a BSTR",
      "read_thread_log (bytes in memory)",
      "kelvra-host-index: hand_file",
      "search filter: Load, Init, chunks",
  };
  if (earlier_component) reader_names.push_back("HandleFile, earlier DLL");
  if (earlier_filters) reader_names.push_back("search filter, earlier DLL");
  std::printf(
      "Per log: each reader's time a call and MB/s (medians over %d rounds), and its files/s "
      "against the plain component's in the same round (median, range)\n",
      rounds);
  int status = 0;
  for (const bench_log& f : log_files) {
    const byte_text bytes = make_thread_log(f.code_page, f.size);
    if (bytes.empty() || read_thread_log(bytes).kind != f.kind) {
      std::fprintf(stderr, "com_bench: no %s thread log of %zu bytes could be made\n", f.encoding,
                   f.size);
      return 1;
    }
    if (!write_file(path, bytes)) {
      std::fprintf(stderr, "com_bench: cannot write the thread log\n");
      return 1;
    }
    const unique_bstr bstr_path(SysAllocString(path.c_str()));
    if (f.code_page == 932 && f.size <= 64 * 1024)
      print_breakdown(path, bytes, f.code_page, *component.get(), host, bstr_path.get());
    if (steps_only) continue;
    // About 2 MiB a round, and never fewer than 20 calls.
    const int calls = std::max<int>(20, static_cast<int>(2 * 1024 * 1024 / bytes.size()));

    std::vector<host::event_property> spare;
    std::vector<std::function<bool()>> readers = {
        [&] { return component->HandleFile(bstr_path.get(), &host) == S_OK; },
        [&] { return read_and_convert(path.c_str(), f.code_page); },
        [&] { return read_thread_log(bytes).refusal == thread_log_refusal::none; },
        // As kelvra-host-index hands file after file over: the last file's properties given
        // back, their memory used again.
        [&] {
          host::handed_file handed = host::hand_file(*component.get(), path, std::move(spare));
          spare = std::move(handed.properties);
          return handed.indexed();
        },
        [&] { return filter_file(*filters.get(), path.c_str()); }};
    if (earlier_component) {
      readers.push_back(
          [&] { return earlier_component->HandleFile(bstr_path.get(), &host) == S_OK; });
    }
    if (earlier_filters) {
      readers.push_back([&] { return filter_file(*earlier_filters.get(), path.c_str()); });
    }
    const reader_timings timings = time_readers(calls, readers);
    DeleteFileW(path.c_str());

    const double goal = goal_for(f.size);
    std::printf("\n%s, %zu bytes (goal against the plain component: %.1fx)\n", f.encoding,
                bytes.size(), goal);
    for (std::size_t r = 0; r < timings.files_per_second.size(); ++r) {
      const spread& files = timings.files_per_second[r];
      const spread& ratio = timings.ratio_to_plain[r];
      if (files.median == 0) {
        std::fprintf(stderr, "com_bench: %s failed on the %s log of %zu bytes\n", reader_names[r],
                     f.encoding, bytes.size());
        status = 1;
        continue;
      }
      std::printf("  %-38s %9.1f us %8.1f MB/s", reader_names[r], 1e6 / files.median,
                  files.median * static_cast<double>(bytes.size()) / 1e6);
      if (r != 1) {
        std::printf("   %5.2fx (%.2f-%.2f)", ratio.median, ratio.low, ratio.high);
        if (r == 0 || r >= 3) std::printf(" %s", ratio.median >= goal ? "met" : "NOT met");
      }
      std::printf("\n");
    }
  }
  return status;
}

}  // namespace

// --steps: only where the time of a 4 KiB and a 64 KiB call goes.
int main(int argc, char** argv) {
  CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  const int status = run(argc > 1 && std::string(argv[1]) == "--steps");
  CoUninitialize();
  return status;
}
