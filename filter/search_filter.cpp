#include "search_filter.h"

#include <filterr.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "bounded_read.h"
#include "critical_section_guard.h"
#include "hresult.h"
#include "index_record.h"
#include "interface_map.h"
#include "log_decoder.h"
#include "pooled_text_memory.h"
#include "thread_log.h"

namespace kelvra {
namespace {

// The title property (System.Title, PKEY_Title): the summary-information set, property 2.
constexpr GUID summary_information_set = {
    0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
constexpr PROPID title_property = 2;
// The text of a file for the full-text index: the storage set, property 19 (contents).
constexpr GUID storage_set = {
    0xB725F130, 0x47EF, 0x101A, {0xA5, 0xF1, 0x02, 0x60, 0x8C, 0x9E, 0xEB, 0xAC}};
constexpr PROPID contents_property = 19;

const interface_entry interface_map[] = {
    {&__uuidof(IFilter), interface_offset<CKelvraSearchFilter, IFilter>()},
    {&__uuidof(IInitializeWithStream),
     interface_offset<CKelvraSearchFilter, IInitializeWithStream>()},
    {&__uuidof(IPersistFile), interface_offset<CKelvraSearchFilter, IPersistFile>()},
    {&__uuidof(IPersistStream), interface_offset<CKelvraSearchFilter, IPersistStream>()},
    // IPersist is the first part of IPersistFile's table.
    {&__uuidof(IPersist), interface_offset<CKelvraSearchFilter, IPersistFile>()},
    {nullptr, 0},
};

// The attribute a chunk of this kind carries.
FULLPROPSPEC attribute_of(log_chunk_kind kind) noexcept {
  FULLPROPSPEC spec{};
  spec.psProperty.ulKind = PRSPEC_PROPID;
  if (kind == log_chunk_kind::title) {
    spec.guidPropSet = summary_information_set;
    spec.psProperty.propid = title_property;
  } else {
    spec.guidPropSet = storage_set;
    spec.psProperty.propid = contents_property;
  }
  return spec;
}

// Whether the caller's list of attributes asks for this kind of chunk; an empty list asks for
// everything the filter has. Properties named by a string are none of ours. (IsEqualGUID, not
// the inline form, which reads Data1 past its end and is folded wrongly for constants.)
bool is_requested(log_chunk_kind kind, ULONG attribute_count,
                  const FULLPROPSPEC* attributes) noexcept {
  if (attribute_count == 0) return true;
  const FULLPROPSPEC ours = attribute_of(kind);
  return std::any_of(attributes, attributes + attribute_count, [&](const FULLPROPSPEC& asked) {
    return IsEqualGUID(asked.guidPropSet, ours.guidPropSet) &&
           asked.psProperty.ulKind == PRSPEC_PROPID &&
           asked.psProperty.propid == ours.psProperty.propid;
  });
}

// A CoTaskMem copy of text with its terminating NUL, or null when there is no room.
LPWSTR cotaskmem_copy(const wchar_t* text, std::size_t length) noexcept {
  auto* copy = static_cast<LPWSTR>(CoTaskMemAlloc((length + 1) * sizeof(wchar_t)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, text, length * sizeof(wchar_t));
  copy[length] = L'\0';
  return copy;
}

bool is_high_surrogate(char16_t unit) noexcept { return unit >= 0xD800 && unit <= 0xDBFF; }

}  // namespace

HRESULT CKelvraSearchFilter::query_interface(REFIID iid, void** out) noexcept {
  return query_interface_map(this, interface_map, iid, out);
}

// --- IFilter -------------------------------------------------------------------------------------

STDMETHODIMP CKelvraSearchFilter::Init(ULONG, ULONG attribute_count, const FULLPROPSPEC* attributes,
                                       ULONG* filter_flags) noexcept {
  const critical_section_guard guard(lock_);
  // The log's properties are all given as chunks, none through IPropertySetStorage.
  if (filter_flags != nullptr) *filter_flags = 0;
  // Every Init starts over; one that fails leaves no chunks.
  chunks_.clear();
  next_chunk_ = current_chunk_ = text_offset_ = 0;
  value_taken_ = false;
  if (attribute_count != 0 && attributes == nullptr) return E_INVALIDARG;
  if (!has_source()) return E_UNEXPECTED;
  const HRESULT hr = com_boundary([&] { return read_chunks(attribute_count, attributes); });
  if (FAILED(hr)) chunks_.clear();
  return hr;
}

source_read CKelvraSearchFilter::read_source(byte_text& bytes) noexcept {
  if (!stream_) return read_file_bounded(path_.c_str(), bytes);
  // The log starts where the stream stood when it was handed over.
  if (stream_start_known_) {
    LARGE_INTEGER start;
    start.QuadPart = static_cast<LONGLONG>(stream_start_.QuadPart);
    const HRESULT sought = stream_->Seek(start, STREAM_SEEK_SET, nullptr);
    if (FAILED(sought)) return {sought};
  }
  return read_stream_bounded(stream_.get(), bytes);
}

HRESULT CKelvraSearchFilter::read_chunks(ULONG attribute_count, const FULLPROPSPEC* attributes) {
  // The source is read by the first Init that succeeds in reading it; every later Init starts
  // over from those bytes, as a stream that cannot seek cannot be read a second time.
  if (!source_read_) {
    const source_read read = read_source(source_bytes_);
    RETURN_IF_FAILED(read.source);
    source_read_ = true;
    source_too_large_ = read.too_large();
  }
  if (source_too_large_) return FILTER_E_UNKNOWNFORMAT;
  const byte_text& bytes = source_bytes_;
  // The text is decoded into memory kept from one log to the next, and is needed only until
  // the chunks are made: they hold texts of their own.
  pooled_text_memory memory;
  log_decoder decoder(memory, bytes.size());
  decoder.add(bytes);
  const log_layout log = decoder.finish();
  if (log.refusal != thread_log_refusal::none) return FILTER_E_UNKNOWNFORMAT;
  const utf16_view text(decoder.text_start(), decoder.text_length());
  for_each_log_chunk(log, text, [&](log_chunk&& chunk) {
    if (is_requested(chunk.kind, attribute_count, attributes)) chunks_.push_back(std::move(chunk));
  });
  return S_OK;
}

const log_chunk* CKelvraSearchFilter::current_chunk() const noexcept {
  return current_chunk_ == 0 ? nullptr : &chunks_[current_chunk_ - 1];
}

STDMETHODIMP CKelvraSearchFilter::GetChunk(STAT_CHUNK* chunk) noexcept {
  if (chunk == nullptr) return E_POINTER;
  const critical_section_guard guard(lock_);
  text_offset_ = 0;
  value_taken_ = false;
  // Before a successful Init there are no chunks, as after the last one.
  if (next_chunk_ >= chunks_.size()) {
    current_chunk_ = 0;
    return FILTER_E_END_OF_CHUNKS;
  }
  const log_chunk& next = chunks_[next_chunk_++];
  current_chunk_ = next_chunk_;
  const bool is_text = next.kind == log_chunk_kind::post;
  *chunk = STAT_CHUNK{};
  chunk->idChunk = static_cast<ULONG>(current_chunk_);
  // Each post is a paragraph of its own, so no word runs on from one post into the next.
  chunk->breakType = CHUNK_EOP;
  chunk->flags = is_text ? CHUNK_TEXT : CHUNK_VALUE;
  chunk->locale = log_chunk_locale;
  chunk->attribute = attribute_of(next.kind);
  // A text chunk is its own source; the title value is derived from no text chunk.
  chunk->idChunkSource = is_text ? chunk->idChunk : 0;
  return S_OK;
}

STDMETHODIMP CKelvraSearchFilter::GetText(ULONG* count, WCHAR* buffer) noexcept {
  if (count == nullptr || buffer == nullptr) return E_POINTER;
  if (*count == 0) return E_INVALIDARG;
  const critical_section_guard guard(lock_);
  const log_chunk* chunk = current_chunk();
  if (chunk == nullptr || chunk->kind != log_chunk_kind::post) {
    *count = 0;
    return FILTER_E_NO_TEXT;
  }
  const utf16_view rest = utf16_view(chunk->text).substr(text_offset_);
  if (rest.empty()) {
    *count = 0;
    return FILTER_E_NO_MORE_TEXT;
  }
  std::size_t piece = std::min<std::size_t>(*count, rest.size());
  // A surrogate pair is not split between pieces when the buffer can hold it.
  if (piece < rest.size() && piece > 1 && is_high_surrogate(rest[piece - 1])) --piece;
  std::memcpy(buffer, rest.data(), piece * sizeof(WCHAR));
  text_offset_ += piece;
  *count = static_cast<ULONG>(piece);
  return piece == rest.size() ? FILTER_S_LAST_TEXT : S_OK;
}

STDMETHODIMP CKelvraSearchFilter::GetValue(PROPVARIANT** value) noexcept {
  if (value == nullptr) return E_POINTER;
  *value = nullptr;
  const critical_section_guard guard(lock_);
  const log_chunk* chunk = current_chunk();
  if (chunk == nullptr || chunk->kind != log_chunk_kind::title) return FILTER_E_NO_VALUES;
  if (value_taken_) return FILTER_E_NO_MORE_VALUES;
  // The caller frees both with PropVariantClear and CoTaskMemFree.
  auto* result = static_cast<PROPVARIANT*>(CoTaskMemAlloc(sizeof(PROPVARIANT)));
  if (result == nullptr) return E_OUTOFMEMORY;
  PropVariantInit(result);
  result->pwszVal =
      cotaskmem_copy(reinterpret_cast<const wchar_t*>(chunk->text.data()), chunk->text.size());
  if (result->pwszVal == nullptr) {
    CoTaskMemFree(result);
    return E_OUTOFMEMORY;
  }
  result->vt = VT_LPWSTR;
  *value = result;
  value_taken_ = true;
  return S_OK;
}

STDMETHODIMP CKelvraSearchFilter::BindRegion(FILTERREGION, REFIID, void** out) noexcept {
  if (out != nullptr) *out = nullptr;
  return E_NOTIMPL;
}

// --- Sources -------------------------------------------------------------------------------------

HRESULT CKelvraSearchFilter::load_stream(IStream* stream) noexcept {
  if (stream == nullptr) return E_POINTER;
  const critical_section_guard guard(lock_);
  if (has_source()) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
  LARGE_INTEGER none{};
  // A stream that cannot tell its position is read once, from wherever it stands.
  stream_start_known_ = SUCCEEDED(stream->Seek(none, STREAM_SEEK_CUR, &stream_start_));
  stream_ = com_ptr<IStream>(stream);
  return S_OK;
}

STDMETHODIMP CKelvraSearchFilter::Initialize(IStream* stream, DWORD) noexcept {
  return load_stream(stream);
}

STDMETHODIMP CKelvraSearchFilter::Load(IStream* stream) noexcept { return load_stream(stream); }

STDMETHODIMP CKelvraSearchFilter::Load(LPCOLESTR path, DWORD) noexcept {
  if (path == nullptr) return E_POINTER;
  if (*path == L'\0') return E_INVALIDARG;
  const critical_section_guard guard(lock_);
  if (has_source()) return HRESULT_FROM_WIN32(ERROR_ALREADY_INITIALIZED);
  return com_boundary([&] {
    path_ = path;
    return S_OK;
  });
}

STDMETHODIMP CKelvraSearchFilter::GetClassID(CLSID* clsid) noexcept {
  if (clsid == nullptr) return E_POINTER;
  *clsid = GetObjectCLSID();
  return S_OK;
}

// A filter only reads: there is never anything to save.
STDMETHODIMP CKelvraSearchFilter::IsDirty() noexcept { return S_FALSE; }
STDMETHODIMP CKelvraSearchFilter::Save(LPCOLESTR, BOOL) noexcept { return E_NOTIMPL; }
STDMETHODIMP CKelvraSearchFilter::SaveCompleted(LPCOLESTR) noexcept { return S_OK; }
STDMETHODIMP CKelvraSearchFilter::Save(IStream*, BOOL) noexcept { return E_NOTIMPL; }

STDMETHODIMP CKelvraSearchFilter::GetSizeMax(ULARGE_INTEGER* size) noexcept {
  if (size != nullptr) size->QuadPart = 0;
  return E_NOTIMPL;
}

// The loaded path; with none (nothing loaded, or a stream) S_FALSE and the prompt "*.dat".
STDMETHODIMP CKelvraSearchFilter::GetCurFile(LPOLESTR* path) noexcept {
  if (path == nullptr) return E_POINTER;
  const critical_section_guard guard(lock_);
  constexpr std::wstring_view prompt = L"*.dat";
  const std::wstring_view text = path_.empty() ? prompt : std::wstring_view(path_);
  *path = cotaskmem_copy(text.data(), text.size());
  if (*path == nullptr) return E_OUTOFMEMORY;
  return path_.empty() ? S_FALSE : S_OK;
}

}  // namespace kelvra
