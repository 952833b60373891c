#pragma once
// The root of the decoding engines: an object destroyed through a pointer to its base.

namespace kelvra {

class bbl_smart_base {
 public:
  bbl_smart_base() = default;
  bbl_smart_base(const bbl_smart_base&) = default;
  bbl_smart_base& operator=(const bbl_smart_base&) = default;
  virtual ~bbl_smart_base() = default;
};

}  // namespace kelvra
