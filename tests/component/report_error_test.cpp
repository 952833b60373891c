// ReportError: the calling thread's error information, and the code it returns.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>

#include <cwchar>
#include <optional>
#include <string>
#include <thread>

#include "com_ptr.h"
#include "file_handler.h"
#include "imported_function_override.h"
#include "kelvra_ids.h"
#include "sampleLib.h"
#include "unique_handle.h"

namespace kelvra {
namespace {

constexpr wchar_t component_prog_id[] = L"GoogleDesktopComponentKelvra.IndexKelvra.1";

// The component's ProgID entered for its CLSID (HKCR\CLSID\{CLSID}\ProgID, all that
// ProgIDFromCLSID reads) for the lifetime of this object, as registration enters it. The Wine
// prefix is shared, so what was there before is put back afterwards.
class entered_prog_id {
 public:
  entered_prog_id() {
    clsid_key_existed_ = opens(clsid_key);
    unique_hkey key;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, prog_id_key, 0, KEY_QUERY_VALUE, key.put()) ==
        ERROR_SUCCESS) {
      wchar_t value[256] = {};
      DWORD size = sizeof value - sizeof(wchar_t);
      if (RegQueryValueExW(key.get(), nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(value),
                           &size) == ERROR_SUCCESS) {
        previous_ = value;
      }
    }
    set_value(component_prog_id);
  }
  entered_prog_id(const entered_prog_id&) = delete;
  entered_prog_id& operator=(const entered_prog_id&) = delete;
  ~entered_prog_id() {
    if (previous_) {
      set_value(previous_->c_str());
      return;
    }
    EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, prog_id_key), ERROR_SUCCESS);
    if (!clsid_key_existed_) {
      EXPECT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, clsid_key), ERROR_SUCCESS);
    }
  }

 private:
  static constexpr const wchar_t* clsid_key = L"CLSID\\" KELVRA_CLSID_INDEXKELVRA_TEXT;
  static constexpr const wchar_t* prog_id_key =
      L"CLSID\\" KELVRA_CLSID_INDEXKELVRA_TEXT L"\\ProgID";

  static bool opens(const wchar_t* name) {
    unique_hkey key;
    return RegOpenKeyExW(HKEY_CLASSES_ROOT, name, 0, KEY_READ, key.put()) == ERROR_SUCCESS;
  }

  static void set_value(const wchar_t* text) {
    unique_hkey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, prog_id_key, 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                              key.put(), nullptr),
              ERROR_SUCCESS);
    const DWORD size = static_cast<DWORD>((std::wcslen(text) + 1) * sizeof(wchar_t));
    EXPECT_EQ(
        RegSetValueExW(key.get(), nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), size),
        ERROR_SUCCESS);
  }

  bool clsid_key_existed_ = false;
  std::optional<std::wstring> previous_;
};

class report_error : public testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  void TearDown() override {
    SetErrorInfo(0, nullptr);
    CoUninitialize();
  }
};

std::wstring text_of(const unique_bstr& text) {
  return text ? std::wstring(text.get()) : std::wstring();
}

TEST_F(report_error, sets_description_guid_and_source) {
  {
    const entered_prog_id prog_id;
    EXPECT_EQ(ReportError(u"Send failed", IID_IIndexKelvra, E_ABORT), E_ABORT);
  }

  com_ptr<IErrorInfo> info;
  ASSERT_EQ(GetErrorInfo(0, info.put()), S_OK);
  ASSERT_TRUE(info);
  unique_bstr description, source, help_file;
  GUID guid{};
  DWORD help_context = 1;
  EXPECT_EQ(info->GetDescription(description.put()), S_OK);
  EXPECT_EQ(info->GetGUID(&guid), S_OK);
  info->GetSource(source.put());
  info->GetHelpFile(help_file.put());
  info->GetHelpContext(&help_context);
  EXPECT_EQ(text_of(description), L"Send failed");
  EXPECT_EQ(guid, IID_IIndexKelvra);
  EXPECT_EQ(text_of(help_file), L"");
  EXPECT_EQ(help_context, 0u);
  EXPECT_EQ(text_of(source), component_prog_id);
}

TEST_F(report_error, returns_the_code_or_disp_e_exception_for_zero) {
  EXPECT_EQ(ReportError(u"x", IID_IIndexKelvra, E_FAIL), E_FAIL);
  EXPECT_EQ(ReportError(u"x", IID_IIndexKelvra, S_FALSE), S_FALSE);
  EXPECT_EQ(ReportError(u"x", IID_IIndexKelvra, S_OK), DISP_E_EXCEPTION);
}

// CreateErrorInfo as it answers when memory runs out.
HRESULT WINAPI create_error_info_out_of_memory(ICreateErrorInfo** out) {
  *out = nullptr;
  return E_OUTOFMEMORY;
}

TEST_F(report_error, leaves_no_earlier_description_when_no_error_information_can_be_made) {
  ReportError(u"an earlier failure", IID_IIndexKelvra, E_FAIL);
  {
    const testing_support::imported_function_override failing(
        "CreateErrorInfo", reinterpret_cast<void*>(&create_error_info_out_of_memory));
    ASSERT_TRUE(failing.active());
    EXPECT_EQ(ReportError(u"this failure", IID_IIndexKelvra, E_ABORT), E_ABORT);
  }
  com_ptr<IErrorInfo> info;
  EXPECT_EQ(GetErrorInfo(0, info.put()), S_FALSE);
  EXPECT_FALSE(info);
}

TEST_F(report_error, touches_only_the_calling_thread) {
  SetErrorInfo(0, nullptr);
  std::thread other([] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ReportError(u"elsewhere", IID_IIndexKelvra, E_FAIL);
    SetErrorInfo(0, nullptr);
    CoUninitialize();
  });
  other.join();
  com_ptr<IErrorInfo> info;
  EXPECT_EQ(GetErrorInfo(0, info.put()), S_FALSE);
  EXPECT_FALSE(info);
}

}  // namespace
}  // namespace kelvra
