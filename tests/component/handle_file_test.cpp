// HandleFile against the substitute host: the event it sends, every way it fails, the error
// information it leaves, and the references it gives back.
#include "file_handler.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "com_allocation_spy.h"
#include "com_ptr.h"
#include "host_event_factory.h"
#include "imported_function_override.h"
#include "index_record.h"
#include "kelvra_ids.h"
#include "failing_allocations.h"
#include "log_template.h"
#include "sampleLib.h"
#include "temp_directory.h"
#include "thread_error_info.h"
#include "unique_handle.h"
#include "windows_log_file.h"

namespace kelvra {
namespace {

using host::event_property;
using host::factory_faults;
using host::host_event;
using host::host_event_factory;
using testing_support::bytes_of;
using testing_support::error_info;
using testing_support::take_error_info;
using testing_support::temp_directory;
using testing_support::text_of;

// The first line holds five fields parted by "<>", and the last of them, "%", is the title the
// tests expect. bytes_of turns such a text into the bytes of an encoding, and text_of gives the
// text that should come back.
constexpr char valid_log[] = "@<>sage<>2007/03/15<>#<>%\n#\n#\n";
// A failure code that the tables expect only where the host was told to answer with it, so finding
// it as the result shows that the host's own code was passed on unchanged.
constexpr HRESULT host_refusal = static_cast<HRESULT>(0x80040201);

// Copies unit by unit, which loses nothing because wchar_t on Windows is a UTF-16 unit just as
// char16_t is.
std::wstring wide(std::u16string_view text) { return std::wstring(text.begin(), text.end()); }

// The length is passed on explicitly, so a U+0000 inside the text stays part of the BSTR. An empty
// text gives a BSTR of length 0, which is not the same as a null one; the bad path table has a row
// for each.
unique_bstr bstr_of(const std::wstring& text) {
  return unique_bstr(SysAllocStringLen(text.data(), static_cast<UINT>(text.size())));
}

// 2007-03-15 06:00:00 UTC, and as an OLE Automation date.
FILETIME march_15_2007_6am() {
  // The third member of SYSTEMTIME is the day of the week (4, a Thursday) and the fourth the day
  // of the month, so this reads as year 2007, month 3, day 15, hour 6.
  const SYSTEMTIME time{2007, 3, 4, 15, 6, 0, 0, 0};
  FILETIME file_time;
  SystemTimeToFileTime(&time, &file_time);
  return file_time;
}
// Such a date counts days from 1899-12-30: 39156 whole days lead to 2007-03-15, and 6 of 24 hours
// add 0.25.
constexpr double march_15_2007_6am_date = 39156.25;

// Call it after the file's last write, since writing sets the last-write time anew.
void set_all_times(const std::wstring& path, const FILETIME& time) {
  const HANDLE h =
      CreateFileW(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // ASSERT_NE returns from this function alone; the calling test records the failure and goes on.
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  EXPECT_TRUE(SetFileTime(h, &time, &time, &time));
  CloseHandle(h);
}

// Keeps the order in which the event accepted the properties, so one comparison of the result
// checks names, number and order together.
std::vector<std::wstring> names_of(const std::vector<event_property>& properties) {
  std::vector<std::wstring> names;
  names.reserve(properties.size());
  for (const event_property& p : properties) names.push_back(p.name);
  return names;
}

// These three lists are the stages at which a call can stop, each one a longer beginning of the
// same sequence. They must stay above the case tables: the tables copy them during run-time
// initialization, which follows the order of definition within one source file.
const std::vector<std::wstring> metadata_names = {L"uri", L"last_modified_time", L"format",
                                                  L"native_size"};
// The stage at which the text was decoded and accepted but no title was found or accepted.
const std::vector<std::wstring> names_up_to_content = {L"uri", L"last_modified_time", L"format",
                                                       L"native_size", L"content"};
const std::vector<std::wstring> all_names = {
    L"uri", L"last_modified_time", L"format", L"native_size", L"content", L"title"};

// Sets up COM, a clean error state and a directory of its own for each test. The handle overloads
// all end in counted, so a test that calls HandleFile through them also checks the reference
// counts.
class handle_file : public testing::Test {
 protected:
  void SetUp() override {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    // Error information belongs to the thread and outlives a test, so a description left by the
    // test before must go before this one looks for its own.
    SetErrorInfo(0, nullptr);
  }
  void TearDown() override { CoUninitialize(); }

  // Calls HandleFile with path and the factory, and checks that every reference the call took
  // from the host was given back: the factory's count is as before, and each event made is held
  // by the factory alone.
  HRESULT handle(const std::wstring& path, host_event_factory* factory) {
    // The BSTR belongs to this frame and is freed once the call has returned.
    const unique_bstr path_text = bstr_of(path);
    return handle(path_text.get(), factory);
  }

  // Taking the BSTR itself lets a test pass a null path or one with an embedded U+0000 exactly as
  // built.
  HRESULT handle(BSTR path, host_event_factory* factory) {
    return counted(factory, [&] { return HandleFile(path, factory); });
  }

  // The same through handle_log_file, reading file in place of the file at path.
  HRESULT handle(BSTR path, log_file& file, host_event_factory* factory) {
    return counted(factory, [&] { return handle_log_file(path, file, factory); });
  }

  // Runs call between two readings of the factory's count. With a null factory there is nothing to
  // count, and the result alone is handed back.
  template <class Call>
  HRESULT counted(host_event_factory* factory, Call call) {
    const ULONG before = factory != nullptr ? factory->references() : 0;
    const HRESULT result = call();
    if (factory != nullptr) {
      EXPECT_EQ(factory->references(), before);
      for (const com_ptr<host_event>& event : factory->events()) {
        // An event that the component kept a reference to would show 3 here.
        EXPECT_EQ(event->references(), 2u) << "the factory's reference and this copy's";
      }
    }
    return result;
  }

  // Encodes the text, writes it under name in the test's directory and returns the full path.
  std::wstring write_log(std::wstring_view name, std::string_view log, encoding_kind kind) {
    return files_.write(name, bytes_of(log, kind));
  }

  temp_directory files_;
};

TEST_F(handle_file, sends_the_six_properties_of_a_shift_jis_log) {
  // A path exactly as passed: drive letter, backslashes and a "." step that no one resolves.
  const std::wstring path = files_.path() + L"\\.\\" + L"sjis.dat";
  // Kept apart from the write because native_size is compared with the number of encoded bytes,
  // not with the number of characters.
  const byte_text bytes = bytes_of(valid_log, encoding_kind::shift_jis);
  files_.write(L"sjis.dat", bytes);
  // Has to follow the write, which would otherwise replace the chosen last-write time with the
  // present one.
  set_all_times(path, march_15_2007_6am());
  const com_ptr<host_event_factory> factory = host_event_factory::create();

  EXPECT_EQ(handle(path, factory.get()), S_OK);

  EXPECT_FALSE(take_error_info().present);
  const std::vector<com_ptr<host_event>> events = factory->events();
  ASSERT_EQ(events.size(), 1u);
  const host_event& event = *events[0].get();
  EXPECT_EQ(event.component_clsid(), KELVRA_CLSID_INDEXKELVRA_TEXT);
  // A GUID in braces has 32 hexadecimal digits, 4 hyphens and 2 braces, which makes 38; a
  // terminator counted into the text would make it 39.
  EXPECT_EQ(event.component_clsid().size(), 38u);
  EXPECT_EQ(event.schema_name(), L"Google.Desktop.File");
  // One element means one Send, and its value is the flag passed to it.
  EXPECT_EQ(event.sends(), std::vector<long>{1});

  const std::vector<event_property>& p = event.properties();
  // Stops the test on a wrong list, since the lines below index up to p[5].
  ASSERT_EQ(names_of(p), all_names);
  const VARTYPE types[] = {VT_BSTR, VT_DATE, VT_BSTR, VT_UI4, VT_BSTR, VT_BSTR};
  for (std::size_t i = 0; i < p.size(); ++i) EXPECT_EQ(p[i].type, types[i]) << p[i].name;
  // The "." step is still there: the uri is the caller's text, not a path made canonical.
  EXPECT_EQ(p[0].text, path);
  EXPECT_DOUBLE_EQ(p[1].number, march_15_2007_6am_date);
  EXPECT_EQ(p[2].text, L"text/plain");
  EXPECT_EQ(p[3].number, bytes.size());
  EXPECT_EQ(p[4].text, wide(text_of(valid_log)));
  // The title is what stands between the last "<>" of the first line and its LF, without the LF.
  EXPECT_EQ(p[5].text, wide(text_of("%")));
}

TEST_F(handle_file, reads_the_title_of_each_encoding_and_line_end) {
  // LF alone ends the first line, so in the CR LF row the CR stays at the end of the title. In the
  // last row nothing stands between "<>" and the LF: the title is empty, yet the property is still
  // added and the event still sent.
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

// kelvra-host-index hands each file's event the properties of the file before, whose texts'
// memory is used again: what is recorded must be the new file's alone, however much longer the
// texts before were.
TEST_F(handle_file, records_a_log_the_same_over_the_properties_of_a_longer_one) {
  // The longer log differs from the short one in path, content, title and encoding, so a remnant
  // of any of these would show in the comparison.
  const std::wstring long_path =
      write_log(L"long.dat", "@<>sage<>#<>%%%%%%\n####\n####\n", encoding_kind::shift_jis);
  const std::wstring short_path = write_log(L"s.dat", "@<><>#<>%\n", encoding_kind::euc_jp);
  const com_ptr<host_event_factory> first = host_event_factory::create();
  ASSERT_EQ(handle(long_path, first.get()), S_OK);
  // The short log recorded without earlier properties is the yardstick for the reused ones.
  const com_ptr<host_event_factory> fresh = host_event_factory::create();
  ASSERT_EQ(handle(short_path, fresh.get()), S_OK);

  // Moves the long log's properties out of the first event and into the new factory, to be written
  // over by the next call.
  const com_ptr<host_event_factory> reusing =
      host_event_factory::create({}, first->events()[0]->take_properties());
  ASSERT_EQ(handle(short_path, reusing.get()), S_OK);
  const std::vector<event_property>& got = reusing->events()[0]->properties();
  const std::vector<event_property>& expected = fresh->events()[0]->properties();
  ASSERT_EQ(names_of(got), all_names);
  for (std::size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(got[i].name);
    EXPECT_EQ(got[i].type, expected[i].type);
    EXPECT_EQ(got[i].text, expected[i].text);
    // NaN compares unequal even to itself, so a property whose number is NaN needs a check of its
    // own.
    if (std::isnan(expected[i].number)) {
      EXPECT_TRUE(std::isnan(got[i].number));
    } else {
      EXPECT_EQ(got[i].number, expected[i].number);
    }
  }
}

// A NUL byte (kept behind the detector's first 256 bytes) ends the content, yet the first LF
// and the last "<>" are still found behind it.
TEST_F(handle_file, cuts_the_content_at_a_nul_but_not_the_title_search) {
  // The length 15 is given because a constructor taking the literal alone would stop at the NUL.
  // That byte is at index 7, so the content is the 7 characters before it. The first LF is at
  // index 12 and the last "<>" before it at 9 and 10, which leaves index 11, "%", as the title.
  const std::string log("@<>####\0#<>%\n#\n", 15);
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
  // As the enumeration is scoped, plain valid_log still means the log text, which make uses beside
  // test_file::valid_log.
  valid_log,
  missing_file,
  missing_directory,
  one_byte_too_large,
  larger_than_4_gib,
  empty,
  ascii_text,
  utf8_text,
  one_line_without_lf,
  separator_only_after_first_line,
};

// One row of the table: a file, the faults of the host, and the state in which the call must leave
// the result, the error information and the event.
struct failure_case {
  const char* what;
  test_file file;
  factory_faults faults;
  HRESULT result;
  const wchar_t* description;            // null: no error information is set
  // An empty list also serves the rows in which no event comes into being.
  std::vector<std::wstring> properties;  // accepted by the event, in order
  bool sent = false;
};

// Adds the files that a failure row can ask for. The tests of bad paths and of substituted file
// calls build on it too.
class handle_file_failures : public handle_file {
 protected:
  // Creates the file at the moment of the call and returns its path. For the two missing files it
  // creates nothing and returns a path that leads nowhere.
  std::wstring make(test_file file) {
    switch (file) {
      case test_file::valid_log:
        return write_log(L"valid.dat", valid_log, encoding_kind::shift_jis);
      case test_file::missing_file:
        return files_.path() + L"\\missing.dat";
      case test_file::missing_directory:
        return files_.path() + L"\\missing\\log.dat";
      case test_file::one_byte_too_large:
        // The limit is 1,048,576 bytes (2^20), so this size is the smallest one that is refused;
        // accept_a_file_of_exactly_the_limit covers the other side.
        return files_.write(L"large.dat", sized_log(1'048'577));
      case test_file::larger_than_4_gib:
        // The low 32 bits of this size are just 1, so a size cut to 32 bits would pass for a
        // one-byte file well under the limit.
        return sparse_file(L"sparse.dat", (1ull << 32) + 1);
      case test_file::empty:
        return files_.write(L"empty.dat", "");
      case test_file::ascii_text:
        // The line has its separators and its LF, so what is refused is the encoding. The UTF-8
        // text below is built the same way for the same reason.
        return files_.write(L"ascii.dat", "name<>mail<>date<>body<>title\nbody\n");
      case test_file::utf8_text:
        // 名無しさん<>本文<>日本語\n in UTF-8
        return files_.write(L"utf8.dat",
                            "\xE5\x90\x8D\xE7\x84\xA1\xE3\x81\x97\xE3\x81\x95\xE3\x82\x93<>"
                            "\xE6\x9C\xAC\xE6\x96\x87<>\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\n");
      case test_file::one_line_without_lf:
        // The encoding is recognized, so the content is added first and the search for the LF
        // fails after that.
        return write_log(L"one_line.dat", "@<>sage<>#<>%", encoding_kind::shift_jis);
      case test_file::separator_only_after_first_line:
        // The first LF is at index 3 and every "<>" lies behind it, so the title search, confined
        // to the first line, finds none.
        return write_log(L"late_separator.dat", "@ #\n@<>#<>%\n", encoding_kind::shift_jis);
    }
    // No enumerator gets here, since each case returns; this gives the function a result for a
    // value outside the enumeration.
    return {};
  }

  // A file whose size needs more than 32 bits; holes cost no disk.
  std::wstring sparse_file(std::wstring_view name, unsigned long long size) {
    std::wstring path = files_.file(name);
    const HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    DWORD ignored = 0;
    // Comes before the size is set, so that the range the file grows by is a hole from the start.
    // Only the disk space used depends on it; the size that the test needs is checked below.
    DeviceIoControl(h, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &ignored, nullptr);
    LARGE_INTEGER end;
    end.QuadPart = static_cast<LONGLONG>(size);
    // SetEndOfFile cuts or extends a file to its current position, so the pointer has to be moved
    // first.
    EXPECT_TRUE(SetFilePointerEx(h, end, nullptr, FILE_BEGIN));
    EXPECT_TRUE(SetEndOfFile(h));
    CloseHandle(h);
    return path;
  }

 public:
  // A valid Shift_JIS log of exactly size bytes.
  static byte_text sized_log(std::size_t size) {
    // size must be greater than the encoded length of valid_log: the subtraction below is unsigned
    // and would wrap around otherwise. The log stays at the front, so the title is still "%".
    byte_text bytes = bytes_of(valid_log, encoding_kind::shift_jis);
    // The loop adds whole lines while the total stays below size. It stops with at least one byte
    // to go and at most one body line's length.
    const byte_text body_line = bytes_of("#\n", encoding_kind::shift_jis);
    while (bytes.size() + body_line.size() < size) bytes += body_line;
    // Fills all but the last of the remaining bytes, possibly none, with a single-byte letter that
    // cannot split a character, and leaves the last one for the LF.
    bytes.append(size - bytes.size() - 1, 'a');
    bytes += '\n';
    return bytes;
  }
};

// The description shared by the refusals that concern the file itself: too large, a directory, not
// a recognized encoding, no LF, or no "<>" in the first line.
const wchar_t invalid[] = L"Invalid dat file of 2ch";
const wchar_t add_property_failed[] = L"AddProperty failed";

// Makes the event turn down the one property called name with host_refusal. The row's list then
// shows which properties were accepted before it.
host::event_faults refusing(const wchar_t* name) {
  return {.refused_property = name, .add_property_result = host_refusal};
}

// The lists show the order of the work. The event is made first, then the attributes are asked
// for: a missing or oversized file leaves the event without properties. Metadata comes next, then
// content, title and Send. An empty or wrongly encoded file is refused only after the metadata,
// yet its refusal outranks a property the host turned down earlier: ASCII text with uri refused
// ends in E_FAIL, not host_refusal.
const failure_case failure_cases[] = {
    {"the factory answers no IHostEventFactory",
     test_file::valid_log,
     {.factory_query_result = E_NOINTERFACE},
     E_NOINTERFACE,
     L"No event factory",
     {}},
    {"the factory query succeeds with nothing",
     test_file::valid_log,
     {.factory_query_hands_out_none = true},
     E_NOINTERFACE,
     L"No event factory",
     {}},
    {"MakeEvent fails",
     test_file::valid_log,
     {.make_event_result = host_refusal},
     host_refusal,
     L"Unable to create event",
     {}},
    {"MakeEvent fails and hands out an event all the same",
     test_file::valid_log,
     {.make_event_result = host_refusal, .failed_make_event_hands_out_event = true},
     host_refusal,
     L"Unable to create event",
     {}},
    {"MakeEvent succeeds with no event",
     test_file::valid_log,
     {.make_event_hands_out_none = true},
     E_UNEXPECTED,
     L"Event does not implement IGoogleDesktopEvent",
     {}},
    {"the event answers no IGoogleDesktopEvent",
     test_file::valid_log,
     {.event = {.lacks_desktop_event = true}},
     E_UNEXPECTED,
     L"Event does not implement IGoogleDesktopEvent",
     {}},
    {"missing file",
     test_file::missing_file,
     {},
     HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
     nullptr,
     {}},
    {"missing directory",
     test_file::missing_directory,
     {},
     HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND),
     nullptr,
     {}},
    {"one byte over the limit", test_file::one_byte_too_large, {}, E_FAIL, invalid, {}},
    {"a size beyond 32 bits", test_file::larger_than_4_gib, {}, E_FAIL, invalid, {}},
    {"empty file", test_file::empty, {}, E_FAIL, invalid, metadata_names},
    {"ASCII text", test_file::ascii_text, {}, E_FAIL, invalid, metadata_names},
    {"UTF-8 text", test_file::utf8_text, {}, E_FAIL, invalid, metadata_names},
    {"one line without LF",
     test_file::one_line_without_lf,
     {},
     E_FAIL,
     invalid,
     names_up_to_content},
    {"<> only after the first LF",
     test_file::separator_only_after_first_line,
     {},
     E_FAIL,
     invalid,
     names_up_to_content},
    {"uri refused: nothing more is added",
     test_file::valid_log,
     {.event = refusing(L"uri")},
     host_refusal,
     add_property_failed,
     {}},
    {"last_modified_time refused",
     test_file::valid_log,
     {.event = refusing(L"last_modified_time")},
     host_refusal,
     add_property_failed,
     {L"uri"}},
    {"native_size refused",
     test_file::valid_log,
     {.event = refusing(L"native_size")},
     host_refusal,
     add_property_failed,
     {L"uri", L"last_modified_time", L"format"}},
    {"content refused",
     test_file::valid_log,
     {.event = refusing(L"content")},
     host_refusal,
     add_property_failed,
     metadata_names},
    {"title refused",
     test_file::valid_log,
     {.event = refusing(L"title")},
     host_refusal,
     add_property_failed,
     names_up_to_content},
    {"a refused file wins over a refused uri",
     test_file::ascii_text,
     {.event = refusing(L"uri")},
     E_FAIL,
     invalid,
     {}},
    {"a file without LF wins over a refused content",
     test_file::one_line_without_lf,
     {.event = refusing(L"content")},
     E_FAIL,
     invalid,
     metadata_names},
    {"Send fails",
     test_file::valid_log,
     {.event = {.send_result = host_refusal}},
     host_refusal,
     L"Send failed",
     all_names,
     true},
    {"Send answers S_FALSE",
     test_file::valid_log,
     {.event = {.send_result = S_FALSE}},
     S_FALSE,
     nullptr,
     all_names,
     true},
    {"Send answers another success code",
     test_file::valid_log,
     {.event = {.send_result = static_cast<HRESULT>(0x00040005)}},
     static_cast<HRESULT>(0x00040005),
     nullptr,
     all_names,
     true},
};

TEST_F(handle_file_failures, end_as_the_failure_table_says) {
  for (const failure_case& c : failure_cases) {
    SCOPED_TRACE(c.what);
    const std::wstring path = make(c.file);
    const com_ptr<host_event_factory> factory = host_event_factory::create(c.faults);

    EXPECT_EQ(handle(path, factory.get()), c.result);

    const error_info error = take_error_info();
    // Checks both directions: a row without a description must leave no error information at all,
    // also when Send answered a success code other than S_OK.
    EXPECT_EQ(error.present, c.description != nullptr);
    if (c.description != nullptr) {
      EXPECT_EQ(error.description, c.description);
      // Error information carries the identifier of the interface whose method failed, which tells
      // a caller that the description belongs to this component's call.
      EXPECT_EQ(error.guid, IID_IIndexKelvra);
    }
    const std::vector<com_ptr<host_event>> events = factory->events();
    // Without an event there is nothing to compare, so such a row must expect no properties
    // either. The loop then goes on with the next row.
    if (events.empty()) {
      EXPECT_TRUE(c.properties.empty());
      continue;
    }
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(names_of(events[0]->properties()), c.properties);
    // The event counts a Send that it answers with a failure, so the row "Send fails" has sent set
    // to true.
    EXPECT_EQ(events[0]->sends().size(), c.sent ? 1u : 0u);
  }
}

// Paths that name no thread log, and files that change between the attribute query and the
// read. Where the platform decides the result (device names, long paths), the expected HRESULT
// is the one Wine gives.
enum class bad_path {
  null_path,
  empty_path,
  directory,
  device_nul,
  device_con,
  device_namespace_nul,
  longer_than_32767_units,
  long_path_with_prefix,
  valid_log_with_prefix,
  embedded_nul,
  // This one and the next need the file to change in the middle of a call, so they run through a
  // log_file of the test's instead of plain HandleFile.
  deleted_once_open,
  grows_past_the_limit_before_the_read,
  held_open_without_read_sharing,
};

// result, description, properties and sent carry the same names in file_call_case, because
// expect_ended_as is a template that reads them from either type.
struct bad_path_case {
  const char* what;
  bad_path path;
  HRESULT result;
  const wchar_t* description;            // null: no error information is left
  std::vector<std::wstring> properties;  // accepted by the event, in order
  bool sent = false;
};

// HRESULT_FROM_WIN32 puts the error number into the low 16 bits below 0x8007: error 3, the missing
// path, becomes 0x80070003.
constexpr HRESULT bad_device_type = HRESULT_FROM_WIN32(ERROR_BAD_DEV_TYPE);
constexpr HRESULT path_not_found = HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND);

// An empty list means the attribute query already failed. The four metadata names mean that the
// query succeeded and the reading was refused: the file held open without read sharing still tells
// its attributes, and only then ends in the sharing violation.
const bad_path_case bad_path_cases[] = {
    {"a null path, read as the empty path", bad_path::null_path, path_not_found, nullptr, {}},
    {"the empty path", bad_path::empty_path, path_not_found, nullptr, {}},
    {"a directory is no thread log", bad_path::directory, E_FAIL, invalid, metadata_names},
    {"NUL", bad_path::device_nul, bad_device_type, nullptr, {}},
    {"CON", bad_path::device_con, bad_device_type, nullptr, {}},
    {"\\\\.\\NUL", bad_path::device_namespace_nul, bad_device_type, nullptr, {}},
    {"more than 32,767 units", bad_path::longer_than_32767_units, path_not_found, nullptr, {}},
    {"more than 32,767 units after \\\\?\\",
     bad_path::long_path_with_prefix,
     HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND),
     nullptr,
     {}},
    {"a valid log by its \\\\?\\ path", bad_path::valid_log_with_prefix, S_OK, nullptr, all_names,
     true},
    {"a U+0000 inside the path, after the name of a valid log",
     bad_path::embedded_nul,
     HRESULT_FROM_WIN32(ERROR_INVALID_NAME),
     nullptr,
     {}},
    // The attributes come through the handle the file is read by: a file deleted once open is
    // read whole as it stood.
    {"the file is deleted between its attributes and its read", bad_path::deleted_once_open, S_OK,
     nullptr, all_names, true},
    {"the file grows past the limit before the read",
     bad_path::grows_past_the_limit_before_the_read, E_FAIL, invalid, metadata_names},
    {"the file is held open without read sharing", bad_path::held_open_without_read_sharing,
     HRESULT_FROM_WIN32(ERROR_SHARING_VIOLATION), nullptr, metadata_names},
};

// Each case's path as the BSTR HandleFile is given, the faults of its factory, and what it holds
// open or leaves behind until the case is done.
class bad_path_fixture {
 public:
  bad_path_fixture(bad_path path, temp_directory& files) {
    // Written anew for each row, whether or not its path uses it, because an earlier row may have
    // deleted the file or made it grow.
    const std::wstring valid =
        files.write(L"valid.dat", bytes_of(valid_log, encoding_kind::shift_jis));
    switch (path) {
      case bad_path::null_path:
        // path_ stays null. SysStringLen of a null BSTR is 0, so it reads as the empty path.
        break;
      case bad_path::empty_path:
        path_ = bstr_of(L"");
        break;
      case bad_path::directory:
        path_ = bstr_of(files.path());
        break;
      case bad_path::device_nul:
        path_ = bstr_of(L"NUL");
        break;
      case bad_path::device_con:
        path_ = bstr_of(L"CON");
        break;
      case bad_path::device_namespace_nul:
        path_ = bstr_of(L"\\\\.\\NUL");
        break;
      case bad_path::longer_than_32767_units:
        // The name alone is 32,768 units long, one more than 32,767, whatever the length of the
        // directory in front of it.
        path_ = bstr_of(files.path() + L"\\" + std::wstring(32'768, L'a') + L".dat");
        break;
      case bad_path::long_path_with_prefix:
        path_ = bstr_of(L"\\\\?\\" + files.path() + L"\\" + std::wstring(32'768, L'a') + L".dat");
        break;
      case bad_path::valid_log_with_prefix:
        path_ = bstr_of(L"\\\\?\\" + valid);
        break;
      case bad_path::embedded_nul:
        // The zero is added as a string of one unit, since a literal would end there. A reader
        // that stopped at it would find the valid log and succeed, where the row expects
        // ERROR_INVALID_NAME.
        path_ = bstr_of(valid + std::wstring(1, L'\0') + L".txt");
        break;
      case bad_path::deleted_once_open:
        path_ = bstr_of(valid);
        // The path is captured by value because the function runs after this constructor has
        // returned. The deletion succeeds while the component has the file open only if that
        // handle shares delete access.
        before_the_read([valid] { EXPECT_TRUE(DeleteFileW(valid.c_str())); });
        break;
      case bad_path::grows_past_the_limit_before_the_read:
        path_ = bstr_of(valid);
        // Appending as many bytes as the limit allows takes any file that is not empty past it,
        // while the attributes asked for before still show the small size.
        before_the_read([valid] { append(valid, byte_text(max_dat_file_size, '#')); });
        break;
      case bad_path::held_open_without_read_sharing:
        path_ = bstr_of(valid);
        // Shares writing but not reading, so a later open for reading fails with
        // ERROR_SHARING_VIOLATION for as long as this handle lives.
        holder_ = CreateFileW(valid.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(holder_, INVALID_HANDLE_VALUE);
        break;
    }
  }
  // A copy would close holder_ a second time.
  bad_path_fixture(const bad_path_fixture&) = delete;
  bad_path_fixture& operator=(const bad_path_fixture&) = delete;
  ~bad_path_fixture() {
    if (holder_ != INVALID_HANDLE_VALUE) CloseHandle(holder_);
  }

  // Lent, not handed over: it is valid for as long as the fixture lives.
  BSTR path() const noexcept { return path_.get(); }
  // What changes the file between its attribute query and its read; empty when nothing does.
  const std::function<void()>& change_before_the_read() const noexcept { return change_; }

 private:
  void before_the_read(std::function<void()> change) { change_ = std::move(change); }

  static void append(const std::wstring& path, const byte_text& bytes) {
    // FILE_APPEND_DATA makes every write land at the end of the file without moving a pointer.
    // Read sharing is needed because the component already has the file open for reading.
    const HANDLE h = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                 nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    EXPECT_TRUE(WriteFile(h, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
    CloseHandle(h);
  }

  unique_bstr path_;
  std::function<void()> change_;
  HANDLE holder_ = INVALID_HANDLE_VALUE;
};

// The file at a path, read through the component's own file access, changed by a step of the
// test's just before it is read.
class changed_before_the_read final : public log_file {
 public:
  // SysStringLen gives the whole length of the BSTR, so the view does not end at an embedded
  // U+0000.
  changed_before_the_read(BSTR path, std::function<void()> change)
      : file_(std::wstring_view(path, SysStringLen(path))), change_(std::move(change)) {}

  // Passed on untouched, so the attributes describe the file as it was before the change.
  result_code query_attributes(file_attributes& out) override {
    return file_.query_attributes(out);
  }
  file_read read_bytes(std::size_t at_most, byte_consumer& to) override {
    // Runs at every call, so the cases rely on a single read_bytes for each file: a second one
    // would try to delete a file already gone and fail the check in the step.
    change_();
    return file_.read_bytes(at_most, to);
  }

 private:
  windows_log_file file_;
  std::function<void()> change_;
};

// Checks what a call the case made left: the error information (a success leaves it alone: a
// caller looks only after a failure), the event's properties and its sends. Returns the events.
template <class Case>
std::vector<com_ptr<host_event>> expect_ended_as(const Case& c, host_event_factory& factory) {
  const error_info error = take_error_info();
  // Presence is compared for failures alone, since these tests plant an earlier description that a
  // success may leave in place.
  if (FAILED(c.result)) {
    EXPECT_EQ(error.present, c.description != nullptr);
  }
  if (c.description != nullptr) {
    EXPECT_EQ(error.description, c.description);
  }
  std::vector<com_ptr<host_event>> events = factory.events();
  // EXPECT and not ASSERT, because ASSERT can be used only in functions that return void. The
  // condition below guards the index instead.
  EXPECT_EQ(events.size(), 1u);
  if (events.size() == 1) {
    EXPECT_EQ(names_of(events[0]->properties()), c.properties);
    EXPECT_EQ(events[0]->sends().size(), c.sent ? 1u : 0u);
  }
  return events;
}

TEST_F(handle_file_failures, refuse_bad_paths_as_the_table_says) {
  for (const bad_path_case& c : bad_path_cases) {
    SCOPED_TRACE(c.what);
    // Lives until the end of the loop's round, so a handle it holds stays open through the call
    // and its checks.
    const bad_path_fixture fixture(c.path, files_);
    const com_ptr<host_event_factory> factory = host_event_factory::create();
    // An earlier failure's description, unread: a failure without one of its own clears it.
    const unique_bstr any_path = bstr_of(L"C:\\any.dat");
    // A null factory makes the call fail with the description "No event factory", which is left
    // unread on the thread.
    ASSERT_EQ(HandleFile(any_path.get(), nullptr), E_POINTER);

    // Only a row with a change needs the wrapped file; the rest go through HandleFile and the file
    // it opens itself.
    if (fixture.change_before_the_read()) {
      changed_before_the_read file(fixture.path(), fixture.change_before_the_read());
      EXPECT_EQ(handle(fixture.path(), file, factory.get()), c.result);
    } else {
      EXPECT_EQ(handle(fixture.path(), factory.get()), c.result);
    }

    const std::vector<com_ptr<host_event>> events = expect_ended_as(c, *factory.get());
    // Every row expects an event, even for a path that leads nowhere, since the event is made
    // before the path is looked at.
    ASSERT_EQ(events.size(), 1u);
    // uri comes first in each list that is not empty, so index 0 is the path. Its full BSTR length
    // is compared, not the part up to a zero.
    if (!c.properties.empty()) {
      // The path exactly as given, whatever it names.
      EXPECT_EQ(events[0]->properties()[0].text,
                std::wstring(fixture.path(), SysStringLen(fixture.path())));
    }
  }
}

// --- The file calls, each made to answer otherwise ----------------------------------------------

// How a substituted file call answers from its chosen call on.
enum class answer {
  as_the_platform,  // never otherwise: the row counts the calls
  fails,            // fails with the row's error
  time_moved,       // GetFileTime: a last-write time one second later
  reads_short,      // ReadFile: half the bytes read, as if the file had been cut meanwhile
};

// One row: which platform call answers otherwise, how and from when, how often it must be made,
// and how HandleFile must end.
struct file_call_case {
  const char* what;
  // Must be a name that substitute_for knows; platform asks kernel32.dll for the real function
  // under the same name.
  const char* call;  // the platform's function that the substitute stands in for
  answer how;
  int from_call;  // the first call, counted from 1, that answers otherwise
  DWORD error;    // the last error of a failing call
  // The total for one HandleFile, with the calls that failed or were passed through counted alike.
  int calls;      // how many times HandleFile makes the call
  HRESULT result;
  const wchar_t* description;            // null: no error information is left
  std::vector<std::wstring> properties;  // accepted by the event, in order
  bool sent = false;
};

// The row being run, for the substitutes, which are plain functions.
struct {
  // The test fills these in before the substitute is put in place. While it is in place, calls
  // alone changes.
  answer how = answer::as_the_platform;
  int from_call = 0;
  DWORD error = ERROR_SUCCESS;
  // Atomic, so the count is right even if calls come from more than one thread.
  std::atomic<int> calls{0};
} substitute;

// Counts the call; true when it is to answer otherwise.
bool answers_otherwise() {
  // The increment stands first so that it happens in every row. With from_call 2 the first call
  // gives 1 >= 2, false, and the second and later ones give true. In the counting rows from_call
  // is 0, and the second condition keeps the answer false.
  return ++substitute.calls >= substitute.from_call && substitute.how != answer::as_the_platform;
}

template <class Function>
Function platform(const char* name) {
  // The address comes from the module itself, because a call by name could lead back to the
  // substitute and recurse. The step through void (*)() keeps compilers from warning about a cast
  // between unlike function types.
  return reinterpret_cast<Function>(
      reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), name)));
}

template <class Result>
Result failing(Result result) {
  // Set immediately before the return, so that no other call can replace it before the component
  // asks GetLastError.
  SetLastError(substitute.error);
  return result;
}

HANDLE WINAPI substitute_CreateFileW(LPCWSTR name, DWORD access, DWORD sharing,
                                     LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                                     HANDLE template_file) {
  if (answers_otherwise()) return failing(INVALID_HANDLE_VALUE);
  // Looked up at the first call passed through and kept for the later ones.
  static const auto real = platform<decltype(&CreateFileW)>("CreateFileW");
  return real(name, access, sharing, security, disposition, flags, template_file);
}

DWORD WINAPI substitute_GetFileType(HANDLE file) {
  // FILE_TYPE_UNKNOWN can also be a regular answer; the last error is what marks it as a failure.
  if (answers_otherwise()) return failing<DWORD>(FILE_TYPE_UNKNOWN);
  static const auto real = platform<decltype(&GetFileType)>("GetFileType");
  return real(file);
}

BOOL WINAPI substitute_GetFileSizeEx(HANDLE file, PLARGE_INTEGER size) {
  if (answers_otherwise()) return failing(FALSE);
  static const auto real = platform<decltype(&GetFileSizeEx)>("GetFileSizeEx");
  return real(file, size);
}

BOOL WINAPI substitute_GetFileTime(HANDLE file, LPFILETIME created, LPFILETIME accessed,
                                   LPFILETIME written) {
  // Asked once and kept, since each question also counts a call.
  const bool otherwise = answers_otherwise();
  if (otherwise && substitute.how == answer::fails) return failing(FALSE);
  static const auto real = platform<decltype(&GetFileTime)>("GetFileTime");
  const BOOL got = real(file, created, accessed, written);
  // The real times are fetched first and only the last-write time is moved, so that the change
  // seen is the one a write during the read would cause.
  if (otherwise && got && written != nullptr) {
    // A FILETIME counts steps of 100 ns, so 10,000,000 of them are a second. Adding in 64 bits
    // carries an overflow of the low half into the high half.
    ULARGE_INTEGER ticks{{written->dwLowDateTime, written->dwHighDateTime}};
    ticks.QuadPart += 10'000'000;  // one second
    *written = FILETIME{ticks.LowPart, ticks.HighPart};
  }
  return got;
}

BOOL WINAPI substitute_ReadFile(HANDLE file, LPVOID buffer, DWORD wanted, LPDWORD got,
                                LPOVERLAPPED overlapped) {
  const bool otherwise = answers_otherwise();
  if (otherwise && substitute.how == answer::fails) return failing(FALSE);
  static const auto real = platform<decltype(&ReadFile)>("ReadFile");
  const BOOL read = real(file, buffer, wanted, got, overlapped);
  // The buffer holds what was really read, and only the count is halved: 40 bytes are reported as
  // 20, fewer than the size promised.
  if (otherwise && read && got != nullptr) *got /= 2;
  return read;
}

// Calls that HandleFile must not make on a disk file: they only count.
BOOL WINAPI substitute_GetFileInformationByHandle(HANDLE file,
                                                  LPBY_HANDLE_FILE_INFORMATION information) {
  // The real call still goes ahead, so using it would not upset the result; the row's expected
  // count of 0 is what would show it.
  ++substitute.calls;
  static const auto real =
      platform<decltype(&GetFileInformationByHandle)>("GetFileInformationByHandle");
  return real(file, information);
}

BOOL WINAPI substitute_GetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level,
                                            LPVOID information) {
  ++substitute.calls;
  static const auto real = platform<decltype(&GetFileAttributesExW)>("GetFileAttributesExW");
  return real(name, level, information);
}

void* substitute_for(std::string_view call) {
  if (call == "CreateFileW") return reinterpret_cast<void*>(&substitute_CreateFileW);
  if (call == "GetFileType") return reinterpret_cast<void*>(&substitute_GetFileType);
  if (call == "GetFileSizeEx") return reinterpret_cast<void*>(&substitute_GetFileSizeEx);
  if (call == "GetFileTime") return reinterpret_cast<void*>(&substitute_GetFileTime);
  if (call == "ReadFile") return reinterpret_cast<void*>(&substitute_ReadFile);
  if (call == "GetFileInformationByHandle") {
    return reinterpret_cast<void*>(&substitute_GetFileInformationByHandle);
  }
  if (call == "GetFileAttributesExW") {
    return reinterpret_cast<void*>(&substitute_GetFileAttributesExW);
  }
  // Marks the test as failed without stopping it; the caller gets null.
  ADD_FAILURE() << "no substitute for " << call;
  return nullptr;
}

constexpr DWORD device_error = ERROR_IO_DEVICE;
constexpr HRESULT device_failure = HRESULT_FROM_WIN32(ERROR_IO_DEVICE);

// The rows at rest give the whole pattern for an unchanged log: one open, one type, one size, the
// times twice and one read. The others disturb one of these calls. A failed open still leaves the
// metadata, taken by path. A failed size or first time query leaves none. A shorter read or a
// last-write time that moved or cannot be told after the read ends in file_changed_while_read,
// before content is added.
const file_call_case file_call_cases[] = {
    // A log at rest: the calls made, each as often as it is made.
    {"at rest: one open", "CreateFileW", answer::as_the_platform, 0, 0, 1, S_OK, nullptr, all_names,
     true},
    {"at rest: its type asked once", "GetFileType", answer::as_the_platform, 0, 0, 1, S_OK, nullptr,
     all_names, true},
    {"at rest: its size asked once, the read's end showing it after", "GetFileSizeEx",
     answer::as_the_platform, 0, 0, 1, S_OK, nullptr, all_names, true},
    {"at rest: its times asked before the read and after it", "GetFileTime",
     answer::as_the_platform, 0, 0, 2, S_OK, nullptr, all_names, true},
    {"at rest: one read, which comes back short at the end", "ReadFile", answer::as_the_platform, 0,
     0, 1, S_OK, nullptr, all_names, true},
    {"at rest: no query that also asks for the volume", "GetFileInformationByHandle",
     answer::as_the_platform, 0, 0, 0, S_OK, nullptr, all_names, true},
    {"at rest: no attribute query by path", "GetFileAttributesExW", answer::as_the_platform, 0, 0,
     0, S_OK, nullptr, all_names, true},
    // Each call failing, or finding the file changing.
    {"the open is denied: its reason after the attributes by path", "CreateFileW", answer::fails, 1,
     ERROR_ACCESS_DENIED, 1, HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED), nullptr, metadata_names},
    {"the handle cannot tell its type: no disk file, not read", "GetFileType", answer::fails, 1,
     device_error, 1, E_FAIL, invalid, metadata_names},
    {"the handle cannot tell the size: a failed attribute query",
     "GetFileSizeEx",
     answer::fails,
     1,
     device_error,
     1,
     device_failure,
     nullptr,
     {}},
    {"the handle cannot tell the times: a failed attribute query",
     "GetFileTime",
     answer::fails,
     1,
     device_error,
     1,
     device_failure,
     nullptr,
     {}},
    {"the read fails", "ReadFile", answer::fails, 1, device_error, 1, device_failure, nullptr,
     metadata_names},
    {"the read finds fewer bytes than the size said", "ReadFile", answer::reads_short, 1, 0, 1,
     file_changed_while_read, nullptr, metadata_names},
    {"the last-write time moved during the read", "GetFileTime", answer::time_moved, 2, 0, 2,
     file_changed_while_read, nullptr, metadata_names},
    {"the last-write time cannot be told after the read", "GetFileTime", answer::fails, 2,
     device_error, 2, file_changed_while_read, nullptr, metadata_names},
};

TEST_F(handle_file_failures, end_as_the_file_calls_answer) {
  // One file serves every row, as the substitutes change what is answered about it and not the
  // file itself.
  const std::wstring path = make(test_file::valid_log);
  for (const file_call_case& c : file_call_cases) {
    SCOPED_TRACE(c.what);
    const com_ptr<host_event_factory> factory = host_event_factory::create();
    // An earlier failure's description, unread: a failure without one of its own clears it.
    const unique_bstr any_path = bstr_of(L"C:\\any.dat");
    ASSERT_EQ(HandleFile(any_path.get(), nullptr), E_POINTER);
    substitute.how = c.how;
    substitute.from_call = c.from_call;
    substitute.error = c.error;
    // Reset after the planted failure above, so that the count covers this row's call alone.
    substitute.calls = 0;
    HRESULT result = S_OK;
    {
      // The inner block takes the substitute away again before the checks, which then run on the
      // platform's own functions.
      const testing_support::imported_function_override standing_in(c.call, substitute_for(c.call));
      // A call the program does not even import is never made.
      if (c.calls > 0) {
        // A function that is not imported could never reach its substitute, so a row that expects
        // calls would test nothing. For a row that expects none, not being imported is as good as
        // not being called.
        ASSERT_TRUE(standing_in.active()) << c.call << " is not imported";
      }
      result = handle(path, factory.get());
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(substitute.calls.load(), c.calls) << c.call;
    expect_ended_as(c, *factory.get());
  }
}

TEST_F(handle_file_failures, accept_a_file_of_exactly_the_limit) {
  const byte_text bytes = sized_log(1'048'576);
  ASSERT_EQ(bytes.size(), 1'048'576u);
  const std::wstring path = files_.write(L"limit.dat", bytes);
  const com_ptr<host_event_factory> factory = host_event_factory::create();
  EXPECT_EQ(handle(path, factory.get()), S_OK);
  const std::vector<com_ptr<host_event>> events = factory->events();
  ASSERT_EQ(events.size(), 1u);
  ASSERT_EQ(names_of(events[0]->properties()), all_names);
  // A double holds whole numbers of this size exactly, so plain equality will do.
  EXPECT_EQ(events[0]->properties()[3].number, 1'048'576);
  EXPECT_EQ(events[0]->properties()[5].text, wide(text_of("%")));
}

TEST_F(handle_file, fails_without_an_event_factory) {
  const unique_bstr path = bstr_of(L"C:\\any.dat");
  // The factory is judged before the path, so the file need not exist. Other tests use this same
  // call to plant a description.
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
    // Set for the row whose large allocations are made to fail. Its file has the full permitted
    // size, so that reading it needs large ones.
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
      // The decoded text is a BSTR: the platform's allocations fail alike.
      const testing_support::com_allocation_spy com_allocations;
      // Ends with the inner block, so the checks that follow can allocate again.
      const testing_support::large_allocations_fail on_this_thread(c.out_of_memory);
      result = handle(c.path, factory.get());
    }
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(take_error_info().present);
    const std::vector<com_ptr<host_event>> events = factory->events();
    ASSERT_EQ(events.size(), 1u);
    // The event exists in both rows, since it is made before either failure, but it must not have
    // been sent.
    EXPECT_TRUE(events[0]->sends().empty());
  }
}

TEST_F(handle_file, serves_many_threads_at_once) {
  const std::wstring sjis = write_log(L"sjis.dat", valid_log, encoding_kind::shift_jis);
  const std::wstring euc = write_log(L"euc.dat", valid_log, encoding_kind::euc_jp);
  const com_ptr<host_event_factory> factory = host_event_factory::create();
  constexpr int threads = 8;
  constexpr int calls_per_thread = 25;
  // 8 threads with 25 calls each make 200 results. They start as E_FAIL, so a slot that no call
  // wrote fails the check.
  std::vector<HRESULT> results(threads * calls_per_thread, E_FAIL);
  std::vector<std::thread> workers;
  workers.reserve(threads);
  for (int t = 0; t < threads; ++t) {
    // t is copied because the loop changes it while the thread runs. The rest is used by reference
    // and outlives the threads, which are joined below.
    workers.emplace_back([&, t] {
      // COM is set up for each thread separately; the fixture's call does not count for the
      // workers.
      CoInitializeEx(nullptr, COINIT_MULTITHREADED);
      for (int i = 0; i < calls_per_thread; ++i) {
        // Each thread alternates between the files, and neighbours start on different ones, so
        // both encodings are likely to be decoded at the same time.
        const unique_bstr path = bstr_of((t + i) % 2 == 0 ? sjis : euc);
        // Each call has a slot of its own, so no lock is needed: thread 3, call 4 writes index 79.
        // HandleFile is called directly, because the before and after counts taken by counted
        // would be disturbed by references that other threads hold for a moment.
        results[t * calls_per_thread + i] = HandleFile(path.get(), factory.get());
      }
      CoUninitialize();
    });
  }
  // Results, events and counts are read only after every worker has finished.
  for (std::thread& w : workers) w.join();

  for (const HRESULT r : results) EXPECT_EQ(r, S_OK);
  // The one reference left is the test's own.
  EXPECT_EQ(factory->references(), 1u);
  const std::vector<com_ptr<host_event>> events = factory->events();
  // One event for each call, 200 in all: none lost and none shared between threads.
  ASSERT_EQ(events.size(), results.size());
  for (const com_ptr<host_event>& event : events) {
    ASSERT_EQ(names_of(event->properties()), all_names);
    // Both files hold the same text, so the title is the same whichever encoding the event came
    // from.
    EXPECT_EQ(event->properties()[5].text, wide(text_of("%")));
    EXPECT_EQ(event->sends(), std::vector<long>{1});
    EXPECT_EQ(event->references(), 2u);
  }
}

}  // namespace
}  // namespace kelvra
