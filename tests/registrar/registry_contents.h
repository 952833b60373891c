#pragma once
// Registry contents as sorted lines, in memory_registry's format ("A\B", "A\B : name = text"),
// with <CLSID>, <APPID> and <LIBID> standing for the component's GUID texts in expected lines.
#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace kelvra::testing_support {

// Takes its argument by value, so the caller's vector keeps its order. Duplicates stay, which lets
// a comparison notice an entry listed twice.
inline std::vector<std::string> sorted(std::vector<std::string> lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

inline std::string with_ids(std::string_view line) {
  static constexpr std::pair<std::string_view, std::string_view> ids[] = {
      {"<CLSID>", KELVRA_TEST_CLSID_TEXT},
      {"<APPID>", KELVRA_TEST_APPID_TEXT},
      {"<LIBID>", KELVRA_TEST_LIBID_TEXT}};
  std::string text(line);
  for (const auto& [name, value] : ids) {
    for (std::size_t at = text.find(name); at != std::string::npos;
         at = text.find(name, at + value.size())) {
      text.replace(at, name.size(), value);
    }
  }
  return text;
}

inline std::vector<std::string> expected_contents(std::initializer_list<std::string_view> lines) {
  std::vector<std::string> expanded;
  for (std::string_view line : lines) expanded.push_back(with_ids(line));
  return sorted(std::move(expanded));
}

// The lines of both, each once.
inline std::vector<std::string> joined(std::vector<std::string> a,
                                       const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  a = sorted(std::move(a));
  a.erase(std::unique(a.begin(), a.end()), a.end());
  return a;
}

// Everything both scripts write, with the path of component_registry_scripts.h.
inline std::vector<std::string> component_entries() {
  // Parent keys such as "CLSID" and keys without values such as Programmable need lines of their
  // own, since a key is listed apart from its values.
  return expected_contents({
      "AppID",
      "AppID\\<APPID>",
      "AppID\\<APPID> : @ = GoogleDesktopComponentKelvra",
      "AppID\\GoogleDesktopComponentKelvra.DLL",
      "AppID\\GoogleDesktopComponentKelvra.DLL : AppID = <APPID>",
      "CLSID",
      "CLSID\\<CLSID>",
      "CLSID\\<CLSID> : @ = IndexKelvra Class",
      "CLSID\\<CLSID> : AppID = <APPID>",
      "CLSID\\<CLSID>\\InprocServer32",
      "CLSID\\<CLSID>\\InprocServer32 : @ = C:\\Program Files\\O'Neil\\GoogleDesktopComponentKelvra.dll",
      "CLSID\\<CLSID>\\InprocServer32 : ThreadingModel = Both",
      "CLSID\\<CLSID>\\ProgID",
      "CLSID\\<CLSID>\\ProgID : @ = GoogleDesktopComponentKelvra.IndexKelvra.1",
      "CLSID\\<CLSID>\\Programmable",
      "CLSID\\<CLSID>\\TypeLib",
      "CLSID\\<CLSID>\\TypeLib : @ = <LIBID>",
      "CLSID\\<CLSID>\\VersionIndependentProgID",
      "CLSID\\<CLSID>\\VersionIndependentProgID : @ = GoogleDesktopComponentKelvra.IndexKelvra",
      "GoogleDesktopComponentKelvra.IndexKelvra",
      "GoogleDesktopComponentKelvra.IndexKelvra : @ = IndexKelvra Class",
      "GoogleDesktopComponentKelvra.IndexKelvra\\CLSID",
      "GoogleDesktopComponentKelvra.IndexKelvra\\CLSID : @ = <CLSID>",
      "GoogleDesktopComponentKelvra.IndexKelvra\\CurVer",
      "GoogleDesktopComponentKelvra.IndexKelvra\\CurVer : @ = GoogleDesktopComponentKelvra.IndexKelvra.1",
      "GoogleDesktopComponentKelvra.IndexKelvra.1",
      "GoogleDesktopComponentKelvra.IndexKelvra.1 : @ = IndexKelvra Class",
      "GoogleDesktopComponentKelvra.IndexKelvra.1\\CLSID",
      "GoogleDesktopComponentKelvra.IndexKelvra.1\\CLSID : @ = <CLSID>",
  });
}

}  // namespace kelvra::testing_support
