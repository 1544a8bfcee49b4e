/*
 * Copies metadata chunks out of a WebP file and wraps an encoded picture with new ones. Reading
 * goes through a demuxer and yields blocks that own their bytes. Writing hands the picture and the
 * non-empty blocks to a muxer, assembles the whole file in memory and sends it out in one write.
 */
#include "WebPMetadata.h"

#include <DataIO.h>
#include <ExifTags.h>
#include <SRGBConverter.h>
#include <WriterMetadata.h>

#include <webp/demux.h>
#include <webp/mux.h>

#include <cstring>
#include <memory>

namespace {

struct DemuxDelete {
	void operator()(WebPDemuxer* demuxer) const { WebPDemuxDelete(demuxer); }
};

struct MuxDelete {
	void operator()(WebPMux* mux) const { WebPMuxDelete(mux); }
};

// Returns the first chunk with this name, or an empty block if there is none. The bytes are copied
// because the iterator only points into the file's data.
MetadataBlock chunk(WebPDemuxer* demuxer, const char* fourcc)
{
	WebPChunkIterator iterator;
	MetadataBlock block;
	if (WebPDemuxGetChunk(demuxer, fourcc, 1, &iterator)) {
		block.assign(iterator.chunk.bytes, iterator.chunk.bytes + iterator.chunk.size);
		WebPDemuxReleaseChunkIterator(&iterator);
	}
	return block;
}

} // namespace

PictureMetadata webp_metadata(const uint8* data, size_t size)
{
	PictureMetadata metadata;
	WebPData input = {data, size};
	// The demuxer refers to data without copying it, so data must stay alive while it is in use.
	std::unique_ptr<WebPDemuxer, DemuxDelete> demuxer(WebPDemux(&input));
	if (demuxer == nullptr)
		return metadata;
	metadata.exif = chunk(demuxer.get(), "EXIF");
	// Some writers put JPEG's "Exif\0\0" in front of the TIFF structure.
	MetadataBlock unprefixed = exif_from_app1(metadata.exif.data(), metadata.exif.size());
	// An empty result leaves the EXIF block as it was read.
	if (!unprefixed.empty())
		metadata.exif.swap(unprefixed);
	metadata.xmp = chunk(demuxer.get(), "XMP ");
	metadata.icc = chunk(demuxer.get(), "ICCP");
	if (SRGBConverter::ProfileSpace(metadata.icc.data(), metadata.icc.size()) != 'RGB ')
		metadata.icc.clear();
	return metadata;
}

status_t webp_write_with_metadata(const uint8* picture, size_t pictureSize,
                                  const WriterMetadata& metadata, BPositionIO* destination)
{
	WebPData input = {picture, pictureSize};
	// The 0 means no copy, here and in WebPMuxSetChunk: the picture and the blocks must stay in
	// place until the file is assembled.
	std::unique_ptr<WebPMux, MuxDelete> mux(WebPMuxCreate(&input, 0));
	if (mux == nullptr)
		return B_NO_MEMORY;
	const struct {
		const char* fourcc;
		const MetadataBlock& block;
	} chunks[] = {
	    {"ICCP", metadata.Profile()}, {"EXIF", metadata.Exif()}, {"XMP ", metadata.Xmp()}};
	for (const auto& entry : chunks) {
		// A missing kind of metadata adds no chunk.
		if (entry.block.empty())
			continue;
		WebPData data = {entry.block.data(), entry.block.size()};
		if (WebPMuxSetChunk(mux.get(), entry.fourcc, &data, 0) != WEBP_MUX_OK)
			return B_NO_MEMORY;
	}
	WebPData assembled;
	WebPDataInit(&assembled);
	if (WebPMuxAssemble(mux.get(), &assembled) != WEBP_MUX_OK)
		return B_NO_MEMORY;
	// Saved first, because WebPDataClear resets the size along with freeing the bytes.
	ssize_t size = (ssize_t)assembled.size;
	ssize_t written = destination->Write(assembled.bytes, assembled.size);
	WebPDataClear(&assembled);
	return written == size ? B_OK : B_IO_ERROR;
}
