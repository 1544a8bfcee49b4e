/*
 * Moves each stored pixel to its upright place, working out a target column and row from the
 * orientation and copying its four bytes unchanged. The writer has to be given the turned size
 * through Begin before it is asked for image memory, and the image is committed only once the
 * pixels are in.
 */
#include "Orientation.h"

#include "BitsWriter.h"
#include "ExifTags.h"

void apply_orientation(int32 orientation, const uint8* source, int32 width, int32 height,
                       size_t sourceRowBytes, uint8* destination, size_t destinationRowBytes)
{
	for (int32 y = 0; y < height; y++) {
		const uint32* in = (const uint32*)(source + (size_t)y * sourceRowBytes);
		for (int32 x = 0; x < width; x++) {
			int32 tx, ty;
			switch (orientation) {
			case 2:
				tx = width - 1 - x;
				ty = y;
				break;
			case 3:
				tx = width - 1 - x;
				ty = height - 1 - y;
				break;
			case 4:
				tx = x;
				ty = height - 1 - y;
				break;
			case 5:
				tx = y;
				ty = x;
				break;
			// A quarter turn clockwise: in a picture 4 wide and 3 high, the top left pixel (0, 0)
			// goes to column 2, row 0, the top right of the 3 × 4 result.
			case 6:
				tx = height - 1 - y;
				ty = x;
				break;
			case 7:
				tx = height - 1 - y;
				ty = width - 1 - x;
				break;
			case 8:
				tx = y;
				ty = width - 1 - x;
				break;
			default:
				tx = x;
				ty = y;
				break;
			}
			uint32* out = (uint32*)(destination + (size_t)ty * destinationRowBytes);
			out[tx] = in[x];
		}
	}
}

status_t write_upright(BitsWriter* writer, int32 orientation, const uint8* picture, int32 width,
                       int32 height, size_t rowBytes, color_space space)
{
	bool swap = orientation_swaps_axes(orientation);
	status_t status = writer->Begin(swap ? height : width, swap ? width : height, space);
	if (status != B_OK)
		return status;
	uint8* image = writer->Image();
	if (image == nullptr)
		return B_NO_MEMORY;
	apply_orientation(orientation, picture, width, height, rowBytes, image,
	                  (size_t)writer->BytesPerRow());
	return writer->CommitImage();
}
