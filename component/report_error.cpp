// ReportError: a failure's description, as the calling thread's COM error information.
#include <oaidl.h>
#include <objbase.h>
#include <oleauto.h>

#include "com_ptr.h"
#include "file_handler.h"
#include "sampleLib.h"

namespace kelvra {

HRESULT ReportError(const wchar_t* description, REFIID iid, HRESULT code) noexcept {
  com_ptr<ICreateErrorInfo> info;
  if (SUCCEEDED(CreateErrorInfo(info.put())) && info) {
    info->SetGUID(iid);
    // The source is the component's ProgID when the component is registered; none otherwise.
    LPOLESTR prog_id = nullptr;
    if (SUCCEEDED(ProgIDFromCLSID(CLSID_IndexKelvra, &prog_id)) && prog_id != nullptr) {
      info->SetSource(prog_id);
      CoTaskMemFree(prog_id);
    }
    info->SetDescription(const_cast<LPOLESTR>(description));
    if (const com_ptr<IErrorInfo> error = info.query<IErrorInfo>(IID_IErrorInfo)) {
      SetErrorInfo(0, error.get());
    }
  }
  return code == S_OK ? DISP_E_EXCEPTION : code;
}

}  // namespace kelvra
