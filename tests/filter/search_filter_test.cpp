// The search filter object, linked directly: its sources, the chunk protocol with every bad
// argument and call order, the refusals, the bound on reading, and its references.
#include "search_filter.h"

#include <gtest/gtest.h>
#include <objbase.h>
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "com_ptr.h"
#include "counting_unknown.h"
#include "create_search_filter.h"
#include "dll_module.h"
#include "filter_client.h"
#include "index_record.h"
#include "log_template.h"
#include "temp_directory.h"

namespace kelvra {
namespace {

using testing_support::bytes_of;
using testing_support::drain_filter;
using testing_support::expect_same_chunks;

using namespace std::string_view_literals;

// Two posts, one a line, with the fields name, mail, date, body and title separated by "<>". The
// title field is filled on the first line alone, so this log gives three chunks: the title and two
// posts. bytes_of turns the template into bytes of a chosen encoding.
constexpr std::string_view two_posts = "@<>sage<>2007/03/15<>#<>%\n@<><>2007/03/16<>#<>\n"sv;

// The stream owns its memory (the TRUE argument) and holds a copy, so the view may end after the
// call. Writing leaves the position at the end; without the seek back a reader would find no
// bytes.
com_ptr<IStream> memory_stream(std::string_view bytes) {
  com_ptr<IStream> stream;
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.put()), S_OK);
  ULONG written = 0;
  if (!bytes.empty()) {
    EXPECT_EQ(stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), &written), S_OK);
  }
  const LARGE_INTEGER start{};
  EXPECT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  return stream;
}

// An IStream of which a derived class gives Read and Seek; everything else is refused.
class test_stream : public IStream {
 public:
  // Objects of these classes live on the test's stack, so Release counts down without deleting.
  // The count starts at 0 and covers just the references others take; a test that finds 0 again
  // knows the filter let go of the stream.
  virtual ~test_stream() = default;
  STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override {
    // The out pointer is cleared before the interface id is looked at, so a refused request leaves
    // null behind, as COM requires.
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IStream) &&
        !IsEqualIID(iid, IID_ISequentialStream))
      return E_NOINTERFACE;
    *out = static_cast<IStream*>(this);
    AddRef();
    return S_OK;
  }
  STDMETHODIMP_(ULONG) AddRef() noexcept override { return ++references; }
  STDMETHODIMP_(ULONG) Release() noexcept override { return --references; }
  STDMETHODIMP Write(const void*, ULONG, ULONG*) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP SetSize(ULARGE_INTEGER) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP CopyTo(IStream*, ULARGE_INTEGER, ULARGE_INTEGER*,
                      ULARGE_INTEGER*) noexcept override {
    return E_NOTIMPL;
  }
  STDMETHODIMP Commit(DWORD) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP Revert() noexcept override { return E_NOTIMPL; }
  STDMETHODIMP LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept override {
    return E_NOTIMPL;
  }
  STDMETHODIMP UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) noexcept override {
    return E_NOTIMPL;
  }
  // With Stat refused, a reader cannot learn the size beforehand and has to go by what Read
  // returns.
  STDMETHODIMP Stat(STATSTG*, DWORD) noexcept override { return E_NOTIMPL; }
  STDMETHODIMP Clone(IStream**) noexcept override { return E_NOTIMPL; }

  ULONG references = 0;
};

// A stream whose every read fails with a given HRESULT.
class failing_stream final : public test_stream {
 public:
  explicit failing_stream(HRESULT failure) : failure_(failure) {}
  STDMETHODIMP Read(void*, ULONG, ULONG* got) noexcept override {
    if (got != nullptr) *got = 0;
    return failure_;
  }
  STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER* position) noexcept override {
    // Seeking succeeds and reports position 0, so that the failure a test sees can come from Read
    // alone.
    if (position != nullptr) position->QuadPart = 0;
    return S_OK;
  }

 private:
  HRESULT failure_;
};

// A stream that is read forward once, as from a pipe: it cannot seek or tell its position.
class forward_only_stream final : public test_stream {
 public:
  // Keeps a view, not a copy: the bytes must outlive the stream.
  explicit forward_only_stream(std::string_view bytes) : rest_(bytes) {}
  STDMETHODIMP Read(void* into, ULONG size, ULONG* got) noexcept override {
    // With 10 bytes left and 16 asked for, 10 are copied and S_FALSE returned; the next call gives
    // 0 bytes and S_FALSE. When exactly the rest is asked for the answer is S_OK, and the end
    // shows at the call after.
    const std::size_t piece = std::min<std::size_t>(size, rest_.size());
    std::memcpy(into, rest_.data(), piece);
    rest_.remove_prefix(piece);
    if (got != nullptr) *got = static_cast<ULONG>(piece);
    return piece == size ? S_OK : S_FALSE;
  }
  STDMETHODIMP Seek(LARGE_INTEGER, DWORD, ULARGE_INTEGER*) noexcept override {
    return STG_E_INVALIDFUNCTION;
  }

 private:
  std::string_view rest_;
};

class search_filter_test : public ::testing::Test {
 protected:
  // The multithreaded apartment here complements the client test, which creates its filters in a
  // single-threaded one.
  void SetUp() override { ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK); }
  void TearDown() override {
    CoUninitialize();
    // Filters are local to the test bodies and gone by now, so a count above 0 means that an
    // object leaked or did not give back its lock on the module.
    EXPECT_EQ(module.GetLockCount(), 0);
  }

  com_ptr<IFilter> NewFilter() {
    com_ptr<IFilter> filter;
    EXPECT_EQ(create_search_filter(nullptr, __uuidof(IFilter), filter.put_void()), S_OK);
    return filter;
  }

  // A filter initialised with the bytes as its stream.
  com_ptr<IFilter> FilterOver(std::string_view bytes) {
    com_ptr<IFilter> filter = NewFilter();
    // The stream is a temporary that ends with this statement, so the filter must hold its own
    // reference for the later Init to read anything.
    EXPECT_EQ(
        filter.query<IInitializeWithStream>()->Initialize(memory_stream(bytes).get(), STGM_READ),
        S_OK);
    return filter;
  }

  dll_module module;
};

// The expected chunks come from the same reading code linked into the test. These tests therefore
// check the COM protocol around it, not the parsing.
std::vector<log_chunk> chunks_of(std::string_view bytes) {
  return log_chunks(read_thread_log(bytes));
}

TEST_F(search_filter_test, gives_the_title_then_each_post_in_pieces_of_any_buffer_size) {
  const byte_text bytes = bytes_of(two_posts, encoding_kind::shift_jis);
  for (const ULONG buffer_size : {1u, 2u, 7u, 4096u}) {
    SCOPED_TRACE(buffer_size);
    com_ptr<IFilter> filter = FilterOver(bytes);
    // Starts at a value other than 0, so the check below shows that Init really wrote the flags.
    ULONG flags = 123;
    ASSERT_EQ(filter->Init(IFILTER_INIT_INDEXING_ONLY, 0, nullptr, &flags), S_OK);
    EXPECT_EQ(flags, 0u);
    expect_same_chunks(drain_filter(filter.get(), buffer_size), chunks_of(bytes));
  }
}

TEST_F(search_filter_test, keeps_surrogate_pairs_whole_when_the_buffer_holds_them) {
  // U+1F600 as a reference in the message: one pair in the text.
  const byte_text bytes = bytes_of("@<><>1<>", encoding_kind::shift_jis) + "ab&#128512;c" +
                          bytes_of("<>%\n", encoding_kind::shift_jis);
  const std::vector<log_chunk> expected = chunks_of(bytes);
  ASSERT_EQ(expected.size(), 2u);
  // Index 0 is the title, so the post is at index 1; GetChunk is called twice below for the same
  // reason.
  const std::u16string& text = expected[1].text;
  const std::size_t pair = text.find(u'\xD83D');
  ASSERT_NE(pair, std::u16string::npos);
  // A buffer that would end on the pair's first half gets one unit less.
  const ULONG buffer_size = static_cast<ULONG>(pair + 1);
  com_ptr<IFilter> filter = FilterOver(bytes);
  ASSERT_EQ(filter->Init(0, 0, nullptr, nullptr), S_OK);
  STAT_CHUNK stat;
  ASSERT_EQ(filter->GetChunk(&stat), S_OK);
  ASSERT_EQ(filter->GetChunk(&stat), S_OK);
  std::vector<WCHAR> buffer(buffer_size);
  ULONG count = buffer_size;
  EXPECT_EQ(filter->GetText(&count, buffer.data()), S_OK);
  EXPECT_EQ(count, pair);
  // The rest, the pair first, fits the buffer.
  count = buffer_size;
  // The call that hands out the end of the text says so itself with FILTER_S_LAST_TEXT. count is
  // set again first because it is both the capacity going in and the length coming out.
  EXPECT_EQ(filter->GetText(&count, buffer.data()), FILTER_S_LAST_TEXT);
  EXPECT_EQ(count, text.size() - pair);
  EXPECT_EQ(buffer[0], 0xD83D);
  EXPECT_EQ(buffer[1], 0xDE00);
}

TEST_F(search_filter_test, refuses_what_HandleFile_refuses_with_no_chunk) {
  struct refusal_case {
    const char* what;
    byte_text bytes;
  };
  const byte_text log = bytes_of(two_posts, encoding_kind::shift_jis);
  // Each input breaks one condition. The ASCII and UTF-8 lines have all five fields and a line
  // feed, so their bytes decide; in the "no <>" case the second line is well formed, so the first
  // line decides. The last case is padded with line feeds to max_dat_file_size + 1 bytes.
  const refusal_case cases[] = {
      {"empty", ""},
      {"ASCII", "name<>mail<>date<>body<>title\n"},
      {"UTF-8", "\xE5\x90\x8D<>\xE7\x84\xA1<>date<>body<>\xE3\x82\xB9\n"},
      {"no line feed", bytes_of("@<>#<>%", encoding_kind::shift_jis)},
      {"no <> on the first line", bytes_of("@ #\n@<>#<>%\n", encoding_kind::euc_jp)},
      {"one byte over the limit", log + byte_text(max_dat_file_size + 1 - log.size(), '\n')},
  };
  for (const refusal_case& c : cases) {
    SCOPED_TRACE(c.what);
    com_ptr<IFilter> filter = FilterOver(c.bytes);
    EXPECT_EQ(filter->Init(0, 0, nullptr, nullptr), FILTER_E_UNKNOWNFORMAT);
    // Asking for chunks after a failed Init is allowed and must find none.
    EXPECT_TRUE(drain_filter(filter.get(), 16).empty());
  }
  // A log of exactly the limit is accepted.
  const byte_text at_limit = log + byte_text(max_dat_file_size - log.size(), '\n');
  com_ptr<IFilter> filter = FilterOver(at_limit);
  EXPECT_EQ(filter->Init(0, 0, nullptr, nullptr), S_OK);
  expect_same_chunks(drain_filter(filter.get(), 4096), chunks_of(at_limit));
}

TEST_F(search_filter_test, reads_no_more_than_one_byte_over_the_limit) {
  // Far longer than the limit, so a filter that read the whole stream before judging its size
  // would end at a clearly different position.
  const byte_text huge =
      bytes_of(two_posts, encoding_kind::shift_jis) + byte_text(3 * max_dat_file_size, '\n');
  com_ptr<IStream> stream = memory_stream(huge);
  com_ptr<IFilter> filter = NewFilter();
  ASSERT_EQ(filter.query<IInitializeWithStream>()->Initialize(stream.get(), STGM_READ), S_OK);
  EXPECT_EQ(filter->Init(0, 0, nullptr, nullptr), FILTER_E_UNKNOWNFORMAT);
  ULARGE_INTEGER position{};
  const LARGE_INTEGER none{};
  // Moving by 0 from the current position asks where the stream stands. The filter reads through
  // this same stream object, so its position shows how much was consumed: one byte past the limit
  // is enough to know that the log is too large.
  ASSERT_EQ(stream->Seek(none, STREAM_SEEK_CUR, &position), S_OK);
  EXPECT_EQ(position.QuadPart, max_dat_file_size + 1);
}

TEST_F(search_filter_test, an_unreadable_source_gives_the_platforms_error) {
  // Declared outside the block so that it outlives the filter; the reference count is checked once
  // the filter is gone.
  failing_stream stream(STG_E_READFAULT);
  {
    com_ptr<IFilter> filter = NewFilter();
    ASSERT_EQ(filter.query<IInitializeWithStream>()->Initialize(&stream, STGM_READ), S_OK);
    EXPECT_EQ(filter->Init(0, 0, nullptr, nullptr), STG_E_READFAULT);
    EXPECT_TRUE(drain_filter(filter.get(), 16).empty());
  }
  EXPECT_EQ(stream.references, 0u);

  testing_support::temp_directory dir;
  com_ptr<IFilter> filter = NewFilter();
  // Load accepts a path that does not exist, since the file is not opened until Init. That is why
  // the error is expected there, as the Win32 code wrapped in an HRESULT.
  ASSERT_EQ(filter.query<IPersistFile>()->Load(dir.file(L"missing.dat").c_str(), STGM_READ), S_OK);
  EXPECT_EQ(filter->Init(0, 0, nullptr, nullptr), HRESULT_FROM_WIN32(ERROR_FILE_NOT_FOUND));
  EXPECT_TRUE(drain_filter(filter.get(), 16).empty());
}

TEST_F(search_filter_test, every_way_of_loading_gives_the_same_chunks) {
  const byte_text bytes = bytes_of(two_posts, encoding_kind::euc_jp);
  const std::vector<log_chunk> expected = chunks_of(bytes);
  testing_support::temp_directory dir;
  const std::wstring path = dir.write(L"log.dat", bytes);

  com_ptr<IFilter> from_file = NewFilter();
  ASSERT_EQ(from_file.query<IPersistFile>()->Load(path.c_str(), STGM_READ), S_OK);
  ASSERT_EQ(from_file->Init(0, 0, nullptr, nullptr), S_OK);
  expect_same_chunks(drain_filter(from_file.get(), 7), expected);
  LPOLESTR current = nullptr;
  // The string is allocated for the caller, who frees it with CoTaskMemFree.
  EXPECT_EQ(from_file.query<IPersistFile>()->GetCurFile(&current), S_OK);
  EXPECT_EQ(std::wstring(current), path);
  CoTaskMemFree(current);

  // IPersistStream reads from where the stream stands, here behind a prefix, at every Init.
  const std::string prefix = "not part of the log";
  com_ptr<IStream> stream = memory_stream(prefix + bytes);
  LARGE_INTEGER start;
  // The prefix has 19 bytes, so the log starts at offset 19. The second Init has to go back to 19:
  // from offset 0 it would read the prefix as part of the log, and from the end it would find
  // nothing.
  start.QuadPart = static_cast<LONGLONG>(prefix.size());
  ASSERT_EQ(stream->Seek(start, STREAM_SEEK_SET, nullptr), S_OK);
  com_ptr<IFilter> from_stream = NewFilter();
  ASSERT_EQ(from_stream.query<IPersistStream>()->Load(stream.get()), S_OK);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass);
    ASSERT_EQ(from_stream->Init(0, 0, nullptr, nullptr), S_OK);
    expect_same_chunks(drain_filter(from_stream.get(), 4096), expected);
  }
  // With no file loaded, GetCurFile answers S_FALSE and gives the default file name pattern
  // instead. That string is the caller's to free as well.
  EXPECT_EQ(from_stream.query<IPersistFile>()->GetCurFile(&current), S_FALSE);
  EXPECT_EQ(std::wstring(current), L"*.dat");
  CoTaskMemFree(current);
}

TEST_F(search_filter_test, Init_again_starts_over_from_the_first_chunk) {
  const byte_text bytes = bytes_of(two_posts, encoding_kind::shift_jis);
  com_ptr<IFilter> filter = FilterOver(bytes);
  ASSERT_EQ(filter->Init(0, 0, nullptr, nullptr), S_OK);
  STAT_CHUNK stat;
  ASSERT_EQ(filter->GetChunk(&stat), S_OK);
  ASSERT_EQ(filter->GetChunk(&stat), S_OK);
  // Stops three units into the first post, so that Init has both a current chunk and a text
  // position to forget. Leftovers of either would show as a missing title or a shortened text.
  WCHAR piece[3];
  ULONG count = 3;
  ASSERT_EQ(filter->GetText(&count, piece), S_OK);
  ASSERT_EQ(filter->Init(0, 0, nullptr, nullptr), S_OK);
  expect_same_chunks(drain_filter(filter.get(), 5), chunks_of(bytes));
}

TEST_F(search_filter_test,
       Init_again_on_a_stream_that_cannot_seek_starts_over_from_the_bytes_read) {
  const byte_text bytes = bytes_of(two_posts, encoding_kind::shift_jis);
  forward_only_stream stream(bytes);
  {
    com_ptr<IFilter> filter = NewFilter();
    ASSERT_EQ(filter.query<IInitializeWithStream>()->Initialize(&stream, STGM_READ), S_OK);
    // The first round uses up the stream and Seek fails, so the later rounds can succeed only if
    // the filter kept the bytes it read. Three rounds show that the kept bytes survive being used
    // again.
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      ASSERT_EQ(filter->Init(0, 0, nullptr, nullptr), S_OK);
      expect_same_chunks(drain_filter(filter.get(), 5), chunks_of(bytes));
    }
  }
  EXPECT_EQ(stream.references, 0u);
}

TEST_F(search_filter_test, gives_only_the_attributes_asked_for) {
  const byte_text bytes = bytes_of(two_posts, encoding_kind::shift_jis);
  const std::vector<log_chunk> all = chunks_of(bytes);
  FULLPROPSPEC title{}, contents{}, by_name{};
  title.guidPropSet = testing_support::title_property_set;
  title.psProperty.ulKind = PRSPEC_PROPID;
  title.psProperty.propid = testing_support::title_property_id;
  contents.guidPropSet = testing_support::contents_property_set;
  contents.psProperty.ulKind = PRSPEC_PROPID;
  contents.psProperty.propid = testing_support::contents_property_id;
  // Shares the title's property set but names the property by a string. The id and the string
  // pointer lie in one union, so a filter has to check ulKind before reading either.
  by_name.guidPropSet = testing_support::title_property_set;
  by_name.psProperty.ulKind = PRSPEC_LPWSTR;
  by_name.psProperty.lpwstr = const_cast<LPOLESTR>(L"title");
  struct attributes_case {
    const char* what;
    std::vector<FULLPROPSPEC> asked;
    std::vector<log_chunk> expected;
  };
  const attributes_case cases[] = {
      {"the title", {title}, {all[0]}},
      {"the contents", {contents}, {all[1], all[2]}},
      {"both", {contents, title}, all},
      {"a property by name is none of ours", {by_name}, {}},
  };
  for (const attributes_case& c : cases) {
    SCOPED_TRACE(c.what);
    com_ptr<IFilter> filter = FilterOver(bytes);
    ASSERT_EQ(filter->Init(0, static_cast<ULONG>(c.asked.size()), c.asked.data(), nullptr), S_OK);
    expect_same_chunks(drain_filter(filter.get(), 64), c.expected);
  }
}

TEST_F(search_filter_test, bad_arguments_and_calls_out_of_order_are_refused) {
  com_ptr<IFilter> filter = NewFilter();
  // Nothing loaded: no Init, no chunks.
  EXPECT_EQ(filter->Init(0, 0, nullptr, nullptr), E_UNEXPECTED);
  EXPECT_TRUE(drain_filter(filter.get(), 8).empty());

  com_ptr<IInitializeWithStream> initialize = filter.query<IInitializeWithStream>();
  com_ptr<IPersistFile> file = filter.query<IPersistFile>();
  com_ptr<IPersistStream> persist_stream = filter.query<IPersistStream>();
  EXPECT_EQ(initialize->Initialize(nullptr, STGM_READ), E_POINTER);
  EXPECT_EQ(file->Load(nullptr, STGM_READ), E_POINTER);
  EXPECT_EQ(file->Load(L"", STGM_READ), E_INVALIDARG);
  EXPECT_EQ(persist_stream->Load(nullptr), E_POINTER);
  EXPECT_EQ(file->GetClassID(nullptr), E_POINTER);
  EXPECT_EQ(file->GetCurFile(nullptr), E_POINTER);
  CLSID clsid{};
  EXPECT_EQ(persist_stream->GetClassID(&clsid), S_OK);
  EXPECT_TRUE(IsEqualCLSID(clsid, CLSID_KelvraSearchFilter));

  // One source only: a second is refused and the first kept.
  const byte_text bytes = bytes_of(two_posts, encoding_kind::shift_jis);
  ASSERT_EQ(initialize->Initialize(memory_stream(bytes).get(), STGM_READ), S_OK);
  // The second stream holds different bytes, so the final comparison would notice if it had
  // replaced the first. All three ways of loading share the one-source rule.
  EXPECT_EQ(initialize->Initialize(memory_stream("x").get(), STGM_READ),
            HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED));
  EXPECT_EQ(file->Load(L"C:\\other.dat", STGM_READ), HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED));
  EXPECT_EQ(persist_stream->Load(memory_stream("x").get()),
            HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED));

  // A count of 1 with no array is refused. The source stays loaded, but no Init has succeeded yet,
  // so GetChunk reports the end at once.
  EXPECT_EQ(filter->Init(0, 1, nullptr, nullptr), E_INVALIDARG);
  STAT_CHUNK stat;
  EXPECT_EQ(filter->GetChunk(&stat), FILTER_E_END_OF_CHUNKS);
  ASSERT_EQ(filter->Init(0, 0, nullptr, nullptr), S_OK);
  WCHAR buffer[4];
  ULONG count = 4;
  // Before the first chunk there is no text and no value.
  EXPECT_EQ(filter->GetText(&count, buffer), FILTER_E_NO_TEXT);
  PROPVARIANT* value = nullptr;
  EXPECT_EQ(filter->GetValue(&value), FILTER_E_NO_VALUES);
  EXPECT_EQ(filter->GetChunk(nullptr), E_POINTER);
  EXPECT_EQ(filter->GetValue(nullptr), E_POINTER);
  // The count is reset so that the null buffer is the one bad argument; the 0 further down does
  // the same for the size.
  count = 4;
  EXPECT_EQ(filter->GetText(&count, nullptr), E_POINTER);
  EXPECT_EQ(filter->GetText(nullptr, buffer), E_POINTER);
  count = 0;
  EXPECT_EQ(filter->GetText(&count, buffer), E_INVALIDARG);
  // A pointer value that is not null and is not dereferenced here. Finding null afterwards proves
  // that BindRegion cleared the output although it is not implemented.
  IUnknown* region = reinterpret_cast<IUnknown*>(1);
  EXPECT_EQ(filter->BindRegion(FILTERREGION{}, IID_IUnknown, reinterpret_cast<void**>(&region)),
            E_NOTIMPL);
  EXPECT_EQ(region, nullptr);
  // None of it lost the log.
  expect_same_chunks(drain_filter(filter.get(), 4), chunks_of(bytes));
}

TEST_F(search_filter_test,
       answers_its_interfaces_with_one_identity_and_aggregates_as_inner_object) {
  com_ptr<IFilter> filter = NewFilter();
  com_ptr<IUnknown> identity = filter.query<IUnknown>();
  for (const IID* iid : {&__uuidof(IFilter), &__uuidof(IInitializeWithStream),
                         &__uuidof(IPersistFile), &__uuidof(IPersistStream), &__uuidof(IPersist)}) {
    com_ptr<IUnknown> answer;
    ASSERT_EQ(filter->QueryInterface(*iid, answer.put_void()), S_OK);
    // COM identifies an object by its IUnknown pointer, so asking any of its interfaces for
    // IUnknown must give the same address.
    EXPECT_EQ(answer.query<IUnknown>().get(), identity.get());
  }
  com_ptr<IUnknown> none;
  EXPECT_EQ(filter->QueryInterface(IID_IDispatch, none.put_void()), E_NOINTERFACE);
  // Both references go before the aggregation part, because the lock count is expected to be 0
  // there.
  filter.reset();
  identity.reset();

  testing::counting_unknown outer;
  com_ptr<IUnknown> inner;
  // An aggregated object may be created through IUnknown alone, since the outer object needs the
  // inner one's own, non-delegating IUnknown. The refused creation must not leave a lock on the
  // module.
  EXPECT_EQ(create_search_filter(&outer, __uuidof(IFilter), inner.put_void()),
            CLASS_E_NOAGGREGATION);
  EXPECT_EQ(module.GetLockCount(), 0);
  ASSERT_EQ(create_search_filter(&outer, IID_IUnknown, inner.put_void()), S_OK);
  com_ptr<IFilter> through_inner;
  ASSERT_EQ(inner->QueryInterface(__uuidof(IFilter), through_inner.put_void()), S_OK);
  // The interface obtained through the inner object counts its references on the outer one, hence
  // 1 here. The inner IUnknown keeps its own count and adds nothing to it.
  EXPECT_EQ(outer.references, 1u);
  through_inner.reset();
  inner.reset();
  EXPECT_EQ(outer.references, 0u);
  EXPECT_EQ(create_search_filter(nullptr, IID_IUnknown, nullptr), E_POINTER);
}

}  // namespace
}  // namespace kelvra
