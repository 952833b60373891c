#pragma once
// What the calling thread's COM error information says after a call; taking it clears it.
#include <oaidl.h>
#include <oleauto.h>

#include <string>

#include "com_ptr.h"
#include "unique_handle.h"

namespace kelvra::testing_support {

struct error_info {
  bool present = false;
  std::wstring description;
  GUID guid = GUID_NULL;
};

inline error_info take_error_info() {
  error_info result;
  com_ptr<IErrorInfo> info;
  if (GetErrorInfo(0, info.put()) != S_OK || !info) return result;
  result.present = true;
  unique_bstr description;
  if (SUCCEEDED(info->GetDescription(description.put())) && description) {
    result.description = description.get();
  }
  info->GetGUID(&result.guid);
  return result;
}

}  // namespace kelvra::testing_support
