// quernix-rc OUTPUT_FILE DEFINITION_FILE
//
// Attaches the resources that DEFINITION_FILE describes to OUTPUT_FILE (a program or an add-on),
// replacing any it had, in the storage kit's resource block (see Resources.h). Exit status 0 on
// success, 1 for a bad definition or file, 2 for a wrong command line.
//
// A resource definition has one resource per line:
//
//     TYPE ID NAME DATA
//
//   TYPE  a four-character code in single quotes ('BBMP') or a number (decimal or 0x hex)
//   ID    a signed 32-bit number
//   NAME  a string in double quotes; "" for a resource without a name
//   DATA  one of
//           file "PATH"              the bytes of a file
//           string "TEXT"            the text with a terminating NUL
//           hex "0a1B..."            bytes written as pairs of hex digits (blanks allowed)
//           int32 N                  a signed 32-bit number, little-endian
//           bitmap "PATH" SPACE      a BBitmap archive (a flattened message) of a PNG file in
//                                    the colour space SPACE: B_RGB32, B_RGBA32, B_CMAP8 or
//                                    B_GRAY8; rows are padded to the archive's "_rowbytes"
//                                    (four bytes); in B_CMAP8 a pixel takes the nearest colour
//                                    of the system palette, or the transparent index when its
//                                    alpha is below 128
//           icon "PATH" SIZE         the raw B_CMAP8 pixels of a SIZE x SIZE PNG file (16 or
//                                    32), rows one after the other, as the desktop's icons
//           version MAJOR MIDDLE MINOR VARIETY INTERNAL "SHORT" "LONG"
//                                    a version record: five little-endian 32-bit numbers
//                                    (VARIETY 0 development ... 5 final), then SHORT in 64
//                                    and LONG in 256 bytes, NUL-padded
//           types "TYPE" ...         a flattened message with the "types" strings
//
// Paths are relative to the folder of the definition file. Strings take the escapes \" \\ \n
// \t and \xHH. Blank lines and lines whose first non-blank character is '#' are ignored.
// Example:
//
//     'BBMP' 51 "BarberPole" bitmap "art/barberpole.png" B_RGB32
//     'MIMS' 1 "BEOS:APP_SIG" string "application/x-vnd.Ostrel-Quernix"
#include "ResourceDefinition.h"

#include <File.h>
#include <Resources.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

int main(int argc, char** argv)
{
	if (argc != 3) {
		fprintf(stderr, "usage: quernix-rc OUTPUT_FILE DEFINITION_FILE\n");
		return 2;
	}
	const char* output = argv[1];
	std::string definitionPath = argv[2];

	std::ifstream definition(definitionPath, std::ios::binary);
	if (!definition) {
		fprintf(stderr, "quernix-rc: cannot open %s\n", definitionPath.c_str());
		return 1;
	}
	std::string text((std::istreambuf_iterator<char>(definition)),
	                 std::istreambuf_iterator<char>());
	size_t slash = definitionPath.rfind('/');
	std::string baseFolder = slash == std::string::npos ? std::string(".")
	                         : slash == 0               ? std::string("/")
	                                                    : definitionPath.substr(0, slash);

	std::vector<ResourceItem> items;
	std::string error;
	if (ParseResourceDefinition(text, baseFolder, &items, &error) != B_OK) {
		fprintf(stderr, "quernix-rc: %s: %s\n", definitionPath.c_str(), error.c_str());
		return 1;
	}

	BFile file(output, B_READ_WRITE);
	if (file.InitCheck() != B_OK) {
		fprintf(stderr, "quernix-rc: cannot open %s: %s\n", output, strerror(file.InitCheck()));
		return 1;
	}
	// The file's old resources, if any, are dropped: it gets exactly the definition's.
	BResources resources(&file, true);
	status_t status = resources.InitCheck();
	for (size_t i = 0; status == B_OK && i < items.size(); i++) {
		const ResourceItem& item = items[i];
		status = resources.AddResource(item.type, item.id, item.data.data(), item.data.size(),
		                               item.name.c_str());
	}
	if (status == B_OK)
		status = resources.Sync();
	if (status != B_OK) {
		fprintf(stderr, "quernix-rc: cannot write the resources of %s: %s\n", output,
		        strerror(status));
		return 1;
	}
	return 0;
}
