#include "type_library_registration.h"

#include <oleauto.h>

#include <string>

#include "com_ptr.h"
#include "hresult.h"
#include "module_path.h"
#include "unique_handle.h"

namespace kelvra {
namespace {

// The same path with its file name's extension replaced by ".tlb" (appended when it has none).
std::wstring tlb_path_beside(const std::wstring& path) {
  const size_t name_start = path.find_last_of(L"\\/:") + 1;  // npos + 1 == 0
  const size_t dot = path.find_last_of(L'.');
  const bool has_extension = dot != std::wstring::npos && dot >= name_start;
  return (has_extension ? path.substr(0, dot) : path) + L".tlb";
}

HRESULT load_own_type_library(com_ptr<ITypeLib>& library, std::wstring& loaded_from) {
  RETURN_IF_FAILED(this_module_path(registration_path_buffer, loaded_from));
  if (SUCCEEDED(LoadTypeLib(loaded_from.c_str(), library.put()))) return S_OK;
  loaded_from = tlb_path_beside(loaded_from);
  return LoadTypeLib(loaded_from.c_str(), library.put());
}

}  // namespace

HRESULT register_type_library() noexcept {
  return com_boundary([&]() -> HRESULT {
    com_ptr<ITypeLib> library;
    std::wstring path;
    RETURN_IF_FAILED(load_own_type_library(library, path));
    // The help directory is the help file's path cut after its last separator: empty for a
    // library that names no help file, and none at all when the library cannot say.
    unique_bstr help_file;
    std::wstring help_directory;
    const bool has_help =
        SUCCEEDED(library->GetDocumentation(-1, nullptr, nullptr, nullptr, help_file.put()));
    if (has_help && help_file) {
      const std::wstring_view file(help_file.get(), SysStringLen(help_file.get()));
      const size_t cut = file.find_last_of(L"\\/:");
      if (cut != std::wstring_view::npos) help_directory.assign(file.substr(0, cut + 1));
    }
    return RegisterTypeLib(library.get(), path.data(), has_help ? help_directory.data() : nullptr);
  });
}

HRESULT unregister_type_library() noexcept {
  return com_boundary([&]() -> HRESULT {
    com_ptr<ITypeLib> library;
    std::wstring path;
    RETURN_IF_FAILED(load_own_type_library(library, path));
    TLIBATTR* attributes = nullptr;
    RETURN_IF_FAILED(library->GetLibAttr(&attributes));
    const TLIBATTR copy = *attributes;
    library->ReleaseTLibAttr(attributes);
    const HRESULT removed =
        UnRegisterTypeLib(copy.guid, copy.wMajorVerNum, copy.wMinorVerNum, copy.lcid, copy.syskind);
    // A library that is not registered is nothing to remove. The platform says so in several
    // ways: Windows with a registry or loading error, Wine with E_INVALIDARG.
    const bool not_registered = removed == TYPE_E_REGISTRYACCESS ||
                                removed == TYPE_E_CANTLOADLIBRARY ||
                                removed == TYPE_E_LIBNOTREGISTERED || removed == E_INVALIDARG;
    return not_registered ? S_OK : removed;
  });
}

}  // namespace kelvra
