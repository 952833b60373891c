#pragma once
// A component class as a standalone object: its own reference count, the module lock held for
// its lifetime, destroyed by the release that brings the count to 0.
#include <unknwn.h>

#include "dll_module.h"

namespace kelvra {

template <class Base>
class CComObject final : public Base {
 public:
  CComObject() noexcept { current_module()->Lock(); }
  virtual ~CComObject() {
    this->mark_destroyed();
    current_module()->Unlock();
  }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override {
    return this->query_interface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() noexcept override { return this->internal_add_ref(); }
  STDMETHODIMP_(ULONG) Release() noexcept override {
    const ULONG count = this->internal_release();
    if (count == 0) delete this;
    return count;
  }
};

}  // namespace kelvra
