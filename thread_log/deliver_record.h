#pragma once
// Turning an index record into the event of a thread log, or into its refusal: the properties
// in their order, the order of the checks and which failure takes precedence, and the texts
// that describe each refusal. HandleFile and kelvra index both go through deliver_log_file.
#include "index_record.h"
#include "property_sink.h"
#include "result_code.h"

namespace kelvra {

// The description of every refused thread log.
inline constexpr char16_t invalid_dat_file_description[] = u"Invalid dat file of 2ch";

struct index_outcome {
  result_code result = s_ok;
  // The text that describes a failure; null when the outcome has none (a success, or a failed
  // attribute query, open or read).
  const char16_t* description = nullptr;
};

// Adds "uri", "last_modified_time", "format" and "native_size" to sink (stopping at the first
// refusal, which stays pending while the file is still examined), then "content" if nothing is
// pending, then "title", and sends. A file that is no thread log, or larger than the limit, is
// refused with "Invalid dat file of 2ch" and E_FAIL; a file that could not be read ends with
// the HRESULT of the reason and no description; both take precedence over a pending refusal.
// A refused property ends in "AddProperty failed", a failed send in "Send failed", each with
// its HRESULT. The content goes through add_content, so the record must have been made with
// the sink's content memory when the sink keeps one. Throws std::bad_alloc only (from the sink).
index_outcome deliver_record(const index_record& record, property_sink& sink);

// The index record of file, its text decoded into the sink's content memory or, for a sink that
// keeps none, into memory of the call's own, delivered to sink. Throws std::bad_alloc only.
index_outcome deliver_log_file(log_file& file, property_sink& sink);

}  // namespace kelvra
