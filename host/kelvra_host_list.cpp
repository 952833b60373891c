// kelvra-host-list: prints the substitute host's list of components, one per line as UTF-8:
// CLSID, title, description, icon text and the extensions joined by commas, separated by tabs.
// Exit status 0, or 1 with a message when the list cannot be read.
#include <windows.h>

#include <cstdio>
#include <string>

#include "component_list.h"

namespace {

std::string utf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  return bytes;
}

}  // namespace

int main() {
  std::vector<kelvra::host_component> list;
  const HRESULT read = kelvra::read_component_list(list);
  if (FAILED(read)) {
    std::fprintf(stderr, "kelvra-host-list: cannot read the component list: 0x%08lX\n",
                 static_cast<unsigned long>(read));
    return 1;
  }
  for (const kelvra::host_component& component : list) {
    std::wstring extensions;
    for (const std::wstring& extension : component.extensions) {
      if (!extensions.empty()) extensions += L',';
      extensions += extension;
    }
    const std::wstring line = component.clsid + L'\t' + component.title + L'\t' +
                              component.description + L'\t' + component.icon + L'\t' + extensions;
    std::fputs(utf8(line).c_str(), stdout);
    std::fputc('\n', stdout);
  }
  if (std::fflush(stdout) != 0) {
    std::fputs("kelvra-host-list: cannot write the list\n", stderr);
    return 1;
  }
  return 0;
}
