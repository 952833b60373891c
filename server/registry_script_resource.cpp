#include "registry_script_resource.h"

#include <string>

#include "apply_registry_script.h"
#include "hresult.h"
#include "module.h"
#include "module_path.h"
#include "win32_registry.h"

namespace kelvra {
namespace {

// The scripts quote their values with single quotes, inside which a doubled quote stands for one.
std::u16string DoubleSingleQuotes(std::wstring_view path) {
  std::u16string quoted;
  quoted.reserve(path.size());
  for (const wchar_t c : path) {
    quoted.push_back(static_cast<char16_t>(c));
    if (c == L'\'') quoted.push_back(u'\'');
  }
  return quoted;
}

// The resource's 8-bit text widened with the calling thread's ANSI code page.
HRESULT ReadScriptResource(int resource_id, std::wstring& text) {
  const HMODULE module = this_module();
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resource_id), L"REGISTRY");
  if (found == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  const HGLOBAL loaded = LoadResource(module, found);
  if (loaded == nullptr) return HRESULT_FROM_WIN32(GetLastError());
  const char* bytes = static_cast<const char*>(LockResource(loaded));
  const int size = static_cast<int>(SizeofResource(module, found));
  text.clear();
  if (bytes == nullptr || size == 0) return S_OK;
  const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, size, nullptr, 0);
  if (length == 0) return HRESULT_FROM_WIN32(GetLastError());
  text.resize(static_cast<size_t>(length));
  if (MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, size, text.data(), length) == 0) {
    return HRESULT_FROM_WIN32(GetLastError());
  }
  return S_OK;
}

}  // namespace

HRESULT ApplyRegistryScript(int resource_id, bool registering,
                            std::span<const script_replacement> extra) noexcept {
  return com_boundary([&]() -> HRESULT {
    registry_replacements replacements;
    for (const auto& [name, value] : extra) {
      RETURN_IF_FAILED(hresult_from_registry_error(replacements.Add(name, value)));
    }
    CGoogleDesktopComponentKelvraModule* module = current_server_module();
    RETURN_HR_IF(E_UNEXPECTED, module == nullptr);
    RETURN_IF_FAILED(module->AddCommonReplacements(replacements));

    std::wstring path;
    RETURN_IF_FAILED(GetModulePath(path));
    RETURN_IF_FAILED(hresult_from_registry_error(replacements.Add(u"Module", DoubleSingleQuotes(path))));

    std::wstring text;
    RETURN_IF_FAILED(ReadScriptResource(resource_id, text));
    win32_registry registry;
    const script_result result =
        apply_registry_script(registry, utf16_view(text), replacements,
                              registering ? script_mode::registration : script_mode::unregistration);
    return result.hresult();
  });
}

}  // namespace kelvra
