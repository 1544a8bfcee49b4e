/*
 * Gathers the batch's inputs: the walker passes the files it finds to AddFile, which drops
 * repeats, applies the picture rule and keeps the rest in the order met, for Sorted to put in
 * order.
 */
#include "InputCollector.h"

#include <NodeInfo.h>

#include <algorithm>

int CompareFunc(const std::string& a, const std::string& b)
{
	// What counts is the last slash's position in characters: 2 for "/a/x.png", 6 for
	// "/photo/x.png", and -1 without a slash, which sorts first.
	size_t x = a.rfind('/');
	size_t y = b.rfind('/');
	long first = x == std::string::npos ? -1 : (long)x;
	long second = y == std::string::npos ? -1 : (long)y;
	return first < second ? -1 : (first > second ? 1 : 0);
}

InputCollector::InputCollector(bool filterNonImages)
    : fFilterNonImages(filterNonImages),
      fWalker([this](const InputWalker::Found& file) { AddFile(file); },
              [this](const std::string& path, const std::string& reason) {
	              fSkipped.emplace_back(path, reason);
              })
{
}

void InputCollector::Add(const char* path)
{
	fWalker.AddNamed(path);
}

bool InputCollector::IsImageOrVideo(const InputWalker::Found& file) const
{
	std::string type = BPrivate::file_type_at(file.folder, file.leaf, file.path);
	return type.starts_with("image/") || type.starts_with("video/");
}

void InputCollector::AddFile(const InputWalker::Found& file)
{
	const std::string& path = file.path;
	if (fListed.count(path) != 0)
		return;
	if (fFilterNonImages && !IsImageOrVideo(file)) {
		// A file the user named is an input that was not converted; one of a folder is not.
		if (file.named)
			fSkipped.emplace_back(path, "not a picture");
		else
			fFiltered++;
		return;
	}
	fList.push_back(path);
	fListed.insert(path);
}

std::vector<std::string> InputCollector::Sorted() const
{
	std::vector<std::string> list = fList;
	// Names in one folder compare equal, so only a stable sort keeps them in the order they were
	// added.
	std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
		return CompareFunc(a, b) < 0;
	});
	return list;
}
