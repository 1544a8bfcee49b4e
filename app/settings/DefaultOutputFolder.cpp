#include "DefaultOutputFolder.h"

#include <FindDirectory.h>
#include <Path.h>

std::string DefaultOutputFolder()
{
	BPath pictures;
	// It fails only without any home folder; the working folder is then the one place left.
	if (find_directory(B_USER_PICTURES_DIRECTORY, &pictures) != B_OK)
		return "Quernix/";
	std::string folder = pictures.Path();
	if (folder.empty() || folder.back() != '/')
		folder.push_back('/');
	return folder + "Quernix/";
}
