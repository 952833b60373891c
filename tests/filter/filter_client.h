#pragma once
// A client of IFilter as the system's indexer drives one: every chunk in turn, text read in
// pieces of a chosen buffer size, values asked for once, until FILTER_E_END_OF_CHUNKS. It
// checks the protocol on the way (chunk ids, flags, locale, attributes, the result of every
// piece) and collects what the filter gave.
#include <windows.h>
#include <filter.h>
#include <filterr.h>
#include <propidl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "log_chunks.h"

namespace kelvra::testing_support {

// The title property (PKEY_Title) and the contents property of the full-text index.
inline constexpr GUID title_property_set = {
    0xF29F85E0, 0x4FF9, 0x1068, {0xAB, 0x91, 0x08, 0x00, 0x2B, 0x27, 0xB3, 0xD9}};
inline constexpr PROPID title_property_id = 2;
inline constexpr GUID contents_property_set = {
    0xB725F130, 0x47EF, 0x101A, {0xA5, 0xF1, 0x02, 0x60, 0x8C, 0x9E, 0xEB, 0xAC}};
inline constexpr PROPID contents_property_id = 19;

// What a filter gave: its chunks in order, as log_chunks describes a log.
inline std::vector<log_chunk> drain_filter(IFilter* filter, ULONG buffer_size) {
  std::vector<log_chunk> chunks;
  ULONG last_id = 0;
  std::vector<WCHAR> buffer(buffer_size);
  for (;;) {
    STAT_CHUNK stat{};
    const HRESULT chunk_result = filter->GetChunk(&stat);
    if (chunk_result == FILTER_E_END_OF_CHUNKS) break;
    EXPECT_EQ(chunk_result, S_OK);
    if (chunk_result != S_OK) break;
    EXPECT_GT(stat.idChunk, last_id);
    last_id = stat.idChunk;
    EXPECT_EQ(stat.locale, 0x0411u);
    EXPECT_EQ(stat.breakType, CHUNK_EOP);
    EXPECT_EQ(stat.attribute.psProperty.ulKind, PRSPEC_PROPID);
    if (stat.flags == CHUNK_VALUE) {
      EXPECT_TRUE(IsEqualGUID(stat.attribute.guidPropSet, title_property_set));
      EXPECT_EQ(stat.attribute.psProperty.propid, title_property_id);
      ULONG count = buffer_size;
      EXPECT_EQ(filter->GetText(&count, buffer.data()), FILTER_E_NO_TEXT);
      PROPVARIANT* value = nullptr;
      EXPECT_EQ(filter->GetValue(&value), S_OK);
      if (value == nullptr) continue;
      EXPECT_EQ(value->vt, VT_LPWSTR);
      if (value->vt == VT_LPWSTR && value->pwszVal != nullptr) {
        chunks.push_back({log_chunk_kind::title,
                          std::u16string(reinterpret_cast<const char16_t*>(value->pwszVal))});
      }
      PropVariantClear(value);
      CoTaskMemFree(value);
      PROPVARIANT* again = reinterpret_cast<PROPVARIANT*>(1);
      EXPECT_EQ(filter->GetValue(&again), FILTER_E_NO_MORE_VALUES);
      EXPECT_EQ(again, nullptr);
      continue;
    }
    EXPECT_EQ(stat.flags, CHUNK_TEXT);
    EXPECT_TRUE(IsEqualGUID(stat.attribute.guidPropSet, contents_property_set));
    EXPECT_EQ(stat.attribute.psProperty.propid, contents_property_id);
    EXPECT_EQ(stat.idChunkSource, stat.idChunk);
    PROPVARIANT* value = nullptr;
    EXPECT_EQ(filter->GetValue(&value), FILTER_E_NO_VALUES);
    std::u16string text;
    for (HRESULT piece_result = S_OK; piece_result == S_OK;) {
      ULONG count = buffer_size;
      piece_result = filter->GetText(&count, buffer.data());
      EXPECT_TRUE(piece_result == S_OK || piece_result == FILTER_S_LAST_TEXT)
          << std::hex << piece_result;
      EXPECT_LE(count, buffer_size);
      // Only a surrogate pair kept whole makes a piece short of the buffer before the last.
      if (piece_result == S_OK) {
        EXPECT_GE(count + 1, buffer_size);
      }
      EXPECT_GT(count, 0u);
      text.append(reinterpret_cast<const char16_t*>(buffer.data()), count);
    }
    ULONG count = buffer_size;
    EXPECT_EQ(filter->GetText(&count, buffer.data()), FILTER_E_NO_MORE_TEXT);
    EXPECT_EQ(count, 0u);
    chunks.push_back({log_chunk_kind::post, std::move(text)});
  }
  // The end stays the end.
  STAT_CHUNK stat{};
  EXPECT_EQ(filter->GetChunk(&stat), FILTER_E_END_OF_CHUNKS);
  ULONG count = buffer_size;
  EXPECT_EQ(filter->GetText(&count, buffer.data()), FILTER_E_NO_TEXT);
  PROPVARIANT* value = nullptr;
  EXPECT_EQ(filter->GetValue(&value), FILTER_E_NO_VALUES);
  return chunks;
}

// Compares what a filter gave with what log_chunks says of the log.
inline void expect_same_chunks(const std::vector<log_chunk>& got,
                               const std::vector<log_chunk>& expected) {
  ASSERT_EQ(got.size(), expected.size());
  for (std::size_t k = 0; k < got.size(); ++k) {
    EXPECT_EQ(got[k].kind, expected[k].kind) << "chunk " << k;
    EXPECT_EQ(got[k].text, expected[k].text) << "chunk " << k;
  }
}

}  // namespace kelvra::testing_support
