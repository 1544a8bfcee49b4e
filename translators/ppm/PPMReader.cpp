/*
 * Decodes the six portable anymap kinds into B_RGB32 rows. Both entry points wrap the source in an
 * Input, starting at its current position, and parse the header with readHeader; ppm_identify
 * stops there and reports the matching format. ppm_read goes on to check the size against the
 * pixel limit and the file, then fills, converts and commits one row at a time. Raw kinds (4 to 6)
 * read a whole row of bytes first, plain kinds (1 to 3) parse each sample from text.
 */
#include "PPMReader.h"

#include "PPMFormats.h"

#include <BitsWriter.h>
#include <DataIO.h>
#include <PixelLimit.h>
#include <ReaderSupport.h>

#include <cstring>
#include <memory>
#include <new>

namespace {

// Buffered reading from the source, byte by byte or in blocks.
class Input {
public:
	// Reads with ReadAt from its own offset, so the position of the source itself stays where it
	// was.
	Input(BPositionIO* source, off_t start) : fSource(source), fPosition(start) {}

	// Takes the next byte, or returns -1 at the end of the data or on a read error. Peek does the
	// same without consuming it.
	int Get()
	{
		if (fIndex == fLength && !Fill())
			return -1;
		return fBuffer[fIndex++];
	}

	int Peek()
	{
		if (fIndex == fLength && !Fill())
			return -1;
		return fBuffer[fIndex];
	}

	// Where the next byte comes from in the source.
	off_t Position() const { return fPosition - (off_t)(fLength - fIndex); }

	bool Read(uint8* out, size_t size)
	{
		// Drains what is buffered, then refills, so a block may be larger than the buffer. On
		// failure part of out may already be written.
		while (size > 0) {
			if (fIndex == fLength && !Fill())
				return false;
			size_t part = std::min(size, fLength - fIndex);
			memcpy(out, fBuffer + fIndex, part);
			fIndex += part;
			out += part;
			size -= part;
		}
		return true;
	}

private:
	// Called only when the buffer is used up, since it overwrites the contents. fPosition then
	// points just past the buffered bytes, which is why Position() subtracts the unread ones:
	// 16384 read from offset 0 with 15 consumed gives 15.
	bool Fill()
	{
		ssize_t got = fSource->ReadAt(fPosition, fBuffer, sizeof(fBuffer));
		if (got <= 0)
			return false;
		fPosition += got;
		fIndex = 0;
		fLength = (size_t)got;
		return true;
	}

	BPositionIO* fSource;
	off_t fPosition;
	uint8 fBuffer[16384];
	size_t fIndex = 0;
	size_t fLength = 0;
};

bool isSpace(int c)
{
	return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// Skips white space and comments (from '#' to the end of the line).
void skipSpace(Input& input)
{
	for (;;) {
		int c = input.Peek();
		if (c == '#') {
			// The first Get returns the '#' again, as it was only peeked at. The line end is
			// consumed too; at the end of the data the outer loop sees -1 and returns.
			while (c != -1 && c != '\n' && c != '\r')
				c = input.Get();
		} else if (isSpace(c)) {
			input.Get();
		} else {
			return;
		}
	}
}

// Reads a decimal number of at most limit, skipping space and comments before it. The character
// after the last digit stays unread, which readHeader relies on for the separator. *value is set
// only on success.
bool readNumber(Input& input, uint32 limit, uint32* value)
{
	skipSpace(input);
	int c = input.Peek();
	if (c < '0' || c > '9')
		return false;
	uint64 number = 0;
	while (c >= '0' && c <= '9') {
		number = number * 10 + (uint32)(c - '0');
		// Checked after each digit, so number cannot overflow however many digits follow: with
		// limit 65535, "65536" fails at its last digit.
		if (number > limit)
			return false;
		input.Get();
		c = input.Peek();
	}
	*value = (uint32)number;
	return true;
}

struct Header {
	int kind = 0; // 1 … 6, the digit of the magic
	uint32 width = 0;
	uint32 height = 0;
	uint32 maximum = 1;
};

// B_NO_TRANSLATOR means the magic does not match, B_ILLEGAL_DATA that it does but the rest of the
// header is bad. The callers fold these differently: ppm_identify reports both as B_NO_TRANSLATOR,
// ppm_read both as B_ILLEGAL_DATA.
status_t readHeader(Input& input, Header* h)
{
	if (input.Get() != 'P')
		return B_NO_TRANSLATOR;
	int digit = input.Get();
	if (digit < '1' || digit > '6' || !isSpace(input.Peek()))
		return B_NO_TRANSLATOR;
	h->kind = digit - '0';
	if (!readNumber(input, INT32_MAX, &h->width) || !readNumber(input, INT32_MAX, &h->height))
		return B_ILLEGAL_DATA;
	// Bitmaps have no maximum in their header and keep the default of 1.
	if (h->kind != 1 && h->kind != 4) {
		if (!readNumber(input, 65535, &h->maximum) || h->maximum == 0)
			return B_ILLEGAL_DATA;
	}
	// One white space character separates the header from raw data.
	if (!isSpace(input.Get()))
		return B_ILLEGAL_DATA;
	if (h->width == 0 || h->height == 0)
		return B_ILLEGAL_DATA;
	return B_OK;
}

// The indexes depend on the row order of kPPMInputFormats: pixmap, graymap, bitmap.
const translation_format& formatOf(int kind)
{
	switch (kind) {
	case 1:
	case 4:
		return kPPMInputFormats[2];
	case 2:
	case 5:
		return kPPMInputFormats[1];
	default:
		return kPPMInputFormats[0];
	}
}

} // namespace

status_t ppm_identify(BPositionIO* source, translator_info* outInfo)
{
	Input input(source, source->Position());
	Header header;
	status_t status = readHeader(input, &header);
	if (status != B_OK)
		return B_NO_TRANSLATOR;
	BPrivate::set_translator_info(formatOf(header.kind), outInfo);
	return B_OK;
}

status_t ppm_read(BPositionIO* source, BPositionIO* destination)
{
	std::unique_ptr<Input> input(new (std::nothrow) Input(source, source->Position()));
	if (input == nullptr)
		return B_NO_MEMORY;
	Header h;
	status_t status = readHeader(*input, &h);
	if (status != B_OK)
		return status == B_NO_TRANSLATOR ? B_ILLEGAL_DATA : status;
	if (BPrivate::check_pixel_limit(h.width, h.height) != B_OK)
		return B_ILLEGAL_DATA;

	int channels = h.kind == 3 || h.kind == 6 ? 3 : 1;
	int sampleBytes = h.maximum > 255 ? 2 : 1;
	// P4 packs 8 pixels a byte and pads each row to a whole byte, so 10 pixels take 2 bytes. A P6
	// row of 10 pixels with a maximum of 65535 takes 10 * 3 * 2 = 60.
	size_t rawRowSize = h.kind == 4 ? (h.width + 7) / 8 : (size_t)h.width * channels * sampleBytes;
	// Raw data shorter than the header promises is refused before the picture is allocated;
	// plain data needs at least a character per sample.
	off_t fileSize = 0;
	uint64 minimum = h.kind >= 4 ? (uint64)rawRowSize * h.height
	                             : (uint64)h.width * h.height * (h.kind == 1 ? 1 : channels);
	// For a 4 by 2 P6 picture with 8-bit samples whose data starts at byte 11, 11 + 24 = 35 bytes
	// are needed. When the size is unknown the check is skipped, and missing data shows up while
	// reading rows.
	if (source->GetSize(&fileSize) == B_OK &&
	    (uint64)input->Position() + minimum > (uint64)fileSize)
		return B_ILLEGAL_DATA;

	BitsWriter writer(destination);
	status = writer.Begin((int32)h.width, (int32)h.height, B_RGB32);
	if (status != B_OK)
		return status;
	std::unique_ptr<uint8[]> raw;
	if (h.kind >= 4) {
		raw.reset(new (std::nothrow) uint8[rawRowSize]);
		if (raw == nullptr)
			return B_NO_MEMORY;
	}
	// With maximum 15 a sample of 7 becomes 7 * 255 / 15 = 119.
	uint8 scale[256];
	for (uint32 v = 0; v < 256; v++)
		scale[v] = (uint8)(std::min(v, h.maximum) * 255 / h.maximum);
	auto to8 = [&](uint32 v) -> uint8 {
		// Samples above the stated maximum count as the maximum, which keeps the result within
		// 255.
		if (v > h.maximum)
			v = h.maximum;
		if (v < 256 && h.maximum < 256)
			return scale[v];
		// Adding half the maximum rounds to nearest: 32768 of 65535 gives 128. The largest
		// product, 65535 * 255, fits in 32 bits.
		return (uint8)((v * 255 + h.maximum / 2) / h.maximum);
	};

	for (uint32 y = 0; y < h.height; y++) {
		uint8* row = writer.Row((int32)y);
		if (row == nullptr)
			return B_NO_MEMORY;
		if (h.kind >= 4 && !input->Read(raw.get(), rawRowSize))
			return B_ILLEGAL_DATA;
		for (uint32 x = 0; x < h.width; x++) {
			uint8* out = row + (size_t)x * 4;
			uint8 sample[3];
			if (h.kind == 1 || h.kind == 4) {
				int bit;
				if (h.kind == 4) {
					// The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by
					// 5.
					bit = (raw[x >> 3] >> (7 - (x & 7))) & 1;
				} else {
					skipSpace(*input);
					// Takes a single character because P1 digits may stand together; readNumber
					// would take "0110" as one number.
					int c = input->Get();
					if (c != '0' && c != '1')
						return B_ILLEGAL_DATA;
					bit = c - '0';
				}
				sample[0] = bit ? 0 : 255; // 1 is black
				out[0] = out[1] = out[2] = sample[0];
			} else {
				for (int c = 0; c < channels; c++) {
					uint32 v;
					if (h.kind >= 4) {
						const uint8* p = raw.get() + ((size_t)x * channels + c) * sampleBytes;
						// Two-byte samples are stored most significant byte first.
						v = sampleBytes == 2 ? (uint32)(p[0] << 8 | p[1]) : p[0];
					} else if (!readNumber(*input, 65535, &v)) {
						return B_ILLEGAL_DATA;
					}
					sample[c] = to8(v);
				}
				if (channels == 1) {
					out[0] = out[1] = out[2] = sample[0];
				} else {
					// The file has red first, the native format blue first.
					out[0] = sample[2];
					out[1] = sample[1];
					out[2] = sample[0];
				}
			}
			out[3] = 255;
		}
		status = writer.CommitRow((int32)y);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}
