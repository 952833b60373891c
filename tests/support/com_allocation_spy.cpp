#include "com_allocation_spy.h"

#include <windows.h>

#include "failing_allocations.h"

namespace kelvra::testing_support {
namespace {

// One spy for the process: the platform may hold on to it after it is revoked, until the last
// block allocated under it is freed, so it lives as long as the program.
class malloc_spy final : public IMallocSpy {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) noexcept override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IMallocSpy) {
      *out = static_cast<IMallocSpy*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() noexcept override { return 2; }
  ULONG STDMETHODCALLTYPE Release() noexcept override { return 1; }

  // An allocation the test fails gets a request of 0 bytes back, which the allocator refuses.
  SIZE_T STDMETHODCALLTYPE PreAlloc(SIZE_T size) noexcept override {
    return allocation_fails(size) ? 0 : size;
  }
  void* STDMETHODCALLTYPE PostAlloc(void* block) noexcept override {
    if (block != nullptr) {
      ++outstanding;
      ++allocated;
    }
    return block;
  }
  void* STDMETHODCALLTYPE PreFree(void* block, BOOL spied) noexcept override {
    if (block != nullptr && spied) --outstanding;
    return block;
  }
  void STDMETHODCALLTYPE PostFree(BOOL) noexcept override {}
  // A reallocation the test fails gets a request of 0 bytes back, which makes it fail and leave
  // the block as it was. The allocator no longer counts that block as one it spied on, so its
  // free comes unspied: it is counted as freed here.
  SIZE_T STDMETHODCALLTYPE PreRealloc(void* block, SIZE_T size, void** passed,
                                      BOOL spied) noexcept override {
    *passed = block;
    if (!allocation_fails(size)) return size;
    if (block != nullptr && spied) --outstanding;
    return 0;
  }
  void* STDMETHODCALLTYPE PostRealloc(void* block, BOOL) noexcept override { return block; }
  void* STDMETHODCALLTYPE PreGetSize(void* block, BOOL) noexcept override { return block; }
  SIZE_T STDMETHODCALLTYPE PostGetSize(SIZE_T size, BOOL) noexcept override { return size; }
  void* STDMETHODCALLTYPE PreDidAlloc(void* block, BOOL) noexcept override { return block; }
  int STDMETHODCALLTYPE PostDidAlloc(void*, BOOL, int allocated) noexcept override {
    return allocated;
  }
  void STDMETHODCALLTYPE PreHeapMinimize() noexcept override {}
  void STDMETHODCALLTYPE PostHeapMinimize() noexcept override {}

  std::atomic<long> outstanding{0};
  std::atomic<long> allocated{0};
};

malloc_spy& the_spy() {
  static malloc_spy spy;
  return spy;
}

}  // namespace

com_allocation_spy::com_allocation_spy()
    : registered_(CoRegisterMallocSpy(&the_spy()) == S_OK),
      cache_off_(GetEnvironmentVariableW(L"OANOCACHE", nullptr, 0) != 0) {}

com_allocation_spy::~com_allocation_spy() {
  // Fails with blocks still outstanding; the spy then stays with them, which it can.
  if (registered_) CoRevokeMallocSpy();
}

long com_allocation_spy::outstanding() const noexcept { return the_spy().outstanding.load(); }

long com_allocation_spy::allocated() const noexcept { return the_spy().allocated.load(); }

}  // namespace kelvra::testing_support
