#pragma once
// The built DLL (KELVRA_DLL_PATH) loaded by path as COM loads it, with its class entry points
// found by name. Loaded fresh for each test, so its process-wide state starts anew.
#include <windows.h>

#include <gtest/gtest.h>
#include <unknwn.h>

namespace kelvra::testing_support {

class loaded_component_dll {
 public:
  using get_class_object_fn = HRESULT(STDAPICALLTYPE*)(REFCLSID, REFIID, void**);
  using can_unload_now_fn = HRESULT(STDAPICALLTYPE*)();

  loaded_component_dll() = default;
  loaded_component_dll(const loaded_component_dll&) = delete;
  loaded_component_dll& operator=(const loaded_component_dll&) = delete;
  ~loaded_component_dll() {
    if (module_ != nullptr) FreeLibrary(module_);
  }

  // Loads the DLL, which must not be loaded already; false (with the reason reported) when it
  // or an entry point cannot be had.
  bool load() {
    if (GetModuleHandleA(KELVRA_DLL_PATH) != nullptr) {
      ADD_FAILURE() << KELVRA_DLL_PATH << " is still loaded";
      return false;
    }
    module_ = LoadLibraryA(KELVRA_DLL_PATH);
    if (module_ == nullptr) {
      ADD_FAILURE() << "cannot load " << KELVRA_DLL_PATH << ", error " << GetLastError();
      return false;
    }
    get_class_object = export_of<get_class_object_fn>("DllGetClassObject");
    can_unload_now = export_of<can_unload_now_fn>("DllCanUnloadNow");
    EXPECT_NE(get_class_object, nullptr);
    EXPECT_NE(can_unload_now, nullptr);
    return get_class_object != nullptr && can_unload_now != nullptr;
  }

  // Frees the DLL, which must be unloadable by then (every object and lock given back), and
  // checks that it is gone, its termination run.
  void unload() {
    if (module_ == nullptr) return;
    if (can_unload_now != nullptr) {
      EXPECT_EQ(can_unload_now(), S_OK);
    }
    EXPECT_TRUE(FreeLibrary(module_));
    module_ = nullptr;
    EXPECT_EQ(GetModuleHandleA(KELVRA_DLL_PATH), nullptr);
  }

  // An export found by name; the cast through void (*)() says the type is known to match.
  template <class Function>
  Function export_of(const char* name) const {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module_, name)));
  }

  get_class_object_fn get_class_object = nullptr;
  can_unload_now_fn can_unload_now = nullptr;

 private:
  HMODULE module_ = nullptr;
};

}  // namespace kelvra::testing_support
