#pragma once
// The last step of an instance creator: a newly made object asked for the interface its creator
// wants.
#include <unknwn.h>

namespace kelvra {

// Asks a new object (count 0, module lock taken) for iid; anything but S_OK destroys it again,
// which gives the module lock back. E_OUTOFMEMORY for a null object (an allocation that failed).
template <class Object>
HRESULT hand_out_new_object(Object* object, REFIID iid, void** out) noexcept {
  if (object == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = object->QueryInterface(iid, out);
  if (hr != S_OK) delete object;
  return hr;
}

}  // namespace kelvra
