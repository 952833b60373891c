/*
 * Takes a log's attributes and its bytes from one handle, so both describe the same file even if
 * the path is replaced in between. Opening fills opened_ and before_; reading moves the handle out
 * and pairs before_ with a version asked after the last byte. A read with no earlier query opens
 * the file itself.
 */
#include "windows_log_file.h"

#include <utility>

#include "windows_file_attributes.h"

namespace kelvra {

namespace {

bool names_a_file(std::wstring_view path) noexcept {
  return path.find(L'\0') == std::wstring_view::npos;
}

}  // namespace

result_code windows_log_file::open(file_attributes& out) {
  opened_ = open_for_reading(path_.c_str());
  if (opened_->handle) {
    const result_code query = query_open_file(opened_->handle.get(), out, before_);
    if (is_failure(query)) {
      // Nothing is read from a file whose version is unknown.
      opened_->handle.reset();
      opened_->failure = query;
    }
    return query;
  }
  return query_file_attributes(path_.c_str(), out);
}

result_code windows_log_file::query_attributes(file_attributes& out) {
  if (!names_a_file(path_)) return HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
  return open(out);
}

file_read windows_log_file::read_bytes(std::size_t at_most, byte_consumer& to) {
  file_read result;
  if (!names_a_file(path_)) {
    result.failure = HRESULT_FROM_WIN32(ERROR_INVALID_NAME);
    return result;
  }
  if (!opened_) {
    // The result can be dropped: open leaves the failure or the not_a_file flag in opened_, copied
    // below.
    file_attributes unused;
    open(unused);
  }
  result.failure = opened_->failure;
  result.not_a_file = opened_->not_a_file;
  if (!opened_->handle) return result;
  // The local owner closes the file on every way out, also when the read throws.
  const unique_file file = std::move(opened_->handle);
  const open_file_read read = read_open_file(file.get(), at_most, to);
  result.failure = read.failure;
  if (is_failure(result.failure)) return result;
  result.before = before_;
  // A read that ended at the file's end found its size then: only its time is asked.
  result.after = read.at_end ? version_of(file.get(), read.bytes) : version_of(file.get());
  return result;
}

}  // namespace kelvra
