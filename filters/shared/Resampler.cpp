#include "Resampler.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>
#include <vector>

namespace {

const double kLobes = 3;

double Lanczos3(double x)
{
	if (x == 0)
		return 1;
	if (x <= -kLobes || x >= kLobes)
		return 0;
	double px = M_PI * x;
	return kLobes * std::sin(px) * std::sin(px / kLobes) / (px * px);
}

// The input samples and weights of every output sample along one axis.
struct Contributions {
	int32 taps = 0;             // the most inputs one output takes
	std::vector<int32> first;   // per output: the first input
	std::vector<int32> count;   // per output: how many inputs
	std::vector<float> weights; // per output: taps weights, summing to 1

	Contributions(int32 inSize, int32 outSize)
	{
		double scale = (double)outSize / inSize;
		// Shrinking widens the filter over the inputs one output covers.
		double stretch = std::min(1.0, scale);
		double support = kLobes / stretch;
		taps = (int32)std::ceil(support * 2) + 1;
		first.resize(outSize);
		count.resize(outSize);
		weights.assign((size_t)outSize * taps, 0.0f);
		std::vector<double> w(taps);
		for (int32 i = 0; i < outSize; i++) {
			double centre = (i + 0.5) / scale;
			int32 from = std::max<int32>(0, (int32)std::floor(centre - support));
			int32 to = std::min<int32>(inSize - 1, (int32)std::ceil(centre + support));
			to = std::min(to, from + taps - 1);
			double sum = 0;
			for (int32 j = from; j <= to; j++) {
				w[j - from] = Lanczos3((j + 0.5 - centre) * stretch);
				sum += w[j - from];
			}
			first[i] = from;
			count[i] = to - from + 1;
			float* out = &weights[(size_t)i * taps];
			for (int32 j = 0; j < count[i]; j++)
				out[j] = (float)(sum != 0 ? w[j] / sum : (j == 0));
		}
	}
};

// One input row as floats B, G, R, A, with the colours premultiplied by alpha when there is
// alpha (opaque pixels otherwise).
void LoadRow(const uint8* in, int32 width, bool alpha, float* out)
{
	for (int32 x = 0; x < width; x++, in += 4, out += 4) {
		float a = alpha ? in[3] : 255.0f;
		float f = a * (1.0f / 255.0f);
		out[0] = in[0] * f;
		out[1] = in[1] * f;
		out[2] = in[2] * f;
		out[3] = a;
	}
}

void FilterRowHorizontally(const float* in, const Contributions& c, int32 width, float* out)
{
	for (int32 x = 0; x < width; x++, out += 4) {
		const float* p = in + (size_t)c.first[x] * 4;
		const float* w = &c.weights[(size_t)x * c.taps];
		float b = 0, g = 0, r = 0, a = 0;
		for (int32 k = 0; k < c.count[x]; k++, p += 4) {
			b += w[k] * p[0];
			g += w[k] * p[1];
			r += w[k] * p[2];
			a += w[k] * p[3];
		}
		out[0] = b;
		out[1] = g;
		out[2] = r;
		out[3] = a;
	}
}

uint8 Clamped(float value)
{
	return value <= 0 ? 0 : value >= 255 ? 255 : (uint8)(value + 0.5f);
}

void StoreRow(const float* in, int32 width, bool alpha, uint8* out)
{
	for (int32 x = 0; x < width; x++, in += 4, out += 4) {
		float a = in[3];
		if (!alpha) {
			out[0] = Clamped(in[0]);
			out[1] = Clamped(in[1]);
			out[2] = Clamped(in[2]);
			out[3] = 255;
			continue;
		}
		uint8 stored = Clamped(a);
		float f = stored == 0 ? 0 : 255.0f / a;
		out[0] = Clamped(in[0] * f);
		out[1] = Clamped(in[1] * f);
		out[2] = Clamped(in[2] * f);
		out[3] = stored;
	}
}

} // namespace

void FitInside(int32 width, int32 height, int32 maxWidth, int32 maxHeight, bool enlarge,
               int32* fittedWidth, int32* fittedHeight)
{
	*fittedWidth = width;
	*fittedHeight = height;
	if (width <= 0 || height <= 0 || maxWidth <= 0 || maxHeight <= 0)
		return;
	double scale = std::min((double)maxWidth / width, (double)maxHeight / height);
	if (scale >= 1 && !enlarge)
		return;
	// The side that sets the scale gets its bound exactly; the other is rounded.
	bool byWidth = (double)maxWidth / width <= (double)maxHeight / height;
	*fittedWidth = byWidth ? maxWidth : std::max<int32>(1, (int32)std::lround(width * scale));
	*fittedHeight = byWidth ? std::max<int32>(1, (int32)std::lround(height * scale)) : maxHeight;
}

BBitmap* ResampleBitmap(const BBitmap* in, int32 width, int32 height)
{
	if (in == NULL || width <= 0 || height <= 0)
		return NULL;
	color_space space = in->ColorSpace();
	if (space != B_RGB32 && space != B_RGBA32)
		return NULL;
	int32 inWidth = in->Bounds().IntegerWidth() + 1;
	int32 inHeight = in->Bounds().IntegerHeight() + 1;
	if (inWidth <= 0 || inHeight <= 0 || in->BytesPerRow() < inWidth * 4)
		return NULL;
	std::unique_ptr<BBitmap> out(new (std::nothrow)
	                                 BBitmap(BRect(0, 0, width - 1, height - 1), space));
	if (out == NULL || out->InitCheck() != B_OK)
		return NULL;
	bool alpha = space == B_RGBA32;
	Contributions across(inWidth, width);
	Contributions down(inHeight, height);

	// Rows filtered across, kept in a ring as long as an output row may need them: output rows
	// take input rows in increasing order, at most down.taps at a time.
	int32 ringSize = down.taps;
	std::vector<float> loaded((size_t)inWidth * 4);
	std::vector<float> ring((size_t)ringSize * width * 4);
	std::vector<float> sum((size_t)width * 4);
	int32 nextRow = 0; // the first input row not yet filtered across
	const uint8* bits = (const uint8*)in->Bits();
	for (int32 y = 0; y < height; y++) {
		int32 first = down.first[y];
		int32 last = first + down.count[y] - 1;
		nextRow = std::max(nextRow, first);
		for (; nextRow <= last; nextRow++) {
			LoadRow(bits + (size_t)nextRow * in->BytesPerRow(), inWidth, alpha, loaded.data());
			FilterRowHorizontally(loaded.data(), across, width,
			                      &ring[(size_t)(nextRow % ringSize) * width * 4]);
		}
		std::fill(sum.begin(), sum.end(), 0.0f);
		const float* w = &down.weights[(size_t)y * down.taps];
		for (int32 k = 0; k < down.count[y]; k++) {
			const float* row = &ring[(size_t)((first + k) % ringSize) * width * 4];
			float weight = w[k];
			for (size_t i = 0; i < sum.size(); i++)
				sum[i] += weight * row[i];
		}
		StoreRow(sum.data(), width, alpha, (uint8*)out->Bits() + (size_t)y * out->BytesPerRow());
	}
	return out.release();
}
