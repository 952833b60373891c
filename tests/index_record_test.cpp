// make_index_record and deliver_record over a file and a sink of the test's own: which files
// are read at all, and what reaches the sink for each kind of record.
#include "index_record.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "deliver_record.h"
#include "log_template.h"

namespace kelvra {
namespace {

using testing_support::bytes_of;

// Both tests run make_index_record over a fake_file whose query result, reported size and bytes
// are set independently, so a file can claim one size and hand over another. The first test counts
// reads to show which attributes let the bytes be fetched at all. The second passes the record on
// to deliver_record and compares the outcome, the property names and the number of sends that
// recording_sink saw.
constexpr result_code file_not_found = static_cast<result_code>(0x80070002);

// A file with the attributes and bytes it is given, handed over three bytes at a time so that
// sequences are split between blocks; counts how often it is read.
class fake_file final : public log_file {
 public:
  fake_file(result_code query, std::uint64_t size, byte_text bytes)
      : query_(query), size_(size), bytes_(std::move(bytes)) {}

  result_code query_attributes(file_attributes& out) override {
    // Size and time are filled in even when query_ is a failure, so only the returned code tells
    // the caller of it.
    out.size = size_;
    out.created = 39156.25;
    return query_;
  }
  bool read_bytes(byte_consumer& to) override {
    ++reads;
    // The last block is shorter when the length is no multiple of three: "ascii" arrives as "asc"
    // and "ii". Without bytes, take is not called.
    for (std::size_t at = 0; at < bytes_.size(); at += 3) {
      if (!to.take(byte_view(bytes_).substr(at, 3))) break;
    }
    return true;
  }

  int reads = 0;

 private:
  result_code query_;
  std::uint64_t size_;
  byte_text bytes_;
};

// Records the names it is given; accepts everything.
class recording_sink final : public property_sink {
 public:
  result_code add_property(std::u16string_view name, const property_value&) override {
    // Names stay in call order with repeats, so comparing the vectors also catches a reordered or
    // doubled property; values are not checked.
    names.emplace_back(name);
    return s_ok;
  }
  result_code send() override {
    ++sends;
    return s_ok;
  }

  std::vector<std::u16string> names;
  int sends = 0;
};

const byte_text valid_log = bytes_of("@<>sage<>#<>%\n#\n", encoding_kind::shift_jis);

// The bytes are the same valid log in each case, so only the query result or the reported size can
// prevent the read. The third size would become 1 if cut to 32 bits and slip under the limit.
TEST(index_record, reads_a_file_only_when_its_attributes_allow) {
  const struct {
    const char* what;
    result_code query;
    std::uint64_t size;
    bool read;
  } cases[] = {
      {"the attribute query fails", file_not_found, 3, false},
      {"one byte over the limit", s_ok, max_dat_file_size + 1, false},
      {"a size beyond 32 bits", s_ok, (std::uint64_t{1} << 32) + 1, false},
      {"exactly the limit", s_ok, max_dat_file_size, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake_file file(c.query, c.size, valid_log);
    utf16_text_memory text;
    const index_record record = make_index_record(file, text);
    EXPECT_EQ(file.reads, c.read ? 1 : 0);
    EXPECT_EQ(record.attribute_failure, c.query);
    // A file left unread because its query failed must not be reported as too large as well.
    EXPECT_EQ(record.too_large, c.query == s_ok && !c.read);
  }
}

TEST(index_record, delivers_the_event_or_the_refusal) {
  const std::vector<std::u16string> metadata = {u"uri", u"last_modified_time", u"format", u"native_size"};
  const std::vector<std::u16string> all = {u"uri", u"last_modified_time", u"format", u"native_size",
                                           u"content", u"title"};
  const struct {
    const char* what;
    result_code query;
    std::uint64_t size;
    byte_text bytes;
    index_outcome outcome;
    // A text refused for its encoding still adds the four metadata names, while a file over the
    // limit, by its attributes or by the bytes read, adds none.
    std::vector<std::u16string> names;
  } cases[] = {
      {"a thread log", s_ok, valid_log.size(), valid_log, {s_ok, nullptr}, all},
      {"a failed attribute query has no description", file_not_found, 0, valid_log,
       {file_not_found, nullptr}, {}},
      {"too large", s_ok, max_dat_file_size + 1, valid_log, {e_fail, invalid_dat_file_description}, {}},
      {"not Japanese", s_ok, 5, "ascii", {e_fail, invalid_dat_file_description}, metadata},
      {"longer at the read than the limit", s_ok, valid_log.size(), byte_text(max_dat_file_size + 1, 'a'),
       {e_fail, invalid_dat_file_description}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake_file file(c.query, c.size, c.bytes);
    recording_sink sink;
    utf16_text_memory text;
    const index_outcome outcome = deliver_record(make_index_record(file, text), sink);
    EXPECT_EQ(outcome.result, c.outcome.result);
    EXPECT_EQ(outcome.description, c.outcome.description);
    EXPECT_EQ(sink.names, c.names);
    // Added names do not imply a send: the "ascii" case expects four names and no send.
    EXPECT_EQ(sink.sends, is_failure(c.outcome.result) ? 0 : 1);
  }
}

}  // namespace
}  // namespace kelvra
