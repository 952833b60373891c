#pragma once
// The desktop-search host's event interfaces, as this component calls them. The host implements
// them; the substitute host in host/ does too. Both are dual interfaces: their own operations
// follow the seven of IUnknown and IDispatch.
#include <oaidl.h>

namespace kelvra {

// {A79E51C6-DB2D-4A44-848E-A8EBB22E5337}
inline constexpr IID IID_IHostEventFactory = {
    0xA79E51C6, 0xDB2D, 0x4A44, {0x84, 0x8E, 0xA8, 0xEB, 0xB2, 0x2E, 0x53, 0x37}};

// {BDAC0047-4759-43A1-BA04-B148E1679E87}
inline constexpr IID IID_IGoogleDesktopEvent = {
    0xBDAC0047, 0x4759, 0x43A1, {0xBA, 0x04, 0xB1, 0x48, 0xE1, 0x67, 0x9E, 0x87}};

// Makes the events a component sends.
struct IHostEventFactory : IDispatch {
  // Makes an event of schema_name for the component whose CLSID text (38 units, registry
  // form) is component_clsid. Fails when it makes none.
  virtual HRESULT STDMETHODCALLTYPE MakeEvent(BSTR component_clsid, BSTR schema_name,
                                              IDispatch** event) = 0;
};

// One event: properties are added, then it is sent.
struct IGoogleDesktopEvent : IDispatch {
  // The event keeps its own copy of name and value; the caller frees both after the call.
  virtual HRESULT STDMETHODCALLTYPE AddProperty(BSTR name, VARIANT value) = 0;
  // Delivers the event, with its properties, to the host.
  virtual HRESULT STDMETHODCALLTYPE Send(long flags) = 0;
};

}  // namespace kelvra
