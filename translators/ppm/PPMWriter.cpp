/*
 * Turns a native bitmap into one of the six Netpbm kinds, P1 to P6. ppm_write settles the format
 * and the number style from the settings, writes the text header, then handles the picture a row
 * at a time: a row is packed into one reused buffer, which goes out as raw bytes or as decimal
 * numbers through TextRow. A failed read or write ends the job at once, leaving what was already
 * written in the destination.
 */
#include "PPMWriter.h"

#include "PPMSettings.h"

#include <BitsReader.h>
#include <DataIO.h>
#include <WriterMetadata.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace {

// Plain files keep their lines under 70 characters, as the format asks.
class TextRow {
public:
	void Add(uint32 value, bool separated)
	{
		char number[8];
		int length = snprintf(number, sizeof(number), "%u", (unsigned)value);
		// The extra 1 counts the space that may precede the number. With 66 characters on the
		// line, 255 still fits and ends at 70; with 67 it starts a new line.
		if (fLine + length + 1 > 70) {
			fText += '\n';
			fLine = 0;
		} else if (separated && fLine > 0) {
			fText += ' ';
			fLine++;
		}
		fText.append(number, length);
		fLine += length;
	}

	// Ends the line, so a new picture row starts on a fresh one, and empties the buffer even when
	// the write fails.
	status_t Flush(BPositionIO* destination)
	{
		fText += '\n';
		fLine = 0;
		ssize_t written = destination->Write(fText.data(), fText.size());
		bool ok = written == (ssize_t)fText.size();
		fText.clear();
		return ok ? B_OK : B_IO_ERROR;
	}

private:
	std::string fText;
	int fLine = 0;
};

} // namespace

status_t ppm_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	// The format holds no colour profile: the picture is written in sRGB.
	WriterMetadata(ioExtension, false).AcceptGrayPixels(&reader);
	WriterMetadata::ConvertToSRGB(ioExtension, &reader);
	std::vector<int32> settings = ppm_settings().Snapshot(ioExtension);
	int format = settings[kPPMFormat];
	if (format == kPPMAuto)
		format = reader.IsGray() ? kPPMGraymap : kPPMPixmap;
	bool ascii = settings[kPPMAscii] != 0;
	// Plain kinds are 1 to 3 and raw ones lie 3 higher: a raw graymap gives 2 + 3 = 5, so "P5".
	int kind = (format == kPPMBitmap ? 1 : format == kPPMGraymap ? 2 : 3) + (ascii ? 0 : 3);

	int32 width = reader.Width();
	int32 height = reader.Height();
	char header[64];
	int length =
	    format == kPPMBitmap
	        ? snprintf(header, sizeof(header), "P%d\n%d %d\n", kind, (int)width, (int)height)
	        : snprintf(header, sizeof(header), "P%d\n%d %d\n255\n", kind, (int)width, (int)height);
	if (destination->Write(header, length) != length)
		return B_IO_ERROR;

	// Bitmap rows are padded to whole bytes: a width of 10 takes (10 + 7) / 8 = 2 bytes.
	size_t rowSize = format == kPPMBitmap    ? ((size_t)width + 7) / 8
	                 : format == kPPMGraymap ? (size_t)width
	                                         : (size_t)width * 3;
	std::unique_ptr<uint8[]> raw(new (std::nothrow) uint8[rowSize]);
	if (raw == nullptr)
		return B_NO_MEMORY;
	TextRow text;
	for (int32 y = 0; y < height; y++) {
		const uint8* in = format == kPPMPixmap ? reader.Row(y) : reader.GrayRow(y);
		if (in == nullptr)
			return B_ILLEGAL_DATA;
		uint8* out = raw.get();
		if (format == kPPMBitmap) {
			// The loop only sets bits for dark pixels, so bits left from the previous row must be
			// cleared first.
			memset(out, 0, rowSize);
			for (int32 x = 0; x < width; x++) {
				if (in[x] < 128)
					out[x >> 3] |= (uint8)(0x80 >> (x & 7)); // 1 is black
			}
		} else if (format == kPPMGraymap) {
			memcpy(out, in, rowSize);
		} else {
			for (int32 x = 0; x < width; x++) {
				// Native pixels are stored blue first; the file wants red, green, blue, without
				// the fourth byte.
				out[x * 3 + 0] = in[x * 4 + 2];
				out[x * 3 + 1] = in[x * 4 + 1];
				out[x * 3 + 2] = in[x * 4 + 0];
			}
		}
		if (!ascii) {
			if (destination->Write(out, rowSize) != (ssize_t)rowSize)
				return B_IO_ERROR;
			continue;
		}
		if (format == kPPMBitmap) {
			for (int32 x = 0; x < width; x++)
				text.Add((out[x >> 3] >> (7 - (x & 7))) & 1, true);
		} else {
			for (size_t i = 0; i < rowSize; i++)
				text.Add(out[i], true);
		}
		status = text.Flush(destination);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}
