// ReportError: a failure's description, as the calling thread's COM error information.
#include <oaidl.h>
#include <objbase.h>
#include <oleauto.h>

#include "bstr.h"
#include "com_ptr.h"
#include "file_handler.h"
#include "sampleLib.h"
#include "unique_handle.h"

namespace kelvra {

HRESULT ReportError(const char16_t* description, REFIID iid, HRESULT code) noexcept {
  // Cleared first: when no error information can be made, the caller finds none rather than
  // the description of an earlier failure.
  SetErrorInfo(0, nullptr);
  com_ptr<ICreateErrorInfo> info;
  if (SUCCEEDED(CreateErrorInfo(info.put())) && info) {
    info->SetGUID(iid);
    // The source is the component's ProgID when the component is registered; none otherwise.
    unique_cotaskmem_string prog_id;
    if (SUCCEEDED(ProgIDFromCLSID(CLSID_IndexKelvra, prog_id.put())) && prog_id) {
      info->SetSource(prog_id.get());
    }
    info->SetDescription(const_cast<LPOLESTR>(as_olestr(description)));
    if (const com_ptr<IErrorInfo> error = info.query<IErrorInfo>()) {
      SetErrorInfo(0, error.get());
    }
  }
  return code == S_OK ? DISP_E_EXCEPTION : code;
}

}  // namespace kelvra
