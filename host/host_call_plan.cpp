#include "host_call_plan.h"

#include <cwchar>

#include "unique_handle.h"

namespace kelvra::host {
namespace {

std::wstring environment_value(const wchar_t* name) {
  const DWORD size = GetEnvironmentVariableW(name, nullptr, 0);
  // This size includes the terminating null, the later length does not: "abc" gives 4, then 3. If
  // the value grew in between, length is at least size and the result is empty.
  if (size == 0) return {};
  std::wstring value(size, L'\0');
  const DWORD length = GetEnvironmentVariableW(name, value.data(), size);
  value.resize(length < size ? length : 0);
  return value;
}

void append_line(const std::wstring& path, std::wstring_view line) {
  const HANDLE opened =
      CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                  OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (opened == INVALID_HANDLE_VALUE) return;
  const unique_file file(opened);
  const int size = WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, line.data(), static_cast<int>(line.size()), bytes.data(), size,
                      nullptr, nullptr);
  bytes.push_back('\n');
  DWORD written = 0;
  WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

}  // namespace

host_call_plan host_call_plan::from_environment() {
  host_call_plan plan = parse(environment_value(L"KELVRA_HOST_FAIL"));
  plan.log_path_ = environment_value(L"KELVRA_HOST_LOG");
  return plan;
}

host_call_plan host_call_plan::parse(std::wstring_view text) {
  host_call_plan plan;
  while (!text.empty()) {
    const size_t comma = text.find(L',');
    const std::wstring entry(text.substr(0, comma));
    text = comma == std::wstring_view::npos ? std::wstring_view{} : text.substr(comma + 1);
    const size_t colon = entry.find(L':');
    if (colon == std::wstring::npos) continue;
    std::wstring operation = entry.substr(0, colon);
    int call_number = 0;
    if (const size_t hash = operation.find(L'#'); hash != std::wstring::npos) {
      call_number = static_cast<int>(std::wcstol(operation.c_str() + hash + 1, nullptr, 10));
      operation.resize(hash);
      // Zero means every call inside the plan, so "#0" or "#x", which both read as 0, must drop
      // the entry rather than widen it.
      if (call_number <= 0) continue;
    }
    wchar_t* end = nullptr;
    const std::wstring code_text = entry.substr(colon + 1);
    // Base 0 accepts hexadecimal with 0x as well as decimal; trailing characters, even a space,
    // drop the entry.
    const unsigned long code = std::wcstoul(code_text.c_str(), &end, 0);
    if (end == code_text.c_str() || *end != L'\0') continue;
    plan.planned_.push_back({std::move(operation), call_number, static_cast<HRESULT>(code)});
  }
  return plan;
}

HRESULT host_call_plan::call(std::wstring_view operation, const wchar_t* argument) {
  auto counted = calls_.find(operation);
  if (counted == calls_.end()) counted = calls_.emplace(std::wstring(operation), 0).first;
  const int number = ++counted->second;
  if (!log_path_.empty()) {
    std::wstring line(operation);
    if (argument != nullptr || operation == L"RegisterForExtension") {
      line += L' ';
      line += argument != nullptr ? argument : L"(null)";
    }
    append_line(log_path_, line);
  }
  for (const planned_code& planned : planned_) {
    if (planned.operation == operation &&
        (planned.call_number == 0 || planned.call_number == number)) {
      return planned.code;
    }
  }
  return S_OK;
}

}  // namespace kelvra::host
