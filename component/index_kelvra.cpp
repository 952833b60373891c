#include "index_kelvra.h"

#include "file_handler.h"
#include "interface_map.h"

namespace kelvra {
namespace {

// IUnknown and IDispatch are both answered with the IIndexKelvra table.
const interface_entry interface_map[] = {
    {&IID_IIndexKelvra, interface_offset<CIndexKelvra, IIndexKelvra>()},
    {&IID_IDispatch, interface_offset<CIndexKelvra, IIndexKelvra>()},
    {&IID_ISupportErrorInfo, interface_offset<CIndexKelvra, ISupportErrorInfo>()},
    {nullptr, 0},
};

}  // namespace

HRESULT CIndexKelvra::query_interface(REFIID iid, void** out) noexcept {
  return query_interface_map(this, interface_map, iid, out);
}

// Only IIndexKelvra sets error information (HandleFile's refusals); IDispatch does not.
STDMETHODIMP CIndexKelvra::InterfaceSupportsErrorInfo(REFIID iid) noexcept {
  return InlineIsEqualGUID(iid, IID_IIndexKelvra) ? S_OK : S_FALSE;
}

STDMETHODIMP CIndexKelvra::HandleFile(BSTR full_path_to_file, IDispatch* event_factory) noexcept {
  return kelvra::HandleFile(full_path_to_file, event_factory);
}

}  // namespace kelvra
