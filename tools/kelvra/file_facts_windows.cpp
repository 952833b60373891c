// file_facts on Windows: the component's own attribute query and whole-file read, so that
// kelvra index sees a file exactly as HandleFile does.
#include <windows.h>

#include "file_attributes.h"
#include "file_facts.h"
#include "utf8_encode.h"
#include "whole_file.h"

namespace kelvra::cli {

namespace {

// The program's arguments come in the ANSI code page; the component takes UTF-16 paths.
std::wstring wide_name(const std::string& name) {
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
  return wide;
}

}  // namespace

file_facts query_file_facts(const std::string& name) {
  file_facts facts;
  file_attributes attributes;
  const HRESULT query = query_file_attributes(wide_name(name).c_str(), attributes);
  if (FAILED(query)) {
    facts.failure = static_cast<std::uint32_t>(query);
    return facts;
  }
  facts.size = attributes.size;
  facts.created = attributes.created;
  return facts;
}

byte_text read_file_bytes(const std::string& name) { return read_whole_file(wide_name(name).c_str()); }

std::string display_name(const std::string& name) {
  const std::wstring wide = wide_name(name);
  return to_utf8(utf16_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace kelvra::cli
