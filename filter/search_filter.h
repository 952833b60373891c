#pragma once
// The search filter class: IFilter over one thread log, which the system's filter host hands
// over as a stream (IInitializeWithStream) and other callers as a path (IPersistFile) or a
// stream (IPersistStream). Init reads and checks the log; GetChunk then gives the thread's title
// as the value of the title property, followed by one text chunk per post, which GetText hands
// out in pieces of the caller's buffer size. CComObject (standalone) or CComAggObject
// (aggregated) makes it a complete object.
#include <windows.h>
#include <filter.h>
#include <objidl.h>
#include <propsys.h>

#include <cstddef>
#include <string>
#include <vector>

#include "bounded_read.h"
#include "com_co_class.h"
#include "com_object_root.h"
#include "com_ptr.h"
#include "filter_ids.h"
#include "log_chunks.h"
#include "text.h"

namespace kelvra {

// The locale of every chunk: the logs are Japanese.
inline constexpr LCID log_chunk_locale = 0x0411;

class CKelvraSearchFilter : public CComObjectRootEx,
                            public CComCoClass<&CLSID_KelvraSearchFilter>,
                            public IFilter,
                            public IInitializeWithStream,
                            public IPersistFile,
                            public IPersistStream {
 public:
  // The interface map over this object, whose first entry (IFilter) is the object's identity.
  HRESULT query_interface(REFIID iid, void** out) noexcept;

  // IFilter.
  STDMETHODIMP Init(ULONG flags, ULONG attribute_count, const FULLPROPSPEC* attributes,
                    ULONG* filter_flags) noexcept override;
  STDMETHODIMP GetChunk(STAT_CHUNK* chunk) noexcept override;
  STDMETHODIMP GetText(ULONG* count, WCHAR* buffer) noexcept override;
  STDMETHODIMP GetValue(PROPVARIANT** value) noexcept override;
  STDMETHODIMP BindRegion(FILTERREGION origin, REFIID iid, void** out) noexcept override;

  // IInitializeWithStream.
  STDMETHODIMP Initialize(IStream* stream, DWORD mode) noexcept override;

  // IPersist, for both IPersistFile and IPersistStream.
  STDMETHODIMP GetClassID(CLSID* clsid) noexcept override;
  STDMETHODIMP IsDirty() noexcept override;

  // IPersistFile.
  STDMETHODIMP Load(LPCOLESTR path, DWORD mode) noexcept override;
  STDMETHODIMP Save(LPCOLESTR path, BOOL remember) noexcept override;
  STDMETHODIMP SaveCompleted(LPCOLESTR path) noexcept override;
  STDMETHODIMP GetCurFile(LPOLESTR* path) noexcept override;

  // IPersistStream.
  STDMETHODIMP Load(IStream* stream) noexcept override;
  STDMETHODIMP Save(IStream* stream, BOOL clear_dirty) noexcept override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) noexcept override;

 protected:
  CKelvraSearchFilter() noexcept { InitializeCriticalSection(&lock_); }
  ~CKelvraSearchFilter() { DeleteCriticalSection(&lock_); }

 private:
  // Remembers the stream and where the log starts in it; Init reads from there.
  HRESULT load_stream(IStream* stream) noexcept;
  // Reads the source whole, within the bound.
  source_read read_source(byte_text& bytes) noexcept;
  // Checks the source's bytes as a thread log and keeps the chunks asked for.
  HRESULT read_chunks(ULONG attribute_count, const FULLPROPSPEC* attributes);
  bool has_source() const noexcept { return stream_ || !path_.empty(); }
  const log_chunk* current_chunk() const noexcept;

  // Every method that reads or changes the state below holds it: with the threading model
  // "Both" the object may be called from any thread.
  CRITICAL_SECTION lock_;

  // The source, set once by Initialize or one of the Loads.
  com_ptr<IStream> stream_;
  ULARGE_INTEGER stream_start_{};
  bool stream_start_known_ = false;
  std::wstring path_;
  // The source's bytes, once an Init has read them; later Inits start over from them.
  byte_text source_bytes_;
  bool source_read_ = false;
  // The source holds more than the largest log: its bytes stop at the limit.
  bool source_too_large_ = false;

  // Set by the last successful Init; empty after a failed one.
  std::vector<log_chunk> chunks_;
  std::size_t next_chunk_ = 0;     // the index GetChunk hands out next
  std::size_t current_chunk_ = 0;  // 1 + the index of the chunk GetText and GetValue serve; 0: none
  std::size_t text_offset_ = 0;    // units of the current chunk's text handed out
  bool value_taken_ = false;       // GetValue already answered for the current chunk
};

}  // namespace kelvra
