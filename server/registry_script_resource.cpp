/*
 * Turns a script resource of the DLL into registry changes. ApplyRegistryScript gathers the
 * replacements, has read_script_resource load and widen the text, then hands both to
 * apply_registry_script. The first step that fails ends the run, so the registry is untouched
 * until the replacements, the path and the text are all ready.
 */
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
std::u16string double_single_quotes(std::wstring_view path) {
  std::u16string quoted;
  quoted.reserve(path.size());
  for (const wchar_t c : path) {
    quoted.push_back(static_cast<char16_t>(c));
    // C:\it's becomes C:\it''s, so an apostrophe in the path does not end the quoted value early.
    if (c == L'\'') quoted.push_back(u'\'');
  }
  return quoted;
}

// The resource's 8-bit text widened with the calling thread's ANSI code page.
HRESULT read_script_resource(int resource_id, std::wstring& text) {
  const HMODULE module = this_module();
  // The DLL's own handle matters here: a null one would search the executable that loaded it.
  const HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(resource_id), L"REGISTRY");
  RETURN_LAST_ERROR_IF(found == nullptr);
  const HGLOBAL loaded = LoadResource(module, found);
  RETURN_LAST_ERROR_IF(loaded == nullptr);
  const char* bytes = static_cast<const char*>(LockResource(loaded));
  const int size = static_cast<int>(SizeofResource(module, found));
  text.clear();
  // An empty resource counts as an empty script; MultiByteToWideChar would fail on a size of 0.
  if (bytes == nullptr || size == 0) return S_OK;
  // This call only measures; the explicit size means the bytes need no terminating null.
  const int length = MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, size, nullptr, 0);
  RETURN_LAST_ERROR_IF(length == 0);
  text.resize(static_cast<size_t>(length));
  RETURN_LAST_ERROR_IF(MultiByteToWideChar(CP_THREAD_ACP, 0, bytes, size, text.data(), length) ==
                       0);
  return S_OK;
}

}  // namespace

HRESULT ApplyRegistryScript(int resource_id, bool registering,
                            std::span<const script_replacement> extra) noexcept {
  return com_boundary([&]() -> HRESULT {
    registry_replacements replacements;
    for (const auto& [name, value] : extra) {
      RETURN_IF_FAILED(hresult_from_registry_error(replacements.add(name, value)));
    }
    CGoogleDesktopComponentKelvraModule* module = current_server_module();
    // Without the module object there is no APPID replacement, so the run stops here.
    RETURN_HR_IF(E_UNEXPECTED, module == nullptr);
    RETURN_IF_FAILED(module->AddCommonReplacements(replacements));

    std::wstring path;
    RETURN_IF_FAILED(this_module_path(registration_path_buffer, path));
    RETURN_IF_FAILED(
        hresult_from_registry_error(replacements.add(u"Module", double_single_quotes(path))));

    std::wstring text;
    RETURN_IF_FAILED(read_script_resource(resource_id, text));
    win32_registry registry;
    const script_result result = apply_registry_script(
        registry, utf16_view(text), replacements,
        registering ? script_mode::registration : script_mode::unregistration);
    return result.hresult();
  });
}

}  // namespace kelvra
