/*
 * Moves four metadata blocks between a PictureMetadata and a BMessage, with one table pairing each
 * field name with its member so that both directions stay in step.
 */
#include "PictureMetadata.h"

#include <Message.h>
#include <TypeConstants.h>

namespace {

struct Field {
	const char* name;
	MetadataBlock PictureMetadata::*block;
};

const Field kFields[] = {
    {B_METADATA_EXIF, &PictureMetadata::exif},
    {B_METADATA_XMP, &PictureMetadata::xmp},
    {B_METADATA_IPTC, &PictureMetadata::iptc},
    {B_METADATA_ICC, &PictureMetadata::icc},
};

} // namespace

PictureMetadata PictureMetadata::From(const BMessage* message)
{
	PictureMetadata metadata;
	if (message == nullptr)
		return metadata;
	for (const Field& field : kFields) {
		const void* data;
		ssize_t size;
		if (message->FindData(field.name, B_RAW_TYPE, &data, &size) == B_OK && size > 0) {
			// The pointer found refers to the message's own memory, so the bytes are copied to
			// outlive it.
			const uint8* bytes = (const uint8*)data;
			(metadata.*field.block).assign(bytes, bytes + size);
		}
	}
	return metadata;
}

status_t PictureMetadata::ReplaceIn(BMessage* message) const
{
	if (message == nullptr)
		return B_BAD_VALUE;
	for (const Field& field : kFields) {
		// Removing first, even for an empty block, keeps old data from surviving and a second
		// value from piling up under the name.
		message->RemoveName(field.name);
		const MetadataBlock& block = this->*field.block;
		if (block.empty())
			continue;
		status_t status =
		    message->AddData(field.name, B_RAW_TYPE, block.data(), (ssize_t)block.size(), false);
		if (status != B_OK)
			return status;
	}
	return B_OK;
}
