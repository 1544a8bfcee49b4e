/*
 * Encodes a bitmap entirely in memory, then writes the result in one go. The rows are gathered
 * into one packed buffer, the encoder is given basic information, colour encoding, boxes and frame
 * options in that order, and its output is drained into a growing buffer. Settings choose between
 * lossless coding and a distance derived from the quality. An encoder error returns before
 * anything reaches the destination.
 */
#include "JXLWriter.h"

#include "JXLLibrary.h"
#include "JXLMetadata.h"
#include "JXLSettings.h"

#include <BitsReader.h>
#include <CpuCount.h>
#include <DataIO.h>
#include <WriterMetadata.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

struct EncoderDestroy {
	void operator()(JxlEncoder* encoder) const { libjxl().JxlEncoderDestroy(encoder); }
};

struct RunnerDestroy {
	void operator()(void* runner) const { libjxl().JxlThreadParallelRunnerDestroy(runner); }
};

// Quality 0 … 99 onto the butteraugli distance, as cjxl maps its --quality.
float DistanceFor(int32 quality)
{
	// Quality 90 gives 0.1 + 10 * 0.09 = 1.0, and 30 gives 6.4.
	if (quality >= 30)
		return 0.1f + (100 - quality) * 0.09f;
	// Below 30 the distance grows exponentially: quality 20 gives 6.4 + 2.5^2 / 6.25 = 7.4.
	return 6.4f + std::pow(2.5f, (30 - quality) / 5.0f) / 6.25f;
}

} // namespace

status_t jxl_write(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination)
{
	if (libjxl().Check() != B_OK)
		return libjxl().Status();
	BitsReader reader(source);
	status_t status = reader.ReadHeader();
	if (status != B_OK)
		return status;
	std::vector<int32> settings = jxl_settings().Snapshot(ioExtension);
	WriterMetadata metadata(ioExtension, settings[kJXLKeepMetadata] != 0);
	metadata.Prepare(
	    &reader, WriterMetadata::kExif | WriterMetadata::kXmp | WriterMetadata::kProfile, false);
	int32 width = reader.Width(), height = reader.Height();
	bool lossless = settings[kJXLQuality] == 100;
	bool alpha = reader.HasAlpha();
	int channels = alpha ? 4 : 3;

	// The cast comes first so that the product is computed in size_t, not in 32 bits; a failed
	// allocation yields null rather than an exception.
	std::unique_ptr<uint8[]> pixels(new (std::nothrow) uint8[(size_t)width * height * channels]);
	if (pixels == NULL)
		return B_NO_MEMORY;
	size_t rowSize = (size_t)width * channels;
	for (int32 y = 0; y < height; y++) {
		const uint8* row = reader.RGBRow(y, alpha);
		if (row == NULL)
			return B_ILLEGAL_DATA;
		// Rows are packed without padding, matching the alignment of 0 in the pixel format given
		// to the encoder below.
		memcpy(pixels.get() + y * rowSize, row, rowSize);
	}

	// The encoder's threads, made before the encoder and so gone only after it.
	std::unique_ptr<void, RunnerDestroy> runner(
	    libjxl().JxlThreadParallelRunnerCreate(NULL, (size_t)BPrivate::usable_cpu_count()));
	std::unique_ptr<JxlEncoder, EncoderDestroy> encoder(libjxl().JxlEncoderCreate(NULL));
	if (encoder == NULL)
		return B_NO_MEMORY;
	if (runner == NULL ||
	    libjxl().JxlEncoderSetParallelRunner(encoder.get(), libjxl().JxlThreadParallelRunner,
	                                         runner.get()) != JXL_ENC_SUCCESS)
		return B_NO_MEMORY;
	JxlBasicInfo info;
	libjxl().JxlEncoderInitBasicInfo(&info);
	info.xsize = (uint32_t)width;
	info.ysize = (uint32_t)height;
	info.bits_per_sample = 8;
	info.num_color_channels = 3;
	info.alpha_bits = alpha ? 8 : 0;
	info.num_extra_channels = alpha ? 1 : 0;
	// Lossless pictures keep their RGB values; lossy ones are coded in the encoder's own space.
	info.uses_original_profile = lossless ? JXL_TRUE : JXL_FALSE;
	// Must follow the assignment above: a picture with a profile keeps its original colour space
	// even when coded lossily.
	jxl_describe(&info, metadata);
	if (libjxl().JxlEncoderSetBasicInfo(encoder.get(), &info) != JXL_ENC_SUCCESS ||
	    jxl_add_metadata(encoder.get(), metadata) != B_OK)
		return B_ERROR;
	JxlEncoderFrameSettings* frame = libjxl().JxlEncoderFrameSettingsCreate(encoder.get(), NULL);
	if (frame == NULL ||
	    libjxl().JxlEncoderFrameSettingsSetOption(frame, JXL_ENC_FRAME_SETTING_EFFORT,
	                                              settings[kJXLEffort]) != JXL_ENC_SUCCESS)
		return B_ERROR;
	JxlEncoderStatus set =
	    lossless ? libjxl().JxlEncoderSetFrameLossless(frame, JXL_TRUE)
	             : libjxl().JxlEncoderSetFrameDistance(frame, DistanceFor(settings[kJXLQuality]));
	if (set != JXL_ENC_SUCCESS)
		return B_ERROR;
	JxlPixelFormat format = {(uint32_t)channels, JXL_TYPE_UINT8, JXL_NATIVE_ENDIAN, 0};
	if (libjxl().JxlEncoderAddImageFrame(frame, &format, pixels.get(),
	                                     (size_t)width * height * channels) != JXL_ENC_SUCCESS)
		return B_ERROR;
	// Announces that no more frames or boxes come, so the encoder can finish the file and report
	// success.
	libjxl().JxlEncoderCloseInput(encoder.get());

	std::vector<uint8> output(64 * 1024);
	size_t used = 0;
	for (;;) {
		// The position is kept as an offset and the pointer is rebuilt on each pass, because
		// resizing may move the buffer. When 64 KiB fill up, the buffer becomes 128 KiB and output
		// continues at the same offset.
		uint8* next = output.data() + used;
		size_t available = output.size() - used;
		JxlEncoderStatus result =
		    libjxl().JxlEncoderProcessOutput(encoder.get(), &next, &available);
		used = (size_t)(next - output.data());
		if (result == JXL_ENC_SUCCESS)
			break;
		if (result != JXL_ENC_NEED_MORE_OUTPUT)
			return B_ERROR;
		output.resize(output.size() * 2);
	}
	// A short write counts as a failure too.
	ssize_t written = destination->Write(output.data(), used);
	return written == (ssize_t)used ? B_OK : B_IO_ERROR;
}
