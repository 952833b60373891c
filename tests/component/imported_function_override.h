#pragma once
// A platform function replaced for the code linked into the test program, for the lifetime of the
// override: every slot of the program's import address table that was bound to the named
// function holds the replacement instead. For failures the platform cannot be made to give on
// demand, such as CreateErrorInfo running out of memory. DLLs the program loads keep their own.
#include <windows.h>

#include <cstring>
#include <utility>
#include <vector>

namespace kelvra::testing_support {

class imported_function_override {
 public:
  imported_function_override(const char* name, void* replacement) {
    auto* image = reinterpret_cast<BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(image);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(image + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return;
    for (const auto* dll =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(image + imports.VirtualAddress);
         dll->Name != 0; ++dll) {
      // The names stay in the lookup table; the address table beside it holds what was bound.
      const auto* names =
          reinterpret_cast<const IMAGE_THUNK_DATA*>(image + dll->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(image + dll->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* by_name =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(image + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(by_name->Name), name) != 0) continue;
        auto* slot = reinterpret_cast<void**>(&slots->u1.Function);
        replaced_.emplace_back(slot, *slot);
        write(slot, replacement);
      }
    }
  }
  ~imported_function_override() {
    for (const auto& [slot, original] : replaced_) write(slot, original);
  }
  imported_function_override(const imported_function_override&) = delete;
  imported_function_override& operator=(const imported_function_override&) = delete;

  // Whether the program imports the function at all (and so now calls the replacement).
  bool active() const noexcept { return !replaced_.empty(); }

 private:
  static void write(void** slot, void* value) {
    DWORD protection = 0;
    VirtualProtect(slot, sizeof *slot, PAGE_READWRITE, &protection);
    *slot = value;
    VirtualProtect(slot, sizeof *slot, protection, &protection);
  }

  std::vector<std::pair<void**, void*>> replaced_;
};

}  // namespace kelvra::testing_support
