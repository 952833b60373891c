#include "deliver_record.h"

#include <string_view>

namespace kelvra {

namespace {

constexpr char16_t add_property_failed[] = u"AddProperty failed";
constexpr char16_t send_failed[] = u"Send failed";
constexpr std::u16string_view text_plain = u"text/plain";

constexpr index_outcome refused{e_fail, invalid_dat_file_description};

property_value path_value() {
  property_value value;
  value.type = property_value::kind::path_as_given;
  return value;
}

property_value text_value(utf16_view text) {
  property_value value;
  value.type = property_value::kind::text;
  value.text = text;
  return value;
}

property_value date_value(double date) {
  property_value value;
  value.type = property_value::kind::date;
  value.date = date;
  return value;
}

property_value size_value(std::uint32_t size) {
  property_value value;
  value.type = property_value::kind::size;
  value.size = size;
  return value;
}

// "uri", "last_modified_time", "format" and "native_size", stopping at the first refusal.
result_code add_metadata(const file_attributes& attributes, property_sink& sink) {
  const struct {
    std::u16string_view name;
    property_value value;
  } metadata[] = {
      {u"uri", path_value()},
      {u"last_modified_time", date_value(attributes.created)},
      {u"format", text_value(text_plain)},
      // Within the limit, so the size fits in 32 bits.
      {u"native_size", size_value(static_cast<std::uint32_t>(attributes.size))},
  };
  for (const auto& property : metadata) {
    const result_code added = sink.add_property(property.name, property.value);
    if (is_failure(added)) return added;
  }
  return s_ok;
}

}  // namespace

index_outcome deliver_record(const index_record& record, property_sink& sink) {
  // A failed attribute query is passed on as it is, with no description.
  if (is_failure(record.attribute_failure)) return {record.attribute_failure, nullptr};
  if (record.too_large) return refused;

  // A refused property does not end the call: the file is still examined, and a file that is
  // no thread log is refused as such rather than for the property.
  const log_layout& log = record.log;
  result_code pending = add_metadata(record.attributes, sink);
  // A file that could not be read now may be read later: its reason is passed on without a
  // description, as for a failed attribute query, rather than calling the file no log.
  if (is_failure(record.read_failure)) return {record.read_failure, nullptr};
  if (record.grew_too_large) return refused;
  if (log.refusal == thread_log_refusal::not_japanese) return refused;

  if (!is_failure(pending)) pending = sink.add_content(u"content", record.content);
  if (log.refusal != thread_log_refusal::none) return refused;
  if (is_failure(pending)) return {pending, add_property_failed};

  const result_code title = sink.add_property(u"title", text_value(record.title));
  if (is_failure(title)) return {title, add_property_failed};

  const result_code sent = sink.send();
  if (is_failure(sent)) return {sent, send_failed};
  return {sent, nullptr};
}

index_outcome deliver_log_file(log_file& file, property_sink& sink) {
  // A sink that keeps no memory of its own gets a copy of the text from here.
  utf16_text_memory decoded_here;
  text_memory* const memory = sink.content_memory();
  return deliver_record(make_index_record(file, memory != nullptr ? *memory : decoded_here), sink);
}

}  // namespace kelvra
