// Small real pictures, made with the codec libraries, for identification tests.
#pragma once

#include <cstdio>
#include <cstring>
#include <jpeglib.h>
#include <png.h>
#include <string>
#include <vector>

// Writes an RGBA picture through libpng's simplified interface and tells whether that worked. The
// pixel bytes step by 37 and wrap at 256, so neighbouring values differ, alpha included.
inline bool WriteTestPng(const std::string& path, int width = 4, int height = 3)
{
	png_image image;
	// libpng expects the structure zeroed, with the version set, before use.
	memset(&image, 0, sizeof(image));
	image.version = PNG_IMAGE_VERSION;
	image.width = width;
	image.height = height;
	image.format = PNG_FORMAT_RGBA;
	std::vector<unsigned char> pixels(width * height * 4);
	for (size_t i = 0; i < pixels.size(); i++)
		pixels[i] = static_cast<unsigned char>(i * 37);
	return png_image_write_to_file(&image, path.c_str(), 0, pixels.data(), 0, nullptr) != 0;
}

// Writes a uniform grey picture. False means the file could not be opened or closed; libjpeg's
// standard error handler ends the process instead of returning.
inline bool WriteTestJpeg(const std::string& path, int width = 8, int height = 8)
{
	FILE* file = fopen(path.c_str(), "wb");
	if (file == nullptr)
		return false;
	jpeg_compress_struct info;
	jpeg_error_mgr error;
	info.err = jpeg_std_error(&error);
	jpeg_create_compress(&info);
	jpeg_stdio_dest(&info, file);
	info.image_width = width;
	info.image_height = height;
	info.input_components = 3;
	info.in_color_space = JCS_RGB;
	// The defaults depend on the input colour space, so that has to be set first.
	jpeg_set_defaults(&info);
	jpeg_start_compress(&info, TRUE);
	std::vector<unsigned char> row(width * 3, 128);
	while (info.next_scanline < info.image_height) {
		JSAMPROW rows[1] = {row.data()};
		jpeg_write_scanlines(&info, rows, 1);
	}
	jpeg_finish_compress(&info);
	jpeg_destroy_compress(&info);
	return fclose(file) == 0;
}
