#include "PNGBandWriter.h"

#include "PNGRowFilters.h"

#include <PictureThreads.h>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Large enough that starting each band's matches afresh costs little compression, small enough
// to share a picture of a few megapixels among many threads.
const size_t kBandBytes = 256 * 1024;

const int kFilterCount = 5;

// Rows first … end - 1, filtered into out, one after another.
void FilterRows(const PNGRows& rows, uint32 first, uint32 end, int filter, uint8* out,
                const uint8* zeros)
{
	size_t stride = rows.rowBytes + 1;
	std::vector<uint8> trials(filter < 0 ? 2 * stride : 0);
	for (uint32 y = first; y < end; y++) {
		const uint8* row = rows.data + (size_t)y * rows.rowBytes;
		const uint8* previous = y > 0 ? row - rows.rowBytes : zeros;
		uint8* target = out + (size_t)(y - first) * stride;
		if (filter >= 0) {
			png_filter_row((uint8)filter, row, previous, rows.rowBytes, rows.bytesPerPixel,
			               target);
			continue;
		}
		// The first filter with the smallest magnitude wins, as in libpng.
		uint8* best = trials.data();
		uint8* trial = best + stride;
		uint64 bestMagnitude = UINT64_MAX;
		for (int type = 0; type < kFilterCount; type++) {
			png_filter_row((uint8)type, row, previous, rows.rowBytes, rows.bytesPerPixel, trial);
			uint64 magnitude = png_filter_magnitude(trial + 1, rows.rowBytes);
			if (magnitude < bestMagnitude) {
				bestMagnitude = magnitude;
				std::swap(best, trial);
			}
		}
		memcpy(target, best, stride);
	}
}

struct Band {
	uint32 first;
	uint32 end;
	std::vector<uint8> compressed;
	uLong adler = 1;
	bool failed = false;
};

// One libdeflate compressor per thread, kept for the level last asked for.
libdeflate_compressor* CompressorFor(int level)
{
	struct Kept {
		libdeflate_compressor* compressor = nullptr;
		int level = -1;
		~Kept() { libdeflate_free_compressor(compressor); }
	};
	static thread_local Kept kept;
	if (kept.level != level) {
		libdeflate_free_compressor(kept.compressor);
		kept.compressor = libdeflate_alloc_compressor(level);
		kept.level = kept.compressor != nullptr ? level : -1;
	}
	return kept.compressor;
}

// libdeflate always ends a stream with its last block. To let the next band follow, the last
// block is marked as not the last, and an empty stored block brings the stream to a byte
// boundary, as zlib's sync flush does. zlib's inflate, stopping at every block boundary, tells
// where the last block's header and the stream's end lie (bit positions inside bytes).
bool ContinueStream(std::vector<uint8>* stream)
{
	z_stream inflater = {};
	if (inflateInit2(&inflater, -15) != Z_OK)
		return false;
	std::vector<uint8> scratch(32 * 1024);
	inflater.next_in = stream->data();
	inflater.avail_in = (uInt)stream->size();
	// Stops after each block: with bit 64 of data_type after the last one, else before the next
	// header; the low three bits count the bits of the last byte read that are not used yet.
	size_t lastHeaderBit = 0;
	size_t endBit = 0;
	bool ended = false;
	int result;
	do {
		inflater.next_out = scratch.data();
		inflater.avail_out = (uInt)scratch.size();
		result = inflate(&inflater, Z_BLOCK);
		if (result == Z_OK && (inflater.data_type & 128) != 0) {
			size_t bit = inflater.total_in * 8 - (inflater.data_type & 7);
			if ((inflater.data_type & 64) != 0) {
				endBit = bit;
				ended = true;
			} else {
				lastHeaderBit = bit;
			}
		}
	} while (result == Z_OK);
	bool whole = result == Z_STREAM_END && ended && inflater.total_in == stream->size();
	inflateEnd(&inflater);
	if (!whole)
		return false;

	uint8& header = (*stream)[lastHeaderBit / 8];
	uint8 finalBit = (uint8)(1 << (lastHeaderBit % 8));
	if ((header & finalBit) == 0)
		return false;
	header &= (uint8)~finalBit;
	// The stored block's three header bits are zero, as the padding after the stream's end is
	// made to be; they need a byte of their own when fewer than three bits are left.
	int bitsLeft = (int)(8 - endBit % 8) % 8;
	stream->back() &= (uint8)(0xff >> bitsLeft);
	if (bitsLeft < 3)
		stream->push_back(0);
	const uint8 emptyStoredLength[4] = {0x00, 0x00, 0xff, 0xff};
	stream->insert(stream->end(), emptyStoredLength, emptyStoredLength + 4);
	return true;
}

// The band's rows filtered, in a buffer of the thread's own, and compressed into a raw deflate
// stream; all but the last band continue into the next. The bands are not primed with the bytes
// before them (libdeflate has no dictionary): a band starts matching afresh, which costs a
// fraction of a percent at this band size.
void FilterAndCompress(const PNGRows& rows, int filter, int level, bool last, const uint8* zeros,
                       Band* band)
{
	static thread_local std::vector<uint8> filtered;
	size_t length = (size_t)(band->end - band->first) * (rows.rowBytes + 1);
	filtered.resize(length);
	FilterRows(rows, band->first, band->end, filter, filtered.data(), zeros);
	const uint8* start = filtered.data();
	band->adler = libdeflate_adler32(1, start, length);
	libdeflate_compressor* compressor = CompressorFor(level);
	if (compressor == nullptr) {
		band->failed = true;
		return;
	}
	band->compressed.resize(libdeflate_deflate_compress_bound(compressor, length) + 5);
	size_t size = libdeflate_deflate_compress(compressor, start, length,
	                                          band->compressed.data(), band->compressed.size());
	band->compressed.resize(size);
	band->failed = size == 0 || (!last && !ContinueStream(&band->compressed));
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
	std::vector<uint8> zeros(rows.rowBytes, 0);
	uint32 bandRows = (uint32)std::max<size_t>(1, kBandBytes / stride);
	std::vector<Band> bands;
	for (uint32 first = 0; first < rows.height; first += bandRows)
		bands.push_back({first, std::min(rows.height, first + bandRows), {}, 1, false});

	BPrivate::run_in_parallel((int32)bands.size(), [&](int32 i) {
		FilterAndCompress(rows, filter, level, i + 1 == (int32)bands.size(), zeros.data(),
		                  &bands[i]);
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
