// HandleFile when memory runs out at each of its allocations in turn (operator new, and the
// BSTRs and CoTaskMem strings it makes through the platform): every run ends in the file's
// normal result or E_OUTOFMEMORY, leaves no earlier description behind, gives back every host
// reference and frees every COM block it allocated.
#include <gtest/gtest.h>
#include <objbase.h>
#include <oleauto.h>

#include <cstdio>
#include <string>

#include "com_allocation_spy.h"
#include "com_ptr.h"
#include "failing_allocations.h"
#include "file_handler.h"
#include "host_event_factory.h"
#include "log_template.h"
#include "sampleLib.h"
#include "temp_directory.h"
#include "thread_error_info.h"
#include "unique_handle.h"

namespace kelvra {
namespace {

using host::host_event;
using host::host_event_factory;
using testing_support::bytes_of;
using testing_support::error_info;
using testing_support::nth_allocation_fails;
using testing_support::take_error_info;

constexpr char16_t earlier_description[] = u"an earlier failure, unread";

// A failure the substitute host reports for its own allocation: HandleFile passes it on with the
// description of the step that failed.
bool describes_a_host_step(const std::wstring& description) {
  return description == L"Unable to create event" || description == L"AddProperty failed" ||
         description == L"Send failed";
}

class allocation_failure : public testing::Test {
 protected:
  void SetUp() override { CoInitializeEx(nullptr, COINIT_MULTITHREADED); }
  void TearDown() override { CoUninitialize(); }

  // Runs HandleFile on path with the allocation numbered failing made to fail (and every later
  // one with later_ones_fail); false once a run needed no failure.
  bool run_failing(const std::wstring& path, HRESULT normal, std::size_t failing,
                   bool later_ones_fail, const testing_support::com_allocation_spy& spy,
                   std::size_t& allocations) {
    const com_ptr<host_event_factory> factory = host_event_factory::create();
    const unique_bstr path_text(SysAllocStringLen(path.data(), static_cast<UINT>(path.size())));
    ReportError(earlier_description, IID_IIndexKelvra, E_FAIL);
    const ULONG references = factory->references();
    const long outstanding = spy.outstanding();

    HRESULT result = S_OK;
    bool failed = false;
    {
      const nth_allocation_fails on_this_thread(failing, later_ones_fail);
      result = HandleFile(path_text.get(), factory.get());
      failed = on_this_thread.failed();
      allocations = on_this_thread.allocations();
    }

    EXPECT_EQ(factory->references(), references);
    EXPECT_EQ(spy.outstanding(), outstanding) << "COM blocks left allocated";
    const std::vector<com_ptr<host_event>> events = factory->events();
    EXPECT_LE(events.size(), 1u);
    for (const com_ptr<host_event>& event : events) {
      EXPECT_EQ(event->references(), 2u) << "the factory's reference and this copy's";
      if (FAILED(result)) {
        EXPECT_TRUE(event->sends().empty());
      }
    }
    const error_info error = take_error_info();
    if (!failed) {
      EXPECT_EQ(result, normal);
      return false;
    }
    EXPECT_TRUE(result == normal || result == E_OUTOFMEMORY) << std::hex << result;
    if (FAILED(result)) {
      EXPECT_FALSE(error.present &&
                   error.description == reinterpret_cast<const wchar_t*>(earlier_description));
    }
    if (result == E_OUTOFMEMORY && error.present) {
      EXPECT_TRUE(describes_a_host_step(error.description)) << error.description;
    }
    return true;
  }

  testing_support::temp_directory files_;
};

TEST_F(allocation_failure, at_every_allocation_of_handle_file) {
  const testing_support::com_allocation_spy spy;
  ASSERT_TRUE(spy.active()) << "the malloc spy is registered and OANOCACHE is set";
  const struct {
    const char* what;
    std::wstring path;
    HRESULT normal;
  } cases[] = {
      {"a Shift_JIS log",
       files_.write(L"sjis.dat", bytes_of("@<>sage<>#<>%\n#\n#\n", encoding_kind::shift_jis)),
       S_OK},
      {"an EUC-JP log",
       files_.write(L"euc.dat", bytes_of("@<>sage<>#<>%\n#\n", encoding_kind::euc_jp)), S_OK},
      {"a log without LF",
       files_.write(L"one_line.dat", bytes_of("@<>sage<>#<>%", encoding_kind::shift_jis)), E_FAIL},
  };
  for (const bool later_ones_fail : {false, true}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.what);
      SCOPED_TRACE(later_ones_fail ? "every allocation from the n-th on fails"
                                   : "the n-th allocation fails");
      std::size_t failing = 1;
      std::size_t allocations = 0;
      long com_blocks = 0;
      for (;;) {
        const long com_blocks_before = spy.allocated();
        const bool failed =
            run_failing(c.path, c.normal, failing, later_ones_fail, spy, allocations);
        com_blocks = spy.allocated() - com_blocks_before;
        if (!failed) break;
        ASSERT_LT(++failing, 10'000u);
      }
      // The run that needed no failure made the clsid and schema texts and each property's name
      // and value: the spy sees the BSTRs.
      EXPECT_GE(com_blocks, c.normal == S_OK ? 12 : 10);
      std::printf("%s, %s: %zu allocation points\n", c.what,
                  later_ones_fail ? "from the n-th on" : "the n-th alone", allocations);
    }
  }
}

}  // namespace
}  // namespace kelvra
