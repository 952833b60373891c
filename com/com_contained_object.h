#pragma once
// A component class as the inner part of an aggregate: every interface table it hands out
// sends QueryInterface, AddRef and Release to the outer object, unchanged.
#include <unknwn.h>

namespace kelvra {

template <class Base>
class CComContainedObject final : public Base {
 public:
  explicit CComContainedObject(IUnknown* outer) noexcept { this->set_outer(outer); }

  STDMETHODIMP QueryInterface(REFIID iid, void** out) noexcept override {
    return this->outer_query_interface(iid, out);
  }
  STDMETHODIMP_(ULONG) AddRef() noexcept override { return this->outer_add_ref(); }
  STDMETHODIMP_(ULONG) Release() noexcept override { return this->outer_release(); }
};

}  // namespace kelvra
