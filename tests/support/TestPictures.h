// Pictures made for tests, whose pixels tell where they came from.
#pragma once

#include <string>

// A PPM picture whose pixel (x, y) has red x and green y, each modulo 256, and blue 7.
inline std::string CoordinatesPicture(int width, int height)
{
	std::string bytes = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
	for (int y = 0; y < height; y++) {
		for (int x = 0; x < width; x++) {
			bytes.push_back((char)x);
			bytes.push_back((char)y);
			bytes.push_back(7);
		}
	}
	return bytes;
}
