// The spots kernel on AVX-512 (this file alone is built with the AVX-512
// options; it runs only where the processor and the system report them).
// Sixteen pixels a vector: a spot's row of about twenty pixels takes two
// vectors instead of three, and each square root covers twice the pixels.
#if defined(__x86_64__) && defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__)
#include <immintrin.h>

// What the shared body uses, included here: the body is read inside the namespace.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/kernels/SimdKernelsShared.h"

namespace quelma {

namespace {

// Only the operations of the spots kernel: the other kernels keep AVX2.
struct TAvx512 {
  using I = __m512i;
  using F = __m512;
  static constexpr int N16 = 32;

  static I Load(const void* p) { return _mm512_loadu_si512(p); }
  static void Store(void* p, I v) { _mm512_storeu_si512(p, v); }
  static F LoadF(const float* p) { return _mm512_loadu_ps(p); }
  static void StoreF(float* p, F v) { _mm512_storeu_ps(p, v); }
  static I Add32(I a, I b) { return _mm512_add_epi32(a, b); }
  static I And(I a, I b) { return _mm512_and_si512(a, b); }
  static I AndNot(I a, I b) { return _mm512_andnot_si512(a, b); }
  // Comparisons as vectors of all-ones lanes, as on the other paths.
  static I CmpGt32(I a, I b) { return _mm512_movm_epi32(_mm512_cmpgt_epi32_mask(a, b)); }
  static I CmpEq32(I a, I b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
  static I Min32(I a, I b) { return _mm512_min_epi32(a, b); }
  static I PackUs16(I a, I b) { return _mm512_packus_epi16(a, b); }
  static I MulHiU16(I a, I b) { return _mm512_mulhi_epu16(a, b); }
  static I AddsU8(I a, I b) { return _mm512_adds_epu8(a, b); }
  // 32-bit levels (those below 0 count as 0), each into the four 16-bit lanes
  // of its pixel: Lo the first two pixels of every 128-bit quarter, Hi the
  // last two (each quarter on its own, as the byte packs that follow).
  static void SpreadLevels(I a, I& Lo, I& Hi) {
    const I pos = _mm512_max_epi32(a, _mm512_setzero_si512());
    Lo = _mm512_shuffle_epi8(
        pos, _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5)));
    Hi = _mm512_shuffle_epi8(pos, _mm512_broadcast_i32x4(_mm_setr_epi8(
                                      8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13)));
  }
  static I Iota32() {
    return _mm512_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  }
  static I Set32(int32_t v) { return _mm512_set1_epi32(v); }
  static I Broadcast64(uint64_t v) { return _mm512_set1_epi64(int64_t(v)); }
  static F SetF(float v) { return _mm512_set1_ps(v); }
  static F ToFloat(I a) { return _mm512_cvtepi32_ps(a); }
  static I ToIntNearest(F a) { return _mm512_cvtps_epi32(a); }
  static F AddF(F a, F b) { return _mm512_add_ps(a, b); }
  static F MulF(F a, F b) { return _mm512_mul_ps(a, b); }
  static F SqrtF(F a) { return _mm512_sqrt_ps(a); }
};

} // namespace

#include "graphics/kernels/SimdKernelsBody.h"

QUELMA_SIMD_DEFINE_SPOT_BOXES(quelma_avx512, TAvx512)

} // namespace quelma

#endif
