// Truncated, corrupt and oversized files give an error (NULL), never a crash; files that are no
// pictures give NULL.

#include "TranslatorTestSupport.h"

#include <BitmapStream.h>
#include <DataIO.h>
#include <Message.h>
#include <TranslationUtils.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

Bytes Text(const char* text)
{
	return Bytes(text, text + strlen(text));
}

// Overwrites four bytes in place, lowest byte first, so the file keeps its length and its other
// fields stay where they are. The caller must make sure that at + 3 lies inside b. PutLE32(b, 18,
// 0x7fffffff) stores ff ff ff 7f in bytes 18 to 21.
void PutLE32(Bytes& b, size_t at, uint32 v)
{
	for (int i = 0; i < 4; i++)
		b[at + i] = (uint8)(v >> (8 * i));
}

// Sets QUERNIX_MAX_PIXELS for the life of the object.
class PixelLimit {
public:
	explicit PixelLimit(const char* limit) { setenv("QUERNIX_MAX_PIXELS", limit, 1); }
	// Removes the variable instead of putting back an earlier value, so two of these objects must
	// not overlap.
	~PixelLimit() { unsetenv("QUERNIX_MAX_PIXELS"); }
};

// The bytes of a file, then zeros up to a size of 40 GB, as a sparse file reads; it counts what
// is read.
class ZeroTailIO : public BPositionIO {
public:
	explicit ZeroTailIO(const Bytes& head) : fHead(head) {}

	ssize_t ReadAt(off_t position, void* buffer, size_t size) override
	{
		if (position < 0)
			return B_BAD_VALUE;
		// The inner max turns a position beyond the end into a count of 0, and near the end the
		// read is shortened: 100 bytes asked for at kSize - 10 give 10.
		size_t count = (size_t)std::min<off_t>((off_t)size, std::max<off_t>(0, kSize - position));
		memset(buffer, 0, count);
		// The buffer is already zeroed, so just the part that overlaps the head is copied over it.
		// With a head of 100 bytes, a read of 50 at position 80 gets 20 bytes of the file and 30
		// zeros.
		if (position < (off_t)fHead.size()) {
			size_t fromHead = std::min(count, fHead.size() - (size_t)position);
			memcpy(buffer, fHead.data() + position, fromHead);
		}
		// Zeros count too, and so does a range that is read twice: the total measures the work
		// done, not the furthest position reached.
		fRead += (off_t)count;
		return (ssize_t)count;
	}
	ssize_t WriteAt(off_t, const void*, size_t) override { return B_NOT_ALLOWED; }
	off_t Seek(off_t position, uint32 mode) override
	{
		off_t base = mode == SEEK_CUR ? fPosition : mode == SEEK_END ? kSize : 0;
		if (base + position < 0)
			return B_BAD_VALUE;
		// A position past the end is accepted; ReadAt then returns 0 there.
		return fPosition = base + position;
	}
	off_t Position() const override { return fPosition; }
	status_t GetSize(off_t* size) const override
	{
		*size = kSize;
		return B_OK;
	}
	ssize_t Read(void* buffer, size_t size) override
	{
		// Built on ReadAt, which leaves fPosition alone, so sequential and positioned reads share
		// one byte count.
		ssize_t got = ReadAt(fPosition, buffer, size);
		if (got > 0)
			fPosition += got;
		return got;
	}

	off_t BytesRead() const { return fRead; }

	// The LL suffix is needed because 40 << 30 does not fit in a 32-bit int.
	static const off_t kSize = 40LL << 30;

private:
	Bytes fHead;
	off_t fPosition = 0;
	off_t fRead = 0;
};

const uint32 kTypes[] = {B_PNG_FORMAT, B_JPEG_FORMAT, B_BMP_FORMAT, B_TGA_FORMAT, B_PPM_FORMAT};

} // namespace

TEST(DamagedFileTest, TruncatedFilesOfEveryFormat)
{
	auto picture = MakePicture(48, 32, B_RGBA32);
	for (uint32 type : kTypes) {
		Bytes file = Encode(*picture, type);
		ASSERT_FALSE(file.empty());
		// The whole file has to decode first; otherwise a NULL for the cut file would prove
		// nothing about the cut.
		ASSERT_NE(Decode(file), nullptr);
		// The fraction 0.0 makes an empty file, so that case is covered for each format as well.
		for (double fraction : {0.0, 0.02, 0.1, 0.5, 0.9}) {
			Bytes cut(file.begin(), file.begin() + (size_t)(file.size() * fraction));
			EXPECT_EQ(Decode(cut), nullptr)
			    << std::string((const char*)&type, 4) << " cut at " << fraction;
		}
	}
}

TEST(DamagedFileTest, CorruptHeaders)
{
	auto picture = MakePicture(16, 8, B_RGB32);
	Bytes png = Encode(*picture, B_PNG_FORMAT);
	Bytes jpeg = Encode(*picture, B_JPEG_FORMAT);
	Bytes bmp = Encode(*picture, B_BMP_FORMAT);
	Bytes tga = Encode(*picture, B_TGA_FORMAT);

	struct Case {
		const char* what;
		Bytes file;
	};
	std::vector<Case> cases;
	Bytes b = png;
	b[16] = 0x7f; // width, now disagreeing with the chunk's checksum
	cases.push_back({"PNG header checksum", b});
	b = png;
	// The signature and header chunk at the front and the 12-byte end chunk stay intact, so the
	// damage lies between them. XOR with a nonzero value is certain to change each byte it
	// touches.
	for (size_t i = 60; i < b.size() - 12; i++)
		b[i] ^= 0x5a;
	cases.push_back({"PNG compressed data", b});
	b = jpeg;
	// Starting at 4 keeps the start-of-image marker and the two bytes after it, so the file is
	// still recognisable as a JPEG.
	for (size_t i = 4; i < b.size(); i++)
		b[i] = (uint8)(i * 31);
	cases.push_back({"JPEG garbage after the start", b});
	b = bmp;
	// The bit depth is at 28: 14 bytes of file header, then 14 bytes into the info header. By the
	// same count the width is at 18 and the compression at 30.
	b[28] = 7;
	cases.push_back({"BMP bit depth 7", b});
	b = bmp;
	PutLE32(b, 18, 0x7fffffff);
	cases.push_back({"BMP enormous width", b});
	b = bmp;
	PutLE32(b, 30, 9);
	cases.push_back({"BMP unknown compression", b});
	b = tga;
	b[16] = 31;
	cases.push_back({"TGA depth 31", b});
	b = tga;
	// Width and height both become 65535, while the data still holds 16 x 8 pixels.
	b[12] = b[13] = b[14] = b[15] = 0xff;
	cases.push_back({"TGA size beyond the data", b});
	cases.push_back({"PPM without a size", Text("P6\n# nothing\n")});
	cases.push_back({"PGM maximum above 65535", Text("P2\n2 1\n70000\n1 2\n")});
	// A 2 x 2 colour picture needs 12 values and only 6 are given.
	cases.push_back({"PPM short of values", Text("P3\n2 2\n255\n1 2 3 4 5 6\n")});
	cases.push_back({"PBM bad digit", Text("P1\n2 1\n0 7\n")});
	// The product of the sides, 4 000 000 000 000 000 000, does not fit in 32 bits, so a size
	// computed in 32 bits could wrap to something small.
	cases.push_back({"PPM 2 x 2 000 000 000", Text("P5\n2000000000 2000000000\n255\n abc")});

	for (const Case& c : cases)
		EXPECT_EQ(Decode(c.file), nullptr) << c.what;
}

TEST(DamagedFileTest, JPEGWithEndlessScans)
{
	// The last scan of a progressive file, repeated: a few repeats still read, hundreds are
	// refused instead of costing a pass over the picture each.
	BMessage progressive;
	progressive.AddBool("jpeg/progressive", true);
	Bytes file = Encode(*MakePicture(32, 32, B_RGB32), B_JPEG_FORMAT, &progressive);
	ASSERT_GT(file.size(), 4u);
	size_t lastScan = 0;
	// Each start-of-scan marker found replaces the one before, so lastScan ends at the final one.
	for (size_t i = 0; i + 1 < file.size(); i++) {
		if (file[i] == 0xff && file[i + 1] == 0xda)
			lastScan = i;
	}
	ASSERT_GT(lastScan, 0u);
	// The closing end-of-image marker is left out, so copies can be joined one after another and a
	// single marker added at the end.
	Bytes scan(file.begin() + lastScan, file.end() - 2);
	for (int repeats : {3, 600}) {
		Bytes damaged(file.begin(), file.end() - 2);
		for (int i = 0; i < repeats; i++)
			damaged.insert(damaged.end(), scan.begin(), scan.end());
		damaged.push_back(0xff);
		damaged.push_back(0xd9);
		// 500 merely separates the two repeat counts tried here; it is not the reader's own limit.
		EXPECT_EQ(Decode(damaged) != nullptr, repeats < 500) << repeats;
	}
}

TEST(DamagedFileTest, FilesFollowedByGigabytesOfZerosAreReadOnlyAsFarAsThePicture)
{
	BMessage progressive;
	progressive.AddBool("jpeg/progressive", true);
	auto picture = MakePicture(64, 48, B_RGB32);
	struct Case {
		const char* name;
		Bytes file;
		bool picture; // the head alone still decodes
	};
	std::vector<Case> cases;
	for (uint32 type : kTypes)
		cases.push_back({"whole file", Encode(*picture, type), true});
	Bytes jpeg = Encode(*picture, B_JPEG_FORMAT);
	size_t scan = 0;
	// Stops at the first start-of-scan marker; cutting there leaves headers without any picture
	// data.
	while (scan + 1 < jpeg.size() && !(jpeg[scan] == 0xff && jpeg[scan + 1] == 0xda))
		scan++;
	ASSERT_LT(scan + 1, jpeg.size());
	cases.push_back({"JPEG header only", Bytes(jpeg.begin(), jpeg.begin() + scan), false});
	cases.push_back({"JPEG without its end", Bytes(jpeg.begin(), jpeg.end() - 2), true});
	Bytes progressiveJpeg = Encode(*picture, B_JPEG_FORMAT, &progressive);
	cases.push_back(
	    {"progressive JPEG cut", Bytes(progressiveJpeg.begin(), progressiveJpeg.end() - 2), false});
	for (const Case& c : cases) {
		SCOPED_TRACE(c.name);
		ASSERT_FALSE(c.file.empty());
		// A new source for each case, so its byte count starts at 0.
		ZeroTailIO source(c.file);
		BBitmapStream out;
		status_t status = BTranslatorRoster::Default()->Translate(&source, nullptr, nullptr, &out,
		                                                          B_TRANSLATOR_BITMAP);
		EXPECT_EQ(status == B_OK, c.picture);
		EXPECT_LT(source.BytesRead(), 256LL << 20);
	}
}

TEST(DamagedFileTest, PixelLimitRefusesLargePictures)
{
	auto picture = MakePicture(20, 20, B_RGB32);
	for (uint32 type : kTypes) {
		Bytes file = Encode(*picture, type);
		SCOPED_TRACE(std::string((const char*)&type, 4));
		{
			// The picture has 20 * 20 = 400 pixels: a limit of 399 refuses it and 400 accepts it,
			// so the limit itself is still allowed. The braces end one limit before the next is
			// set.
			PixelLimit limit("399");
			EXPECT_EQ(Decode(file), nullptr);
		}
		{
			PixelLimit limit("400");
			EXPECT_NE(Decode(file), nullptr);
		}
	}
}

TEST(DamagedFileTest, FilesThatAreNoPictures)
{
	EXPECT_EQ(BTranslationUtils::GetBitmapFile("/nonexistent/picture.png"), nullptr);
	std::string text = WriteTemporaryFile(
	    "notes.txt", Text("These are plain notes, not a picture.\nSecond line.\n"));
	EXPECT_EQ(BTranslationUtils::GetBitmapFile(text.c_str()), nullptr);
	std::string empty = WriteTemporaryFile("empty.png", Bytes());
	EXPECT_EQ(BTranslationUtils::GetBitmapFile(empty.c_str()), nullptr);

	// A real picture from a file, for contrast.
	std::string png =
	    WriteTemporaryFile("real.png", Encode(*MakePicture(7, 3, B_RGB32), B_PNG_FORMAT));
	std::unique_ptr<BBitmap> bitmap(BTranslationUtils::GetBitmapFile(png.c_str()));
	ASSERT_NE(bitmap, nullptr);
	// BRect edges are inclusive, so 7 x 3 pixels end at 6 and 2.
	EXPECT_EQ(bitmap->Bounds(), BRect(0, 0, 6, 2));
}
