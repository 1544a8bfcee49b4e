// quernix-rc OUTPUT_FILE DEFINITION_FILE
//
// Attaches the resources that DEFINITION_FILE describes to OUTPUT_FILE (a program or an add-on),
// replacing any it had. The definition format is described in ResourceDefinition.cpp.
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
	std::string baseFolder = slash == std::string::npos ? "." : definitionPath.substr(0, slash);
	if (baseFolder.empty())
		baseFolder = "/";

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
