// ReportError: the calling thread's error information, and the code it returns.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>

#include <string>
#include <thread>

#include "com_ptr.h"
#include "file_handler.h"
#include "sampleLib.h"
#include "unique_handle.h"

namespace kelvra {
namespace {

class report_error : public testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  void TearDown() override {
    // Error information belongs to the thread, and tests share one, so it is cleared to keep it
    // out of the next test. This comes before CoUninitialize so that the object is released while
    // COM is still initialized.
    SetErrorInfo(0, nullptr);
    CoUninitialize();
  }
};

// A null BSTR stands for an empty string, and std::wstring must not be constructed from a null
// pointer.
std::wstring text_of(const unique_bstr& text) { return text ? std::wstring(text.get()) : std::wstring(); }

TEST_F(report_error, sets_description_guid_and_source) {
  EXPECT_EQ(ReportError(L"Send failed", IID_IIndexKelvra, E_ABORT), E_ABORT);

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

  // The source is the ProgID registered for the component, if any is.
  LPOLESTR prog_id = nullptr;
  std::wstring expected_source;
  if (SUCCEEDED(ProgIDFromCLSID(CLSID_IndexKelvra, &prog_id)) && prog_id != nullptr) {
    expected_source = prog_id;
    CoTaskMemFree(prog_id);
  }
  EXPECT_EQ(text_of(source), expected_source);
}

TEST_F(report_error, returns_the_code_or_disp_e_exception_for_zero) {
  EXPECT_EQ(ReportError(L"x", IID_IIndexKelvra, E_FAIL), E_FAIL);
  EXPECT_EQ(ReportError(L"x", IID_IIndexKelvra, S_FALSE), S_FALSE);
  EXPECT_EQ(ReportError(L"x", IID_IIndexKelvra, S_OK), DISP_E_EXCEPTION);
}

TEST_F(report_error, touches_only_the_calling_thread) {
  SetErrorInfo(0, nullptr);
  std::thread other([] {
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    ReportError(L"elsewhere", IID_IIndexKelvra, E_FAIL);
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
