// HandleFile against the substitute host: the event it sends, every way it fails, the error
// information it leaves, and the references it gives back.
#include "file_handler.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <thread>
#include <vector>

#include "com_ptr.h"
#include "host_event_factory.h"
#include "kelvra_ids.h"
#include "large_allocations_fail.h"
#include "log_template.h"
#include "sampleLib.h"
#include "temp_directory.h"
#include "unique_handle.h"

namespace kelvra {
namespace {

using host::event_property;
using host::factory_faults;
using host::host_event;
using host::host_event_factory;
using testing_support::bytes_of;
using testing_support::temp_directory;
using testing_support::text_of;

// Writes a log into a temporary directory, calls HandleFile with its path and a substitute
// factory, and reads back what the factory's events recorded. Most tests call through handle,
// which also compares reference counts before and after. Failures come from the chosen file, or
// from factory_faults that make the factory or its event refuse one step. Error information
// belongs to the calling thread and is cleared by reading, so it is taken on that thread once the
// call is over. The log texts are templates: bytes_of gives their bytes in an encoding, text_of
// the text expected from them.
constexpr char valid_log[] = "@<>sage<>2007/03/15<>#<>%\n#\n#\n";
// Differs from the other results expected in the failure table, so meeting it again proves that
// the host's own code was passed on unchanged.
constexpr HRESULT host_refusal = static_cast<HRESULT>(0x80040201);

std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

unique_bstr bstr_of(const std::wstring& text) {
  return unique_bstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

// 2007-03-15 06:00:00 UTC, and as an OLE Automation date.
FILETIME march_15_2007_6am() {
  // The third field is the day of the week, 4 for Thursday, which SystemTimeToFileTime ignores; 15
  // is the day and 6 the hour.
  const SYSTEMTIME time{2007, 3, 4, 15, 6, 0, 0, 0};
  FILETIME file_time;
  SystemTimeToFileTime(&time, &file_time);
  return file_time;
}
// Days since 30 December 1899: 39156 is 15 March 2007, and 6 of 24 hours add 0.25. The time is
// expected in UTC, with no shift to local time.
constexpr double march_15_2007_6am_date = 39156.25;

void set_all_times(const std::wstring& path, const FILETIME& time) {
  // The right to write attributes is enough for SetFileTime, and the contents stay untouched.
  const HANDLE h = CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                               nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(h, &time, &time, &time));
  CloseHandle(h);
}

// What the calling thread's error information says after a call; taking it clears it.
struct error_info {
  bool present = false;
  std::wstring description;
  GUID guid = GUID_NULL;
};

error_info take_error_info() {
  error_info result;
  com_ptr<IErrorInfo> info;
  // GetErrorInfo answers S_FALSE when the thread has none, which leaves present false. On success
  // it hands over the object and clears the thread's slot, so a second call finds nothing.
  if (GetErrorInfo(0, info.put()) != S_OK || !info) return result;
  result.present = true;
  unique_bstr description;
  if (SUCCEEDED(info->GetDescription(description.put())) && description) {
    result.description = description.get();
  }
  info->GetGUID(&result.guid);
  return result;
}

std::vector<std::wstring> names_of(const std::vector<event_property>& properties) {
  std::vector<std::wstring> names;
  for (const event_property& p : properties) names.push_back(p.name);
  return names;
}

// Each of the three lists extends the one before, following the order in which properties are
// added. Comparing with one of them therefore shows how far a call got before it stopped.
const std::vector<std::wstring> metadata_names = {L"uri", L"last_modified_time", L"format", L"native_size"};
const std::vector<std::wstring> names_up_to_content = {L"uri", L"last_modified_time", L"format",
                                                       L"native_size", L"content"};
const std::vector<std::wstring> all_names = {L"uri", L"last_modified_time", L"format",
                                             L"native_size", L"content", L"title"};

class handle_file : public testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Drops error information that earlier code left on this thread, which a test could otherwise
    // take for its own.
    SetErrorInfo(0, nullptr);
  }
  void TearDown() override { CoUninitialize(); }

  // Calls HandleFile with path and the factory, and checks that every reference the call took
  // from the host was given back: the factory's count is as before, and each event made is held
  // by the factory alone.
  HRESULT handle(const std::wstring& path, host_event_factory* factory) {
    // Read before the call, so that a reference HandleFile fails to give back shows as a
    // difference. The null case is allowed for callers without a factory.
    const ULONG before = factory != nullptr ? factory->references() : 0;
    const unique_bstr path_text = bstr_of(path);
    const HRESULT result = HandleFile(path_text.get(), factory);
    if (factory != nullptr) {
      EXPECT_EQ(factory->references(), before);
      // events() returns a vector of its own pointers, and each of them holds a reference for as
      // long as the loop runs. Hence 2 and not 1 for an event that HandleFile has let go.
      for (const com_ptr<host_event>& event : factory->events()) {
        EXPECT_EQ(event->references(), 2u) << "the factory's reference and this copy's";
      }
    }
    return result;
  }

  std::wstring write_log(std::wstring_view name, std::string_view log, encoding_kind kind) {
    return files_.write(name, bytes_of(log, kind));
  }

  temp_directory files_;
};

TEST_F(handle_file, sends_the_six_properties_of_a_shift_jis_log) {
  // A path exactly as passed: drive letter, backslashes and a "." step that no one resolves.
  const std::wstring path = files_.path() + L"\\.\\" + L"sjis.dat";
  const byte_text bytes = bytes_of(valid_log, encoding_kind::shift_jis);
  files_.write(L"sjis.dat", bytes);
  set_all_times(path, march_15_2007_6am());
  const com_ptr<host_event_factory> factory = host_event_factory::create();

  EXPECT_EQ(handle(path, factory.get()), S_OK);

  EXPECT_FALSE(take_error_info().present);
  const std::vector<com_ptr<host_event>> events = factory->events();
  ASSERT_EQ(events.size(), 1u);
  const host_event& event = *events[0].get();
  EXPECT_EQ(event.component_clsid(), KELVRA_CLSID_INDEXKELVRA_TEXT);
  // A class id in braces: 32 hexadecimal digits, 4 hyphens and 2 braces make 38, with no
  // terminator counted.
  EXPECT_EQ(event.component_clsid().size(), 38u);
  EXPECT_EQ(event.schema_name(), L"Google.Desktop.File");
  EXPECT_EQ(event.sends(), std::vector<long>{1});

  const std::vector<event_property>& p = event.properties();
  // Must be an ASSERT: the indexes 0 to 5 below are valid only when all six names are there.
  ASSERT_EQ(names_of(p), all_names);
  const VARTYPE types[] = {VT_BSTR, VT_DATE, VT_BSTR, VT_UI4, VT_BSTR, VT_BSTR};
  for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].type, types[i]) << p[i].name;
  EXPECT_EQ(p[0].text, path);
  EXPECT_DOUBLE_EQ(p[1].number, march_15_2007_6am_date);
  EXPECT_EQ(p[2].text, L"text/plain");
  // The size of the file in bytes, not the number of characters after decoding.
  EXPECT_EQ(p[3].number, bytes.size());
  EXPECT_EQ(p[4].text, wide(text_of(valid_log)));
  EXPECT_EQ(p[5].text, wide(text_of("%")));
}

// The title runs from the last "<>" of the first line up to its LF. So a CR before the LF stays in
// the title, and a line ending in "<>" gives an empty title that is still sent as a property.
TEST_F(handle_file, reads_the_title_of_each_encoding_and_line_end) {
  const struct {
    const char* what;
    const char* log;
    encoding_kind kind;
    const char* title;
  } cases[] = {
      {"EUC-JP", "@<>sage<>#<>%\n#\n", encoding_kind::euc_jp, "%"},
      {"CR LF", "@<>sage<>#<>%\r\n#\r\n", encoding_kind::shift_jis, "%\r"},
      {"first line ending in <>", "@<>sage<>#<>\n#\n", encoding_kind::shift_jis, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path = write_log(L"log.dat", c.log, c.kind);
    const com_ptr<host_event_factory> factory = host_event_factory::create();
    EXPECT_EQ(handle(path, factory.get()), S_OK);
    const std::vector<com_ptr<host_event>> events = factory->events();
    ASSERT_EQ(events.size(), 1u);
    ASSERT_EQ(names_of(events[0]->properties()), all_names);
    EXPECT_EQ(events[0]->properties()[4].text, wide(text_of(c.log)));
    EXPECT_EQ(events[0]->properties()[5].text, wide(text_of(c.title)));
    EXPECT_EQ(events[0]->sends(), std::vector<long>{1});
  }
}

// A NUL byte (kept behind the detector's first 256 bytes) ends the content, yet the first LF
// and the last "<>" are still found behind it.
TEST_F(handle_file, cuts_the_content_at_a_nul_but_not_the_title_search) {
  // The explicit length carries the text past the NUL; built from the literal alone, the string
  // would stop after "@<>####".
  const std::string log("@<>####\0#<>%\n#\n", 16);
  const std::wstring path = write_log(L"nul_byte.dat", log, encoding_kind::shift_jis);
  const com_ptr<host_event_factory> factory = host_event_factory::create();
  EXPECT_EQ(handle(path, factory.get()), S_OK);
  const std::vector<com_ptr<host_event>> events = factory->events();
  ASSERT_EQ(events.size(), 1u);
  ASSERT_EQ(names_of(events[0]->properties()), all_names);
  EXPECT_EQ(events[0]->properties()[4].text, wide(text_of("@<>####")));
  EXPECT_EQ(events[0]->properties()[5].text, wide(text_of("%")));
}

// The files the failure cases are run on.
enum class test_file {
  valid_log,
  missing_file,
  missing_directory,
  one_byte_too_large,
  // Checks that the size is compared in full: cut to 32 bits, 2^32 + 1 would be 1 and pass the
  // limit.
  larger_than_4_gib,
  empty,
  // Has both "<>" and LF, so it is the encoding and not the line structure that gets it refused.
  ascii_text,
  utf8_text,
  one_line_without_lf,
  separator_only_after_first_line,
};

// One row of the failure table: a file, the host's faults, and what must be seen afterwards. Since
// description may be null, a row can also demand that no error information is left.
struct failure_case {
  const char* what;
  test_file file;
  factory_faults faults;
  HRESULT result;
  const wchar_t* description;              // null: no error information is set
  std::vector<std::wstring> properties;    // accepted by the event, in order
  // Tells whether Send was called, not whether it succeeded: it is true for the row where Send
  // fails.
  bool sent = false;
};

class handle_file_failures : public handle_file {
 protected:
  // Creates the file when its case comes up and returns the path. For the two missing cases
  // nothing is created, and the path differs in whether its directory exists, which decides
  // between the two Win32 errors expected.
  std::wstring make(test_file file) {
    switch (file) {
      case test_file::valid_log:
        return write_log(L"valid.dat", valid_log, encoding_kind::shift_jis);
      case test_file::missing_file:
        return files_.path() + L"\\missing.dat";
      case test_file::missing_directory:
        return files_.path() + L"\\missing\\log.dat";
      case test_file::one_byte_too_large:
        return files_.write(L"large.dat", sized_log(1'048'577));
      case test_file::larger_than_4_gib:
        return sparse_file(L"sparse.dat", (1ull << 32) + 1);
      case test_file::empty:
        return files_.write(L"empty.dat", "");
      case test_file::ascii_text:
        return files_.write(L"ascii.dat", "name<>mail<>date<>body<>title\nbody\n");
      case test_file::utf8_text:
        // 名無しさん<>本文<>日本語\n in UTF-8
        return files_.write(L"utf8.dat",
                            "\xE5\x90\x8D\xE7\x84\xA1\xE3\x81\x97\xE3\x81\x95\xE3\x82\x93<>"
                            "\xE6\x9C\xAC\xE6\x96\x87<>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n");
      case test_file::one_line_without_lf:
        return write_log(L"one_line.dat", "@<>sage<>#<>%", encoding_kind::shift_jis);
      case test_file::separator_only_after_first_line:
        return write_log(L"late_separator.dat", "@ #\n@<>#<>%\n", encoding_kind::shift_jis);
    }
    // Reached only for a value outside the enumeration, since each named case returns.
    return {};
  }

  // A file whose size needs more than 32 bits; holes cost no disk.
  std::wstring sparse_file(std::wstring_view name, unsigned long long size) {
    std::wstring path = files_.file(name);
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    // The result is not checked: sparse storage saves disk space, while the size comes from
    // SetEndOfFile below.
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // Moving the pointer beyond the end does not change the file; SetEndOfFile then makes that
    // position its new size.
    EXPECT_TRUE(SetFilePointerEx(h, end, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(h));
    CloseHandle(h);
    return path;
  }

 public:
  // A valid Shift_JIS log of exactly size bytes.
  static byte_text sized_log(std::size_t size) {
    // Adds whole body lines while they leave the text short of size, then fills with 'a' and
    // closes with LF. With a 7-byte line and 100 wanted, it stops at 95 bytes, because 95 + 7 is
    // not below 100, and adds 4 letters and the LF. The size must be larger than valid_log's
    // bytes, or the unsigned subtraction wraps around.
    byte_text bytes = bytes_of(valid_log, encoding_kind::shift_jis);
    const byte_text body_line = bytes_of("#\n", encoding_kind::shift_jis);
    while (bytes.size() + body_line.size() < size) bytes += body_line;
    bytes.append(size - bytes.size() - 1, 'a');
    bytes += '\n';
    return bytes;
  }
};

const wchar_t invalid[] = L"Invalid dat file of 2ch";
const wchar_t add_property_failed[] = L"AddProperty failed";

host::event_faults refusing(const wchar_t* name) {
  // Refuses the one named property; the other faults keep their defaults, so properties added
  // before it are still accepted.
  return {.refused_property = name, .add_property_result = host_refusal};
}

// The expected properties show the order of the checks. An oversized file is refused before any
// property is added, while one with the wrong encoding already has its four metadata properties. A
// missing LF or "<>" shows up after content was added. Where a file is refused and the event
// refuses a property as well, the file's E_FAIL and description win. An empty list does not tell
// whether an event was made.
const failure_case failure_cases[] = {
    {"the factory answers no IHostEventFactory", test_file::valid_log,
     {.factory_query_result = E_NOINTERFACE}, E_NOINTERFACE, L"No event factory", {}},
    {"the factory query succeeds with nothing", test_file::valid_log,
     {.factory_query_hands_out_none = true}, E_NOINTERFACE, L"No event factory", {}},
    {"MakeEvent fails", test_file::valid_log, {.make_event_result = host_refusal}, host_refusal,
     L"Unable to create event", {}},
    {"MakeEvent fails and hands out an event all the same", test_file::valid_log,
     {.make_event_result = host_refusal, .failed_make_event_hands_out_event = true}, host_refusal,
     L"Unable to create event", {}},
    {"MakeEvent succeeds with no event", test_file::valid_log, {.make_event_hands_out_none = true},
     E_UNEXPECTED, L"Event does not implement IGoogleDesktopEvent", {}},
    {"the event answers no IGoogleDesktopEvent", test_file::valid_log,
     {.event = {.lacks_desktop_event = true}}, E_UNEXPECTED,
     L"Event does not implement IGoogleDesktopEvent", {}},
    {"missing file", test_file::missing_file, {}, HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND), nullptr, {}},
    {"missing directory", test_file::missing_directory, {}, HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
     nullptr, {}},
    {"one byte over the limit", test_file::one_byte_too_large, {}, E_FAIL, invalid, {}},
    {"a size beyond 32 bits", test_file::larger_than_4_gib, {}, E_FAIL, invalid, {}},
    {"empty file", test_file::empty, {}, E_FAIL, invalid, metadata_names},
    {"ASCII text", test_file::ascii_text, {}, E_FAIL, invalid, metadata_names},
    {"UTF-8 text", test_file::utf8_text, {}, E_FAIL, invalid, metadata_names},
    {"one line without LF", test_file::one_line_without_lf, {}, E_FAIL, invalid, names_up_to_content},
    {"<> only after the first LF", test_file::separator_only_after_first_line, {}, E_FAIL, invalid,
     names_up_to_content},
    {"uri refused: nothing more is added", test_file::valid_log, {.event = refusing(L"uri")},
     host_refusal, add_property_failed, {}},
    {"last_modified_time refused", test_file::valid_log, {.event = refusing(L"last_modified_time")},
     host_refusal, add_property_failed, {L"uri"}},
    {"native_size refused", test_file::valid_log, {.event = refusing(L"native_size")}, host_refusal,
     add_property_failed, {L"uri", L"last_modified_time", L"format"}},
    {"content refused", test_file::valid_log, {.event = refusing(L"content")}, host_refusal,
     add_property_failed, metadata_names},
    {"title refused", test_file::valid_log, {.event = refusing(L"title")}, host_refusal,
     add_property_failed, names_up_to_content},
    {"a refused file wins over a refused uri", test_file::ascii_text, {.event = refusing(L"uri")},
     E_FAIL, invalid, {}},
    {"a file without LF wins over a refused content", test_file::one_line_without_lf,
     {.event = refusing(L"content")}, E_FAIL, invalid, metadata_names},
    {"Send fails", test_file::valid_log, {.event = {.send_result = host_refusal}}, host_refusal,
     L"Send failed", all_names, true},
    {"Send answers S_FALSE", test_file::valid_log, {.event = {.send_result = S_FALSE}}, S_FALSE,
     nullptr, all_names, true},
    {"Send answers another success code", test_file::valid_log,
     {.event = {.send_result = static_cast<HRESULT>(0x00040005)}}, static_cast<HRESULT>(0x00040005),
     nullptr, all_names, true},
};

TEST_F(handle_file_failures, end_as_the_failure_table_says) {
  for (const failure_case& c : failure_cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path = make(c.file);
    const com_ptr<host_event_factory> factory = host_event_factory::create(c.faults);

    EXPECT_EQ(handle(path, factory.get()), c.result);

    // Taking the information also clears it, so one row's description cannot be mistaken for the
    // next row's.
    const error_info error = take_error_info();
    EXPECT_EQ(error.present, c.description != nullptr);
    if (c.description != nullptr) {
      EXPECT_EQ(error.description, c.description);
      EXPECT_EQ(error.guid, IID_IIndexKelvra);
    }
    const std::vector<com_ptr<host_event>> events = factory->events();
    // No event exists when the factory failed before making one. The row must then list no
    // properties, and there is no event to look at.
    if (events.empty()) {
      EXPECT_TRUE(c.properties.empty());
      continue;
    }
    // A failure here ends the whole table, unlike the EXPECT checks, after which the next row
    // still runs.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(names_of(events[0]->properties()), c.properties);
    EXPECT_EQ(events[0]->sends().size(), c.sent ? 1u : 0u);
  }
}

// Together with the row for 1'048'577 bytes this fixes the limit from both sides: 1'048'576 is
// accepted, one more is refused.
TEST_F(handle_file_failures, accept_a_file_of_exactly_the_limit) {
  const byte_text bytes = sized_log(1'048'576);
  // Checks the helper first, so that a wrong length is not taken for a fault of HandleFile.
  ASSERT_EQ(bytes.size(), 1'048'576u);
  const std::wstring path = files_.write(L"limit.dat", bytes);
  const com_ptr<host_event_factory> factory = host_event_factory::create();
  EXPECT_EQ(handle(path, factory.get()), S_OK);
  const std::vector<com_ptr<host_event>> events = factory->events();
  ASSERT_EQ(events.size(), 1u);
  ASSERT_EQ(names_of(events[0]->properties()), all_names);
  EXPECT_EQ(events[0]->properties()[3].number, 1'048'576);
  EXPECT_EQ(events[0]->properties()[5].text, wide(text_of("%")));
}

TEST_F(handle_file, fails_without_an_event_factory) {
  const unique_bstr path = bstr_of(L"C:\\any.dat");
  // The path need not exist: the missing factory decides the result, which is E_POINTER and not a
  // file error.
  EXPECT_EQ(HandleFile(path.get(), nullptr), E_POINTER);
  const error_info error = take_error_info();
  EXPECT_TRUE(error.present);
  EXPECT_EQ(error.description, L"No event factory");
}

// The two failures that have no description leave the thread with no error information: an
// unread description of an earlier call must not be taken for theirs.
TEST_F(handle_file_failures, leave_no_earlier_description_behind) {
  const struct {
    const char* what;
    std::wstring path;
    bool out_of_memory;
    HRESULT result;
  } cases[] = {
      {"the attribute query fails", files_.path() + L"\\missing\\log.dat", false,
       HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND)},
      {"memory runs out", files_.write(L"limit.dat", sized_log(1'048'576)), true, E_OUTOFMEMORY},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const unique_bstr any_path = bstr_of(L"C:\\any.dat");
    ASSERT_EQ(HandleFile(any_path.get(), nullptr), E_POINTER);  // "No event factory", unread

    const com_ptr<host_event_factory> factory = host_event_factory::create();
    HRESULT result = S_OK;
    {
      // Lives in an inner block so that it covers just the call. The checks below allocate too and
      // must not be affected, which is why result is declared outside.
      const testing_support::large_allocations_fail on_this_thread(c.out_of_memory);
      result = handle(c.path, factory.get());
    }
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(take_error_info().present);
    const std::vector<com_ptr<host_event>> events = factory->events();
    // The event was made before either failure, so it exists, but it must not have been sent.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0]->sends().empty());
  }
}

TEST_F(handle_file, serves_many_threads_at_once) {
  const std::wstring sjis = write_log(L"sjis.dat", valid_log, encoding_kind::shift_jis);
  const std::wstring euc = write_log(L"euc.dat", valid_log, encoding_kind::euc_jp);
  const com_ptr<host_event_factory> factory = host_event_factory::create();
  constexpr int threads = 8;
  constexpr int calls_per_thread = 25;
  // Starting from E_FAIL makes a slot that no thread filled show up as a failure. The vector has
  // its full size of 8 * 25 = 200 before the threads start, so it is not reallocated while they
  // write.
  std::vector<HRESULT> results(threads * calls_per_thread, E_FAIL);
  std::vector<std::thread> workers;
  for (int t = 0; t < threads; ++t) {
    // t is captured by value because the loop goes on changing it. The rest is captured by
    // reference, which holds because the threads are joined before any of it goes out of scope.
    workers.emplace_back([&, t] {
      // COM is initialized per thread, so the fixture's call does not cover the workers.
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      for (int i = 0; i < calls_per_thread; ++i) {
        // Neighbouring threads take different encodings at the same step, so calls decoding
        // Shift_JIS and EUC-JP can overlap.
        const unique_bstr path = bstr_of((t + i) % 2 == 0 ? sjis : euc);
        // Calls HandleFile directly, because the count comparison in handle would see references
        // held by other threads. Each thread writes its own range, t * 25 to t * 25 + 24, so no
        // lock is needed.
        results[t * calls_per_thread + i] = HandleFile(path.get(), factory.get());
      }
      CoUninitialize();
    });
  }
  for (std::thread& w : workers) w.join();

  for (const HRESULT r : results) EXPECT_EQ(r, S_OK);
  // With the workers finished, the reference held by this test's own pointer is the one that
  // remains.
  EXPECT_EQ(factory->references(), 1u);
  const std::vector<com_ptr<host_event>> events = factory->events();
  ASSERT_EQ(events.size(), results.size());
  for (const com_ptr<host_event>& event : events) {
    ASSERT_EQ(names_of(event->properties()), all_names);
    // Both files come from the same template, so the title is the same whichever encoding an event
    // was read from. The order of the events therefore does not matter.
    EXPECT_EQ(event->properties()[5].text, wide(text_of("%")));
    EXPECT_EQ(event->sends(), std::vector<long>{1});
    EXPECT_EQ(event->references(), 2u);
  }
}

}  // namespace
}  // namespace kelvra
