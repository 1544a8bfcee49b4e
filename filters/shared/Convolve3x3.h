// The 3 x 3 convolution that worn, edgelift and laplacian share. Every output row is computed
// around the nearest interior row (row 0 around row 1, the last around the one before it), every
// column likewise; each colour byte is the weighted sum of the nine input bytes, clamped to 0..255.
// The fourth byte of each output pixel keeps the input pixel's own.
#pragma once

#include "FilterSupport.h"

#include <algorithm>
#include <cstring>
#include <immintrin.h>

struct Kernel3x3 {
	int w[3][3]; // w[row j + 1][column i + 1]
};

// Internal linkage: each add-on keeps its own instances.
namespace {
namespace convolve_detail {

inline int Clamp255(int v)
{
	return v < 0 ? 0 : (v > 255 ? 255 : v);
}

// Output bytes of pixels 1 .. pixels, computed around themselves: count = 4 * pixels bytes from
// the second pixel of each row pointer. The kernels of this system are the same in their left
// and right column, so each column of the window is combined once (edge and middle weights) into
// short runs of 16-bit sums, and each output byte is edge(k - 4) + middle(k) + edge(k + 4). Both
// loops are plain enough for the compiler to vectorise; |sum| <= 9 * 255 fits 16 bits.
template <Kernel3x3 K>
__attribute__((target_clones("avx2", "default"))) void
ConvolveInterior(const uint8* above, const uint8* row, const uint8* below, uint8* out, int32 count)
{
	static_assert(K.w[0][0] == K.w[0][2] && K.w[1][0] == K.w[1][2] && K.w[2][0] == K.w[2][2],
	              "the left and right columns of the kernel are the same");
	const int32 kRun = 1024;
	int16 edge[kRun + 8];
	int16 middle[kRun + 8];
	for (int32 start = 0; start < count; start += kRun) {
		int32 n = std::min(kRun, count - start);
		const uint8* a = above + start - 4;
		const uint8* r = row + start - 4;
		const uint8* b = below + start - 4;
		for (int32 j = 0; j < n + 8; j++) {
			edge[j] = (int16)(K.w[0][0] * a[j] + K.w[1][0] * r[j] + K.w[2][0] * b[j]);
			middle[j] = (int16)(K.w[0][1] * a[j] + K.w[1][1] * r[j] + K.w[2][1] * b[j]);
		}
		uint8* o = out + start;
		for (int32 j = 0; j < n; j++) {
			int16 v = (int16)(edge[j] + middle[j + 4] + edge[j + 8]);
			o[j] = (uint8)(v < 0 ? 0 : (v > 255 ? 255 : v));
		}
	}
}

// acc + w * x in 16-bit lanes, for a weight known at compile time.
template <int W>
__attribute__((target("avx2"))) inline __m256i MultiplyAdd(__m256i acc, __m256i x)
{
	if constexpr (W == 0)
		return acc;
	else if constexpr (W == 1)
		return _mm256_add_epi16(acc, x);
	else if constexpr (W == -1)
		return _mm256_sub_epi16(acc, x);
	else if constexpr (W == -2)
		return _mm256_sub_epi16(acc, _mm256_add_epi16(x, x));
	else
		return _mm256_add_epi16(acc, _mm256_mullo_epi16(x, _mm256_set1_epi16((int16)W)));
}

template <bool Odd>
__attribute__((target("avx2"))) inline __m256i Take(__m256i x)
{
	return Odd ? _mm256_srli_epi16(x, 8) : _mm256_and_si256(x, _mm256_set1_epi16(0x00ff));
}

// One half (the even or the odd bytes, each in the low byte of a 16-bit lane) of 32 output
// bytes: the left and right neighbours of a row are summed first, as their weights are equal.
template <Kernel3x3 K, bool Odd>
__attribute__((target("avx2"))) inline __m256i ConvolveHalf(const __m256i (&v)[3][3])
{
	__m256i sum = _mm256_setzero_si256();
	sum = MultiplyAdd<K.w[0][0]>(sum, _mm256_add_epi16(Take<Odd>(v[0][0]), Take<Odd>(v[0][2])));
	sum = MultiplyAdd<K.w[0][1]>(sum, Take<Odd>(v[0][1]));
	sum = MultiplyAdd<K.w[1][0]>(sum, _mm256_add_epi16(Take<Odd>(v[1][0]), Take<Odd>(v[1][2])));
	sum = MultiplyAdd<K.w[1][1]>(sum, Take<Odd>(v[1][1]));
	sum = MultiplyAdd<K.w[2][0]>(sum, _mm256_add_epi16(Take<Odd>(v[2][0]), Take<Odd>(v[2][2])));
	sum = MultiplyAdd<K.w[2][1]>(sum, Take<Odd>(v[2][1]));
	return _mm256_min_epi16(_mm256_max_epi16(sum, _mm256_setzero_si256()), _mm256_set1_epi16(255));
}

// The 32 output bytes at offset j: bytes split into even and odd 16-bit lanes with masks and
// shifts rather than shuffles, and the fourth byte of each pixel taken from the input row.
template <Kernel3x3 K>
__attribute__((target("avx2"))) inline void ConvolveBlock(const uint8* const (&rows)[3],
                                                          const uint8* own, uint8* out, int32 j)
{
	__m256i v[3][3];
	for (int r = 0; r < 3; r++) {
		for (int i = 0; i < 3; i++)
			v[r][i] = _mm256_loadu_si256((const __m256i*)(rows[r] + j + 4 * (i - 1)));
	}
	__m256i even = ConvolveHalf<K, false>(v);
	__m256i odd = ConvolveHalf<K, true>(v);
	__m256i colours = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
	const __m256i fourth = _mm256_set1_epi32((int32)0xff000000u);
	__m256i alpha = _mm256_loadu_si256((const __m256i*)(own + j));
	_mm256_storeu_si256((__m256i*)(out + j), _mm256_blendv_epi8(colours, alpha, fourth));
}

// ConvolveInterior and the fourth bytes of FinishRow at once, for count >= 32: own is the
// input row of the output row (its fourth bytes are kept), from the same second pixel.
template <Kernel3x3 K>
__attribute__((target("avx2"))) void ConvolveInteriorAVX2(const uint8* above, const uint8* row,
                                                          const uint8* below, const uint8* own,
                                                          uint8* out, int32 count)
{
	const uint8* const rows[3] = {above, row, below};
	int32 j = 0;
	for (; j + 32 <= count; j += 32)
		ConvolveBlock<K>(rows, own, out, j);
	// The last block overlaps the one before: its bytes come out the same.
	if (j < count)
		ConvolveBlock<K>(rows, own, out, count - 32);
}

inline bool HasAVX2()
{
	static const bool hasAVX2 = __builtin_cpu_supports("avx2");
	return hasAVX2;
}

// Puts the input row's fourth bytes back into an output row and repeats the colours of the
// second and the last but one pixel into the first and last.
inline void FinishRow(const uint32* in, uint32* out, int32 maxX)
{
	out[0] = out[1];
	out[maxX] = out[maxX - 1];
	for (int32 x = 0; x <= maxX; x++)
		out[x] = (out[x] & 0x00ffffffu) | (in[x] & 0xff000000u);
}

// Pictures below 3 pixels in width or height: the centre follows the border rule where the
// picture is wide (or high) enough, and every coordinate of the window is clamped into it.
template <Kernel3x3 K>
void ConvolveSmall(const BBitmap* in, BBitmap* out, const PixelExtent& e)
{
	for (int32 y = 0; y <= e.maxY; y++) {
		int32 cy = e.maxY >= 2 ? std::clamp(y, 1, e.maxY - 1) : y;
		uint32* outRow = FilterRow(out, y);
		for (int32 x = 0; x <= e.maxX; x++) {
			int32 cx = e.maxX >= 2 ? std::clamp(x, 1, e.maxX - 1) : x;
			int sum[3] = {0, 0, 0};
			for (int j = -1; j <= 1; j++) {
				const uint8* r =
				    reinterpret_cast<const uint8*>(FilterRow(in, std::clamp(cy + j, 0, e.maxY)));
				for (int i = -1; i <= 1; i++) {
					const uint8* p = r + 4 * std::clamp(cx + i, 0, e.maxX);
					for (int c = 0; c < 3; c++)
						sum[c] += K.w[j + 1][i + 1] * p[c];
				}
			}
			uint32 alpha = FilterRow(in, y)[x] & 0xff000000u;
			outRow[x] = alpha | (uint32)Clamp255(sum[2]) << 16 | (uint32)Clamp255(sum[1]) << 8 |
			            (uint32)Clamp255(sum[0]);
		}
	}
}

} // namespace convolve_detail
} // namespace

template <Kernel3x3 K>
void Convolve3x3(const BBitmap* in, BBitmap** out)
{
	BBitmap* result = MakeFilterOutput(in, out);
	if (result == nullptr)
		return;
	PixelExtent e = FilterExtent(in, result);
	if (e.IsEmpty())
		return;
	if (e.maxX < 2 || e.maxY < 2) {
		convolve_detail::ConvolveSmall<K>(in, result, e);
		return;
	}
	int32 count = 4 * (e.maxX - 1);
	bool vector = count >= 32 && convolve_detail::HasAVX2();
	ForEachRow(e.maxY, [&](int32 y) {
		int32 cy = std::clamp(y, 1, e.maxY - 1);
		const uint8* above = reinterpret_cast<const uint8*>(FilterRow(in, cy - 1));
		const uint8* row = reinterpret_cast<const uint8*>(FilterRow(in, cy));
		const uint8* below = reinterpret_cast<const uint8*>(FilterRow(in, cy + 1));
		const uint32* own = FilterRow(in, y);
		uint32* outRow = FilterRow(result, y);
		if (vector) {
			convolve_detail::ConvolveInteriorAVX2<K>(above + 4, row + 4, below + 4,
			                                         reinterpret_cast<const uint8*>(own) + 4,
			                                         reinterpret_cast<uint8*>(outRow) + 4, count);
			outRow[0] = (outRow[1] & 0x00ffffffu) | (own[0] & 0xff000000u);
			outRow[e.maxX] = (outRow[e.maxX - 1] & 0x00ffffffu) | (own[e.maxX] & 0xff000000u);
		} else {
			convolve_detail::ConvolveInterior<K>(above + 4, row + 4, below + 4,
			                                     reinterpret_cast<uint8*>(outRow) + 4, count);
			convolve_detail::FinishRow(own, outRow, e.maxX);
		}
	});
}
