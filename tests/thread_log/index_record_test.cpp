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

constexpr result_code file_not_found = static_cast<result_code>(0x80070002);

// A file with the attributes and bytes it is given, handed over three bytes at a time so that
// sequences are split between blocks; counts how often it is read and remembers the bound of
// the last read.
class fake_file final : public log_file {
 public:
  fake_file(result_code query, std::uint64_t size, byte_text bytes, file_read read = {})
      : query_(query), size_(size), bytes_(std::move(bytes)), read_(read) {}

  result_code query_attributes(file_attributes& out) override {
    out.size = size_;
    out.created = 39156.25;
    out.directory = directory;
    return query_;
  }
  file_read read_bytes(std::size_t at_most, byte_consumer& to) override {
    ++reads;
    last_bound = at_most;
    if (is_failure(read_.failure) || read_.not_a_file) return read_;
    const byte_view bytes = byte_view(bytes_).substr(0, at_most);
    for (std::size_t at = 0; at < bytes.size(); at += 3) {
      if (!to.take(bytes.substr(at, 3))) break;
    }
    return read_;
  }

  bool directory = false;
  int reads = 0;
  std::size_t last_bound = 0;

 private:
  result_code query_;
  std::uint64_t size_;
  byte_text bytes_;
  file_read read_;
};

// Records the names it accepts; refuses the one named refused, if any.
class recording_sink final : public property_sink {
 public:
  explicit recording_sink(const char16_t* refused = nullptr) : refused_(refused) {}

  result_code add_property(std::u16string_view name, const property_value&) override {
    if (refused_ != nullptr && name == refused_) return e_fail;
    names.emplace_back(name);
    return s_ok;
  }
  result_code send() override {
    ++sends;
    return s_ok;
  }

  std::vector<std::u16string> names;
  int sends = 0;

 private:
  const char16_t* refused_;
};

const byte_text valid_log = bytes_of("@<>sage<>#<>%\n#\n", encoding_kind::shift_jis);

file_read read_failing_with(result_code failure) {
  file_read read;
  read.failure = failure;
  return read;
}

// A read during which the file, as its handle saw it, changed: its size or only its last-write
// time.
file_read changing(std::uint64_t size_before, std::uint64_t size_after, std::int64_t time_after) {
  file_read read;
  read.before = {size_before, 100};
  read.after = {size_after, time_after};
  return read;
}

file_read no_disk_file() {
  file_read read;
  read.not_a_file = true;
  return read;
}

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
    EXPECT_EQ(record.too_large, c.query == s_ok && !c.read);
    // One byte past the limit and no more, whatever the attributes said.
    if (c.read) {
      EXPECT_EQ(file.last_bound, max_dat_file_size + 1);
    }
  }
}

TEST(index_record, reads_no_directory) {
  fake_file file(s_ok, 0, valid_log);
  file.directory = true;
  utf16_text_memory text;
  const index_record record = make_index_record(file, text);
  EXPECT_EQ(file.reads, 0);
  EXPECT_EQ(record.log.refusal, thread_log_refusal::not_japanese);
}

TEST(index_record, delivers_the_event_or_the_refusal) {
  const std::vector<std::u16string> metadata = {u"uri", u"last_modified_time", u"format",
                                                u"native_size"};
  const std::vector<std::u16string> all = {
      u"uri", u"last_modified_time", u"format", u"native_size", u"content", u"title"};
  const struct {
    const char* what;
    result_code query;
    std::uint64_t size;
    byte_text bytes;
    index_outcome outcome;
    std::vector<std::u16string> names;
    file_read read = {};
    const char16_t* refused = nullptr;
  } cases[] = {
      {"a thread log", s_ok, valid_log.size(), valid_log, {s_ok, nullptr}, all},
      {"a failed attribute query has no description",
       file_not_found,
       0,
       valid_log,
       {file_not_found, nullptr},
       {}},
      {"too large",
       s_ok,
       max_dat_file_size + 1,
       valid_log,
       {e_fail, invalid_dat_file_description},
       {}},
      {"not Japanese", s_ok, 5, "ascii", {e_fail, invalid_dat_file_description}, metadata},
      {"grown past the limit after the attribute query",
       s_ok,
       valid_log.size(),
       valid_log + byte_text(max_dat_file_size, '#'),
       {e_fail, invalid_dat_file_description},
       metadata},
      // Changed while it was read: refused for now with the code of a file held open by
      // another, with no description, the metadata already added, nothing sent.
      {"grown to exactly the limit after the attribute query",
       s_ok,
       valid_log.size(),
       valid_log + byte_text(max_dat_file_size - valid_log.size(), '#'),
       {file_changed_while_read, nullptr},
       metadata},
      {"shrunk after the attribute query",
       s_ok,
       valid_log.size() + 1,
       valid_log,
       {file_changed_while_read, nullptr},
       metadata},
      {"its size through the handle changed during the read",
       s_ok,
       valid_log.size(),
       valid_log,
       {file_changed_while_read, nullptr},
       metadata,
       changing(valid_log.size(), valid_log.size() + 4096, 100)},
      {"only its last-write time changed during the read",
       s_ok,
       valid_log.size(),
       valid_log,
       {file_changed_while_read, nullptr},
       metadata,
       changing(valid_log.size(), valid_log.size(), 101)},
      // The Windows file gives size 0 and time 0 when its handle cannot tell them after the read.
      {"the file could not be told after the read",
       s_ok,
       valid_log.size(),
       valid_log,
       {file_changed_while_read, nullptr},
       metadata,
       changing(valid_log.size(), 0, 0)},
      {"the limit is checked before the change",
       s_ok,
       valid_log.size(),
       valid_log + byte_text(max_dat_file_size, '#'),
       {e_fail, invalid_dat_file_description},
       metadata,
       changing(valid_log.size(), max_dat_file_size + 2, 101)},
      {"a change wins over a refused property",
       s_ok,
       valid_log.size(),
       valid_log,
       {file_changed_while_read, nullptr},
       {},
       changing(1, 2, 100),
       u"uri"},
      {"written before the read and at rest during it",
       s_ok,
       valid_log.size(),
       valid_log,
       {s_ok, nullptr},
       all,
       changing(valid_log.size(), valid_log.size(), 100)},
      {"gone after the attribute query: the reason, no description",
       s_ok,
       valid_log.size(),
       valid_log,
       {file_not_found, nullptr},
       metadata,
       read_failing_with(file_not_found)},
      {"a failed read wins over a refused property",
       s_ok,
       valid_log.size(),
       valid_log,
       {file_not_found, nullptr},
       {},
       read_failing_with(file_not_found),
       u"uri"},
      {"no disk file",
       s_ok,
       0,
       valid_log,
       {e_fail, invalid_dat_file_description},
       metadata,
       no_disk_file()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fake_file file(c.query, c.size, c.bytes, c.read);
    recording_sink sink(c.refused);
    const index_outcome outcome = deliver_log_file(file, sink);
    EXPECT_EQ(outcome.result, c.outcome.result);
    EXPECT_EQ(outcome.description, c.outcome.description);
    EXPECT_EQ(sink.names, c.names);
    EXPECT_EQ(sink.sends, is_failure(c.outcome.result) ? 0 : 1);
  }
}

}  // namespace
}  // namespace kelvra
