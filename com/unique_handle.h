#pragma once
// One template for every platform value that is freed by a function: BSTR, VARIANT, SAFEARRAY,
// registry keys, CoTaskMem strings. Release on every path comes from scope.
#include <objbase.h>
#include <oleauto.h>
#include <windows.h>

#include <utility>

namespace kelvra {

// Handle is the stored type; Close frees a non-empty one.
template <class Handle, auto Close, Handle Empty = Handle{}>
class unique_handle {
 public:
  unique_handle() noexcept = default;
  explicit unique_handle(Handle h) noexcept : h_(h) {}
  unique_handle(unique_handle&& other) noexcept : h_(std::exchange(other.h_, Empty)) {}
  unique_handle& operator=(unique_handle&& other) noexcept {
    if (this != &other) reset(std::exchange(other.h_, Empty));
    return *this;
  }
  unique_handle(const unique_handle&) = delete;
  unique_handle& operator=(const unique_handle&) = delete;
  ~unique_handle() { reset(); }

  void reset(Handle h = Empty) noexcept {
    if (h_ != Empty) Close(h_);
    h_ = h;
  }
  [[nodiscard]] Handle release() noexcept { return std::exchange(h_, Empty); }
  [[nodiscard]] Handle* put() noexcept {
    reset();
    return &h_;
  }
  Handle get() const noexcept { return h_; }
  explicit operator bool() const noexcept { return h_ != Empty; }

 private:
  Handle h_ = Empty;
};

namespace detail {
inline void close_safearray(SAFEARRAY* a) noexcept { SafeArrayDestroy(a); }
inline void close_hkey(HKEY k) noexcept { RegCloseKey(k); }
inline void free_cotaskmem_string(LPOLESTR s) noexcept { CoTaskMemFree(s); }
inline void close_file(HANDLE file) noexcept { CloseHandle(file); }
}  // namespace detail

using unique_bstr = unique_handle<BSTR, &SysFreeString>;
using unique_safearray = unique_handle<SAFEARRAY*, &detail::close_safearray>;
using unique_hkey = unique_handle<HKEY, &detail::close_hkey>;
// A string the platform allocated with CoTaskMemAlloc (ProgIDFromCLSID, StringFromCLSID, ...).
using unique_cotaskmem_string = unique_handle<LPOLESTR, &detail::free_cotaskmem_string>;
// An open file; CreateFileW's INVALID_HANDLE_VALUE is to be checked before it is stored.
using unique_file = unique_handle<HANDLE, &detail::close_file>;

// A VARIANT that starts empty (VariantInit) and is cleared when it goes (VariantClear).
class unique_variant {
 public:
  unique_variant() noexcept { VariantInit(&v_); }
  unique_variant(const unique_variant&) = delete;
  unique_variant& operator=(const unique_variant&) = delete;
  ~unique_variant() { VariantClear(&v_); }

  void reset() noexcept { VariantClear(&v_); }
  VARIANT* get() noexcept { return &v_; }
  const VARIANT* get() const noexcept { return &v_; }
  VARIANT* operator->() noexcept { return &v_; }
  const VARIANT* operator->() const noexcept { return &v_; }

 private:
  VARIANT v_;
};

}  // namespace kelvra
