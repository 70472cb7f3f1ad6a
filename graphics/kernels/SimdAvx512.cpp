// The vector kernels on AVX-512 (this file alone is built with the AVX-512
// options; it runs only where the processor and the system report them).
// Sixteen pixels a vector for the spots, eight for the 16-bit lanes of the
// box filters and the fade: half the instructions of AVX2 for each.
#if defined(__x86_64__) && defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__)
#include <immintrin.h>

// What the shared body uses, included here: the body is read inside the namespace.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "graphics/kernels/SimdKernelsShared.h"

namespace quelma {

namespace {

struct TAvx512 {
  using I = __m512i;
  using F = __m512;
  static constexpr int N16 = 32;

  static I Load(const void* p) { return _mm512_loadu_si512(p); }
  static void Store(void* p, I v) { _mm512_storeu_si512(p, v); }
  static F LoadF(const float* p) { return _mm512_loadu_ps(p); }
  static void StoreF(float* p, F v) { _mm512_storeu_ps(p, v); }
  static I LoadWidenU8(const uint8_t* p) {
    return _mm512_cvtepu8_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  }
  static void StoreBytes(uint8_t* p, I v) {
    // The pack works per 128-bit quarter; gather the quarters' low halves.
    const I packed = _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7),
                                              _mm512_packus_epi16(v, v));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm512_castsi512_si256(packed));
  }
  // a's bytes then b's.
  static void StoreBytes2(uint8_t* p, I a, I b) {
    Store(p, _mm512_permutexvar_epi64(_mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7),
                                      _mm512_packus_epi16(a, b)));
  }
  // The bytes of lo and hi, the low and high unpacks of one vector of bytes,
  // back in their order.
  static void StoreUnpacked(uint8_t* p, I lo, I hi) { Store(p, _mm512_packus_epi16(lo, hi)); }
  // The sums of eight neighbouring pixels' 16-bit lanes (a vector's worth),
  // for the pixels of a, b holding the next ones. A pixel is 64 bits: pairs,
  // then fours, then eights, each step a two-source permute of the last
  // step's sums over a and b (for b only the first few sums are needed).
  static I GroupSum(I a, I b) {
    const I next1 = _mm512_setr_epi64(1, 2, 3, 4, 5, 6, 7, 8);
    const I next2 = _mm512_setr_epi64(2, 3, 4, 5, 6, 7, 8, 9);
    const I next4 = _mm512_setr_epi64(4, 5, 6, 7, 8, 9, 10, 11);
    const I pairsB = _mm512_add_epi16(b, _mm512_permutexvar_epi64(next1, b));
    const I pairs = _mm512_add_epi16(a, _mm512_permutex2var_epi64(a, next1, b));
    const I foursB = _mm512_add_epi16(pairsB, _mm512_permutexvar_epi64(next2, pairsB));
    const I fours = _mm512_add_epi16(pairs, _mm512_permutex2var_epi64(pairs, next2, pairsB));
    return _mm512_add_epi16(fours, _mm512_permutex2var_epi64(fours, next4, foursB));
  }
  // Pixels n to n + 7 of a then b.
  // (The masked form: the plain one starts from an undefined vector, which
  // the compiler's uninitialised-use warning trips over.)
  template <int n> static I ShiftPixels(I a, I b) {
    return _mm512_maskz_alignr_epi64(0xFF, b, a, n);
  }
  // v as it stands: the compiler may not fold the additions that made it
  // into those that use it.
  static I Opaque(I v) {
    __asm__("" : "+v"(v));
    return v;
  }
  static I Add16(I a, I b) { return _mm512_add_epi16(a, b); }
  static I Sub16(I a, I b) { return _mm512_sub_epi16(a, b); }
  static I Add32(I a, I b) { return _mm512_add_epi32(a, b); }
  static I Sub32(I a, I b) { return _mm512_sub_epi32(a, b); }
  static I Mul16(I a, I b) { return _mm512_mullo_epi16(a, b); }
  static I Srl16(I a, int n) { return _mm512_srli_epi16(a, n); }
  static I Sra16(I a, int n) { return _mm512_srai_epi16(a, n); }
  static I SrlVar16(I a, int n) { return _mm512_srl_epi16(a, _mm_cvtsi32_si128(n)); }
  static I UnpackLo16(I a, I b) { return _mm512_unpacklo_epi16(a, b); }
  static I UnpackHi16(I a, I b) { return _mm512_unpackhi_epi16(a, b); }
  static I WidenLo16(I a) { return _mm512_unpacklo_epi16(a, _mm512_setzero_si512()); }
  static I WidenHi16(I a) { return _mm512_unpackhi_epi16(a, _mm512_setzero_si512()); }
  static I UnpackLo8Zero(I a) { return _mm512_unpacklo_epi8(a, _mm512_setzero_si512()); }
  static I UnpackHi8Zero(I a) { return _mm512_unpackhi_epi8(a, _mm512_setzero_si512()); }
  static I Packs32(I a, I b) { return _mm512_packs_epi32(a, b); }
  static I PackUs16(I a, I b) { return _mm512_packus_epi16(a, b); }
  static I And(I a, I b) { return _mm512_and_si512(a, b); }
  static I AndNot(I a, I b) { return _mm512_andnot_si512(a, b); }
  // Comparisons as vectors of all-ones lanes, as on the other paths.
  static I CmpGt32(I a, I b) { return _mm512_movm_epi32(_mm512_cmpgt_epi32_mask(a, b)); }
  static I CmpEq32(I a, I b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
  static I Min32(I a, I b) { return _mm512_min_epi32(a, b); }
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
  static I Set16(int16_t v) { return _mm512_set1_epi16(v); }
  static I Set32(int32_t v) { return _mm512_set1_epi32(v); }
  static I Broadcast64(uint64_t v) { return _mm512_set1_epi64(int64_t(v)); }
  static F SetF(float v) { return _mm512_set1_ps(v); }
  static F ToFloat(I a) { return _mm512_cvtepi32_ps(a); }
  static I ToIntNearest(F a) { return _mm512_cvtps_epi32(a); }
  static F AddF(F a, F b) { return _mm512_add_ps(a, b); }
  static F MulF(F a, F b) { return _mm512_mul_ps(a, b); }
  static F DivF(F a, F b) { return _mm512_div_ps(a, b); }
  static F SqrtF(F a) { return _mm512_sqrt_ps(a); }
};

} // namespace

#include "graphics/kernels/SimdKernelsBody.h"

QUELMA_SIMD_DEFINE_ENTRY_POINTS(quelma_avx512, TAvx512)

} // namespace quelma

#endif
