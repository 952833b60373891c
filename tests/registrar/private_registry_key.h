#pragma once
// A key of the test's own below HKEY_CLASSES_ROOT, removed with everything beneath it when the
// test ends, so the shared Wine prefix is left as it was found.
#include <windows.h>

#include <string>

namespace kelvra::testing_support {

class private_registry_key {
 public:
  explicit private_registry_key(const wchar_t* purpose)
      : name_(std::wstring(L"Kelvra.RegistrarTest.") + purpose + L"." +
              std::to_wstring(GetCurrentProcessId())) {
    RegDeleteTreeW(HKEY_CLASSES_ROOT, name_.c_str());
    RegCreateKeyExW(HKEY_CLASSES_ROOT, name_.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                    KEY_ALL_ACCESS, nullptr, &key_, nullptr);
  }
  private_registry_key(const private_registry_key&) = delete;
  private_registry_key& operator=(const private_registry_key&) = delete;
  ~private_registry_key() {
    if (key_ != nullptr) RegCloseKey(key_);
    RegDeleteTreeW(HKEY_CLASSES_ROOT, name_.c_str());
  }

  HKEY get() const noexcept { return key_; }
  const std::wstring& name() const noexcept { return name_; }

 private:
  std::wstring name_;
  HKEY key_ = nullptr;
};

}  // namespace kelvra::testing_support
