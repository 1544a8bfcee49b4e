#include "InputCollector.h"

#include <NodeInfo.h>

#include <algorithm>

int CompareFunc(const std::string& a, const std::string& b)
{
	size_t x = a.rfind('/');
	size_t y = b.rfind('/');
	long first = x == std::string::npos ? -1 : (long)x;
	long second = y == std::string::npos ? -1 : (long)y;
	return first < second ? -1 : (first > second ? 1 : 0);
}

InputCollector::InputCollector(bool filterNonImages)
    : fFilterNonImages(filterNonImages),
      fWalker([this](const std::string& path, bool named) { AddFile(path, named); },
              [this](const std::string& path, const std::string& reason) {
	              fSkipped.emplace_back(path, reason);
              })
{
}

void InputCollector::Add(const char* path)
{
	fWalker.AddNamed(path);
}

bool InputCollector::IsImageOrVideo(const std::string& path) const
{
	std::string type = BPrivate::file_type(path.c_str());
	return type.starts_with("image/") || type.starts_with("video/");
}

void InputCollector::AddFile(const std::string& path, bool named)
{
	if (fListed.count(path) != 0)
		return;
	if (fFilterNonImages && !IsImageOrVideo(path)) {
		// A file the user named is an input that was not converted; one of a folder is not.
		if (named)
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
	std::stable_sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
		return CompareFunc(a, b) < 0;
	});
	return list;
}
