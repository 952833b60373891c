#pragma once
// An owning reference to a COM interface. Never throws; ownership moves only through the
// explicit verbs: attach() takes a reference without AddRef, detach() hands it out, put()
// releases what is held and returns the slot for an out-parameter, reset() releases.
#include <unknwn.h>

#include <utility>

namespace kelvra {

template <class T>
class com_ptr {
 public:
  com_ptr() noexcept = default;
  com_ptr(std::nullptr_t) noexcept {}
  // Copies add a reference; the raw-pointer constructor does too (use attach() to adopt).
  explicit com_ptr(T* p) noexcept : p_(p) {
    if (p_) p_->AddRef();
  }
  com_ptr(const com_ptr& other) noexcept : com_ptr(other.p_) {}
  com_ptr(com_ptr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
  ~com_ptr() { reset(); }

  com_ptr& operator=(com_ptr other) noexcept {
    std::swap(p_, other.p_);
    return *this;
  }

  void reset() noexcept {
    if (T* old = std::exchange(p_, nullptr)) old->Release();
  }
  void attach(T* p) noexcept {
    reset();
    p_ = p;
  }
  [[nodiscard]] T* detach() noexcept { return std::exchange(p_, nullptr); }
  [[nodiscard]] T** put() noexcept {
    reset();
    return &p_;
  }
  // For out-parameters typed void** (QueryInterface and friends).
  [[nodiscard]] void** put_void() noexcept { return reinterpret_cast<void**>(put()); }

  T* get() const noexcept { return p_; }
  T* operator->() const noexcept { return p_; }
  explicit operator bool() const noexcept { return p_ != nullptr; }

  // Asks the held object for interface Q, whose identity comes from its declaration (the
  // __CRT_UUID_DECL that widl and the platform headers give each interface), so the type and
  // the identity asked for cannot differ. An empty result when the object has no such interface.
  template <class Q>
  com_ptr<Q> query() const noexcept {
    com_ptr<Q> result;
    if (p_) p_->QueryInterface(__uuidof(Q), result.put_void());
    return result;
  }

 private:
  T* p_ = nullptr;
};

}  // namespace kelvra
