// event_sink: the log's text, decoded into the memory the sink keeps, reaches the host as that
// memory's BSTR, not a copy, and the memory holds it no longer.
#include "event_sink.h"

#include <gtest/gtest.h>
#include <oleauto.h>

#include <string>
#include <vector>

#include "com_ptr.h"
#include "dispatch_object.h"

namespace kelvra {
namespace {

// An event that keeps, for each property, the BSTR it was given, to tell whether a text was
// handed on as it was.
class bstr_keeping_event final
    : public host::dispatch_object<IGoogleDesktopEvent, IID_IGoogleDesktopEvent> {
 public:
  struct given_text {
    std::wstring name;
    const OLECHAR* bstr;
    std::wstring text;
  };

  HRESULT STDMETHODCALLTYPE AddProperty(BSTR name, VARIANT value) noexcept override {
    if (value.vt != VT_BSTR) return E_INVALIDARG;
    given.push_back({std::wstring(name, SysStringLen(name)), value.bstrVal,
                     std::wstring(value.bstrVal, SysStringLen(value.bstrVal))});
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Send(long) noexcept override { return S_OK; }

  std::vector<given_text> given;
};

TEST(event_sink, hands_the_content_memory_over_without_a_copy) {
  com_ptr<bstr_keeping_event> event;
  event.attach(new bstr_keeping_event);
  unique_bstr path(SysAllocString(L"C:\\logs\\1.dat"));
  event_sink sink(*event.get(), path.get());

  text_memory* const memory = sink.content_memory();
  ASSERT_NE(memory, nullptr);
  const std::u16string decoded = u"@<>#<>title\nbody\n";
  decoded.copy(memory->make_room(0, 100), decoded.size());
  const char16_t* const content = memory->set_length(decoded.size());

  ASSERT_EQ(sink.add_content(u"content", utf16_view(content, decoded.size())), S_OK);
  ASSERT_EQ(event->given.size(), 1u);
  EXPECT_EQ(event->given[0].name, L"content");
  EXPECT_EQ(event->given[0].text, std::wstring(decoded.begin(), decoded.end()));
  EXPECT_EQ(static_cast<const void*>(event->given[0].bstr), static_cast<const void*>(content))
      << "the content is the memory's own BSTR";
  EXPECT_EQ(memory->set_length(decoded.size()), content) << "the memory keeps its BSTR";
}

}  // namespace
}  // namespace kelvra
