// file_facts on Windows: the component's own attribute query, so that kelvra index sees a
// file's attributes exactly as HandleFile does.
#include <windows.h>

#include <cstdio>
#include <string>

#include "file_attributes.h"
#include "file_facts.h"
#include "utf8_encode.h"

namespace kelvra::cli {

namespace {

// The program's arguments come in the ANSI code page; the component takes UTF-16 paths.
std::wstring wide_name(const std::string& name) {
  const int length = MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, name.data(), static_cast<int>(name.size()), wide.data(), length);
  return wide;
}

// The system's message for a failed query, without its line end; the HRESULT in hexadecimal
// when the system has none.
std::string message_of(HRESULT failure) {
  char text[512];
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(failure), 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == '.')) --length;
  if (length == 0) length = static_cast<DWORD>(std::snprintf(text, sizeof text, "error 0x%08lX", failure));
  return std::string(text, length);
}

}  // namespace

file_facts query_file_facts(const std::string& name) {
  file_facts facts;
  file_attributes attributes;
  const HRESULT query = query_file_attributes(wide_name(name).c_str(), attributes);
  if (FAILED(query)) {
    facts.failure = static_cast<std::uint32_t>(query);
    facts.failure_reason = message_of(query);
    return facts;
  }
  facts.size = attributes.size;
  facts.created = attributes.created;
  return facts;
}

std::string display_name(const std::string& name) {
  const std::wstring wide = wide_name(name);
  return to_utf8(utf16_view(reinterpret_cast<const char16_t*>(wide.data()), wide.size()));
}

}  // namespace kelvra::cli
