#include "PNGBandWriter.h"

#include "PNGRowFilters.h"

#include <PictureThreads.h>

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Large enough that priming and flushing cost little compression, small enough to share a
// picture of a few megapixels among many threads.
const size_t kBandBytes = 256 * 1024;
const size_t kWindow = 32 * 1024;

enum { kNone, kSub, kUp, kAverage, kPaeth, kFilterCount };

// One row through one filter: out[0] is the filter type, out[1 …] the filtered bytes. previous
// is the row above (zeros above the first).
void FilterRow(int type, const uint8* row, const uint8* previous, size_t length, int bpp,
               uint8* out)
{
	out[0] = (uint8)type;
	uint8* filtered = out + 1;
	for (size_t i = 0; i < length; i++) {
		int a = i >= (size_t)bpp ? row[i - bpp] : 0;
		int b = previous[i];
		int c = i >= (size_t)bpp ? previous[i - bpp] : 0;
		int predicted = 0;
		switch (type) {
		case kSub:
			predicted = a;
			break;
		case kUp:
			predicted = b;
			break;
		case kAverage:
			predicted = (a + b) / 2;
			break;
		case kPaeth:
			predicted = png_paeth(a, b, c);
			break;
		}
		filtered[i] = (uint8)(row[i] - predicted);
	}
}

// The bytes read as signed values, summed by magnitude: libpng's measure of a good filter.
uint64 Magnitude(const uint8* filtered, size_t length)
{
	uint64 sum = 0;
	for (size_t i = 0; i < length; i++)
		sum += filtered[i] < 128 ? filtered[i] : 256 - filtered[i];
	return sum;
}

void FilterRows(const PNGRows& rows, uint32 first, uint32 end, int filter, uint8* out,
                const uint8* zeros)
{
	size_t stride = rows.rowBytes + 1;
	std::vector<uint8> trial(filter < 0 ? stride : 0);
	for (uint32 y = first; y < end; y++) {
		const uint8* row = rows.data + (size_t)y * rows.rowBytes;
		const uint8* previous = y > 0 ? row - rows.rowBytes : zeros;
		uint8* target = out + (size_t)y * stride;
		if (filter >= 0) {
			FilterRow(filter, row, previous, rows.rowBytes, rows.bytesPerPixel, target);
			continue;
		}
		uint64 best = UINT64_MAX;
		for (int type = kNone; type < kFilterCount; type++) {
			FilterRow(type, row, previous, rows.rowBytes, rows.bytesPerPixel, trial.data());
			uint64 magnitude = Magnitude(trial.data() + 1, rows.rowBytes);
			if (magnitude < best) {
				best = magnitude;
				memcpy(target, trial.data(), stride);
			}
		}
	}
}

struct Band {
	uint32 first;
	uint32 end;
	std::vector<uint8> compressed;
	uLong adler = 1;
	bool failed = false;
};

// A raw deflate stream of the band's filtered bytes, primed with what comes before them; all but
// the last band end with a sync flush, so the next one starts on a byte boundary.
void Compress(const uint8* filtered, size_t stride, int level, int strategy, bool last, Band* band)
{
	const uint8* start = filtered + (size_t)band->first * stride;
	size_t length = (size_t)(band->end - band->first) * stride;
	band->adler = adler32(0L, Z_NULL, 0);
	band->adler = adler32_z(band->adler, start, length);
	z_stream stream = {};
	if (deflateInit2(&stream, level, Z_DEFLATED, -15, 8, strategy) != Z_OK) {
		band->failed = true;
		return;
	}
	size_t before = std::min(kWindow, (size_t)band->first * stride);
	if (before > 0 && deflateSetDictionary(&stream, start - before, (uInt)before) != Z_OK)
		band->failed = true;
	band->compressed.resize(deflateBound(&stream, length) + 16);
	stream.next_in = const_cast<Bytef*>(start);
	stream.avail_in = (uInt)length;
	stream.next_out = band->compressed.data();
	stream.avail_out = (uInt)band->compressed.size();
	int result = deflate(&stream, last ? Z_FINISH : Z_SYNC_FLUSH);
	if (result != (last ? Z_STREAM_END : Z_OK) || stream.avail_in != 0)
		band->failed = true;
	band->compressed.resize(stream.total_out);
	deflateEnd(&stream);
}

uint8 HeaderLevelFlags(int level)
{
	// The zlib header's FLEVEL, and the check bits that make the header a multiple of 31.
	if (level <= 1)
		return 0x01;
	if (level <= 5)
		return 0x5e;
	if (level == 6 || level < 0)
		return 0x9c;
	return 0xda;
}

} // namespace

void png_write_bands(png_structp png, const PNGRows& rows, int filter, int level)
{
	size_t stride = rows.rowBytes + 1;
	std::vector<uint8> filtered(stride * rows.height);
	std::vector<uint8> zeros(rows.rowBytes, 0);
	uint32 bandRows = (uint32)std::max<size_t>(1, kBandBytes / stride);
	std::vector<Band> bands;
	for (uint32 first = 0; first < rows.height; first += bandRows)
		bands.push_back({first, std::min(rows.height, first + bandRows), {}, 1, false});

	BPrivate::run_in_parallel((int32)bands.size(), [&](int32 i) {
		FilterRows(rows, bands[i].first, bands[i].end, filter, filtered.data(), zeros.data());
	});
	// Filtered rows deflate best as zlib's filtered data; plain rows as anything else.
	int strategy = filter == kNone ? Z_DEFAULT_STRATEGY : Z_FILTERED;
	BPrivate::run_in_parallel((int32)bands.size(), [&](int32 i) {
		Compress(filtered.data(), stride, level, strategy, i + 1 == (int32)bands.size(), &bands[i]);
	});

	uLong adler = adler32(0L, Z_NULL, 0);
	for (const Band& band : bands) {
		if (band.failed)
			png_error(png, "compression failed");
		adler = adler32_combine(adler, band.adler, (z_off_t)((band.end - band.first) * stride));
	}
	uint8 header[2] = {0x78, HeaderLevelFlags(level)};
	uint8 trailer[4] = {(uint8)(adler >> 24), (uint8)(adler >> 16), (uint8)(adler >> 8),
	                    (uint8)adler};
	// One IDAT chunk per band: the header rides on the first, the check value on the last.
	for (size_t i = 0; i < bands.size(); i++) {
		std::vector<uint8>& data = bands[i].compressed;
		if (i == 0)
			data.insert(data.begin(), header, header + 2);
		if (i + 1 == bands.size())
			data.insert(data.end(), trailer, trailer + 4);
		png_write_chunk(png, (png_const_bytep) "IDAT", data.data(), data.size());
	}
	png_write_chunk(png, (png_const_bytep) "IEND", NULL, 0);
}
