#pragma once
// Ties a component class to its CLSID.
#include <guiddef.h>

namespace kelvra {

template <const CLSID* Clsid>
class CComCoClass {
 public:
  static const CLSID& GetObjectCLSID() noexcept { return *Clsid; }
};

}  // namespace kelvra
