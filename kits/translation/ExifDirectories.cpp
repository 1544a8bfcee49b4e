/*
 * Reads the main, Exif and GPS directories of a TIFF structure into lists of entries, and lays
 * such lists out again as bytes. StructureReader fetches data through a callback, so the source
 * need not be in memory, and turns values of either byte order into little-endian ones.
 * StructureWriter swaps them back if asked and computes new offsets. Pointers between directories
 * are therefore not kept as entries: reading follows and drops them, and Layout creates them anew
 * for the directories that have entries.
 */
#include "ExifDirectories.h"

#include <algorithm>
#include <cstring>

namespace {

const uint16 kExifPointer = 0x8769;
const uint16 kGpsPointer = 0x8825;
const uint16 kInteroperabilityPointer = 0xa005;
const uint16 kLong = 4;
const uint32 kMaximumEntries = 1000;
const uint32 kMaximumValue = 1 << 20;
// Values may overlap: a small hostile file could otherwise have every entry read all of it.
const size_t kMaximumValues = 16 << 20;

// Bytes per value of a field type, and the size of the units swapped between byte orders.
bool typeSizes(uint16 type, uint32* size, uint32* unit)
{
	static const uint8 kSizes[] = {0, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
	static const uint8 kUnits[] = {0, 1, 1, 2, 4, 4, 1, 1, 2, 4, 4, 4, 8, 4};
	// On failure the outputs keep their values, which StructureWriter::Directory uses for its
	// defaults.
	if (type == 0 || type >= sizeof(kSizes))
		return false;
	*size = kSizes[type];
	*unit = kUnits[type];
	return true;
}

void swapUnits(std::vector<uint8>& value, uint32 unit)
{
	if (unit <= 1)
		return;
	// A value is swapped unit by unit, not as a whole: with unit 4, the bytes 1 2 3 4 5 6 7 8
	// become 4 3 2 1 8 7 6 5.
	for (size_t at = 0; at + unit <= value.size(); at += unit)
		std::reverse(value.begin() + at, value.begin() + at + unit);
}

// Open must succeed before Directory is called, since it finds the byte order that Number uses.
// The callback is held by reference and has to outlive the reader.
class StructureReader {
public:
	StructureReader(const ExifDirectories::Reader& read) : fRead(read) {}

	bool Open()
	{
		uint8 header[8];
		if (!fRead(0, header, 8))
			return false;
		if (memcmp(header, "MM\0*", 4) == 0)
			fBigEndian = true;
		else if (memcmp(header, "II*\0", 4) != 0)
			return false;
		fFirst = Number(header + 4, 4);
		return true;
	}

	uint32 First() const { return fFirst; }

	// The entries of the directory at offset; *exif and *gps get its pointers, where given.
	std::vector<ExifEntry> Directory(uint32 offset, uint32* exif, uint32* gps)
	{
		std::vector<ExifEntry> entries;
		uint8 countBytes[2];
		// Offset 0 stands for an absent directory; Read passes it when the main directory had no
		// such pointer.
		if (offset == 0 || !fRead(offset, countBytes, 2))
			return entries;
		uint32 count = std::min<uint32>(Number(countBytes, 2), kMaximumEntries);
		for (uint32 i = 0; i < count; i++) {
			uint8 raw[12];
			// Entries are 12 bytes each after the 2-byte count, so entry 2 of a directory at 8
			// lies at 34. If the data ends early, the entries read so far are kept.
			if (!fRead((uint64)offset + 2 + (uint64)i * 12, raw, 12))
				break;
			ExifEntry entry = {
			    (uint16)Number(raw, 2), (uint16)Number(raw + 2, 2), Number(raw + 4, 4), {}};
			// The count is compared with a quotient below, as count times size could wrap around:
			// for 8-byte values the limit is 131072.
			uint32 size, unit;
			// An entry without values says nothing.
			if (!typeSizes(entry.type, &size, &unit) || entry.count == 0 ||
			    entry.count > kMaximumValue / size)
				continue;
			if (entry.tag == kExifPointer || entry.tag == kGpsPointer) {
				uint32* pointer = entry.tag == kExifPointer ? exif : gps;
				if (pointer != nullptr && entry.count == 1)
					*pointer = Number(raw + 8, 4);
				continue;
			}
			// The directory behind this pointer is not read, and its old offset would be wrong in
			// a new layout.
			if (entry.tag == kInteroperabilityPointer)
				continue;
			size_t length = (size_t)size * entry.count;
			// fTotal never exceeds kMaximumValues, so the subtraction cannot wrap. An entry over
			// the remaining budget is skipped, while smaller ones after it may still fit.
			if (length > kMaximumValues - fTotal)
				continue;
			// Counted before reading, so a value whose read fails uses up budget as well.
			fTotal += length;
			entry.value.resize(length);
			// A value of up to 4 bytes sits in the entry itself; for a longer one those 4 bytes
			// hold its offset.
			bool inPlace = entry.value.size() <= 4;
			if (inPlace)
				memcpy(entry.value.data(), raw + 8, entry.value.size());
			else if (!fRead(Number(raw + 8, 4), entry.value.data(), entry.value.size()))
				continue;
			if (fBigEndian)
				swapUnits(entry.value, unit);
			entries.push_back(std::move(entry));
		}
		return entries;
	}

private:
	// Bytes 01 02 give 0x0102 = 258 when big-endian and 0x0201 = 513 otherwise, whatever the
	// host's own order is.
	uint32 Number(const uint8* p, int bytes) const
	{
		uint32 value = 0;
		for (int i = 0; i < bytes; i++)
			value |= (uint32)p[fBigEndian ? bytes - 1 - i : i] << (8 * i);
		return value;
	}

	const ExifDirectories::Reader& fRead;
	bool fBigEndian = false;
	uint32 fFirst = 0;
	size_t fTotal = 0; // bytes of the values read so far
};

// Collects the output in fOut. Offsets stored in the data count from the start of the structure,
// so they include fBase, the number of bytes that precede fOut; indices such as those Patch takes
// do not.
class StructureWriter {
public:
	StructureWriter(uint32 base, bool bigEndian) : fBase(base), fBigEndian(bigEndian) {}

	void Put(uint32 value, int bytes)
	{
		for (int i = 0; i < bytes; i++)
			fOut.push_back((uint8)(value >> (8 * (fBigEndian ? bytes - 1 - i : i))));
	}

	uint32 Here() const { return fBase + (uint32)fOut.size(); }

	// Writes a directory of entries and then the values that do not fit into them; pointers
	// (tag, offset) to other directories are patched in later with Patch. Returns where each
	// pointer's offset lies, in the pointers' order.
	std::vector<size_t> Directory(const std::vector<ExifEntry>& given,
	                              const std::vector<uint16>& pointers)
	{
		std::vector<ExifEntry> entries = given;
		// The zero value only reserves room in the entry until the real offset is known.
		for (uint16 tag : pointers)
			entries.push_back({tag, kLong, 1, {0, 0, 0, 0}});
		// TIFF wants entries in ascending tag order. This mixes the pointers in among the others,
		// which is why their places are looked up again while writing.
		std::sort(entries.begin(), entries.end(),
		          [](const ExifEntry& a, const ExifEntry& b) { return a.tag < b.tag; });
		Put((uint32)entries.size(), 2);
		// Values follow the entries and the 4-byte link to a next directory. With base 8 and two
		// entries in an empty writer, that is 2 + 24 + 4 = 30 in fOut and offset 38 in the
		// structure.
		size_t valuesStart = fOut.size() + entries.size() * 12 + 4;
		uint32 valuesAt = fBase + (uint32)valuesStart;
		std::vector<uint8> values;
		std::vector<size_t> pointerPlaces(pointers.size());
		for (const ExifEntry& entry : entries) {
			uint32 size = 0, unit = 1; // a type of no known size is written as it stands
			typeSizes(entry.type, &size, &unit);
			std::vector<uint8> value = entry.value;
			if (fBigEndian)
				swapUnits(value, unit);
			Put(entry.tag, 2);
			Put(entry.type, 2);
			Put(entry.count, 4);
			auto pointer = std::find(pointers.begin(), pointers.end(), entry.tag);
			if (pointer != pointers.end())
				pointerPlaces[pointer - pointers.begin()] = fOut.size();
			if (value.size() <= 4) {
				// Short values are stored from the first byte on and padded with zeros behind, in
				// both byte orders.
				value.resize(4, 0);
				fOut.insert(fOut.end(), value.begin(), value.end());
			} else {
				Put(valuesAt + (uint32)values.size(), 4);
				values.insert(values.end(), value.begin(), value.end());
				if (values.size() % 2 != 0)
					values.push_back(0); // values start on a word boundary
			}
		}
		Put(0, 4); // no next directory
		fOut.insert(fOut.end(), values.begin(), values.end());
		return pointerPlaces;
	}

	void Patch(size_t place, uint32 value)
	{
		for (int i = 0; i < 4; i++)
			fOut[place + i] = (uint8)(value >> (8 * (fBigEndian ? 3 - i : i)));
	}

	std::vector<uint8>& Bytes() { return fOut; }

private:
	uint32 fBase;
	bool fBigEndian;
	std::vector<uint8> fOut;
};

} // namespace

// True means that the structure's header was recognised; the lists may still be empty or
// incomplete. The main directory has to be read first because it supplies the other two offsets.
bool ExifDirectories::Read(const Reader& read, ExifDirectories* directories)
{
	StructureReader reader(read);
	if (!reader.Open())
		return false;
	uint32 exif = 0, gps = 0;
	directories->main = reader.Directory(reader.First(), &exif, &gps);
	directories->exif = reader.Directory(exif, nullptr, nullptr);
	directories->gps = reader.Directory(gps, nullptr, nullptr);
	return true;
}

bool ExifDirectories::Read(const MetadataBlock& block, ExifDirectories* directories)
{
	return Read(
	    [&block](uint64 offset, void* buffer, size_t size) {
		    // The first test keeps the subtraction from wrapping for an offset beyond the block.
		    if (offset > block.size() || block.size() - offset < size)
			    return false;
		    memcpy(buffer, block.data() + offset, size);
		    return true;
	    },
	    directories);
}

bool ExifDirectories::IsDescriptive(uint16 tag)
{
	switch (tag) {
	case 0x010e: // ImageDescription
	case 0x010f: // Make
	case 0x0110: // Model
	case 0x0131: // Software
	case 0x0132: // DateTime
	case 0x013b: // Artist
	case 0x8298: // Copyright
	case 0x011a: // XResolution
	case 0x011b: // YResolution
	case 0x0128: // ResolutionUnit
		return true;
	default:
		return false;
	}
}

// base is the offset the result will have within its structure; placed anywhere else, its stored
// offsets would point to the wrong bytes.
std::vector<uint8> ExifDirectories::Layout(uint32 base, bool bigEndian) const
{
	StructureWriter writer(base, bigEndian);
	std::vector<uint16> pointers;
	if (!exif.empty())
		pointers.push_back(kExifPointer);
	if (!gps.empty())
		pointers.push_back(kGpsPointer);
	std::vector<size_t> places = writer.Directory(main, pointers);
	for (size_t i = 0; i < pointers.size(); i++) {
		// Here() is where the directory written next begins, so the pointer must be patched before
		// that call.
		writer.Patch(places[i], writer.Here());
		writer.Directory(pointers[i] == kExifPointer ? exif : gps, {});
	}
	return std::move(writer.Bytes());
}

MetadataBlock ExifDirectories::ToBlock() const
{
	// Little-endian mark, the number 42 and the first directory's offset, 8. That offset equals
	// the length of these bytes and the base given to Layout; the three must change together.
	MetadataBlock block = {'I', 'I', 42, 0, 8, 0, 0, 0};
	std::vector<uint8> directories = Layout(8, false);
	block.insert(block.end(), directories.begin(), directories.end());
	return block;
}
