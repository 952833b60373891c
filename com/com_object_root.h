#pragma once
// The root of every component object: one word that is the object's reference count or, for
// the inner part of an aggregate, the outer object it forwards its reference traffic to.
#include <unknwn.h>

#include <climits>

namespace kelvra {

class CComObjectRootEx {
 public:
  // The count an object takes when it is being destroyed, so that reference traffic while it
  // is being taken apart cannot bring the count to 0 a second time.
  static constexpr LONG destroyed_count = -(LONG_MAX / 2);

  CComObjectRootEx() noexcept : count_(0) {}
  CComObjectRootEx(const CComObjectRootEx&) = delete;
  CComObjectRootEx& operator=(const CComObjectRootEx&) = delete;

  // Reference counting of a standalone object or of an aggregate; both return the new count.
  ULONG internal_add_ref() noexcept { return InterlockedIncrement(&count_); }
  ULONG internal_release() noexcept { return InterlockedDecrement(&count_); }
  void mark_destroyed() noexcept { count_ = destroyed_count; }

  // The inner part of an aggregate: the outer object is kept without a reference.
  void set_outer(IUnknown* outer) noexcept { outer_ = outer; }
  HRESULT outer_query_interface(REFIID iid, void** out) noexcept {
    return outer_->QueryInterface(iid, out);
  }
  ULONG outer_add_ref() noexcept { return outer_->AddRef(); }
  ULONG outer_release() noexcept { return outer_->Release(); }

 private:
  union {
    LONG count_;
    IUnknown* outer_;
  };
};

}  // namespace kelvra
