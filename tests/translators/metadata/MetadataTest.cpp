// The metadata and the colour profile of photos going through our readers and writers, checked
// with exiftool and ImageMagick: what is kept, how orientation is applied, and what leaving it
// out does to the pixels.

#include "PhotoTools.h"

#include <Bitmap.h>
#include <BitmapStream.h>
#include <File.h>
#include <Message.h>
#include <PictureMetadata.h>
#include <TranslationUtils.h>
#include <TranslatorFormats.h>
#include <TranslatorRoster.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>

namespace {

enum { kExif = 1, kXmp = 2, kIptc = 4, kProfile = 8 };

struct OutputFormat {
	const char* name;
	uint32 type;
	const char* extension;
	uint32 holds;   // what the format keeps
	double quality; // the least PSNR against the input, in dB
};

const OutputFormat kJPEG = {"JPEG", B_JPEG_FORMAT, "jpg", kExif | kXmp | kIptc | kProfile, 35};
const OutputFormat kPNG = {"PNG", B_PNG_FORMAT, "png", kExif | kXmp | kProfile, 45};

const OutputFormat kWebP = {"WebP", B_WEBP_FORMAT, "webp", kExif | kXmp | kProfile, 45};
const OutputFormat kAVIF = {"AVIF", B_AVIF_FORMAT, "avif", kExif | kXmp | kProfile, 45};
const OutputFormat kTIFF = {"TIFF", B_TIFF_FORMAT, "tif", kExif | kXmp | kIptc | kProfile, 45};

const OutputFormat kFormats[] = {
    kJPEG,
    kPNG,
    kWebP,
    kAVIF,
    kTIFF,
    {"HEIF", B_HEIF_FORMAT, "heic", kExif | kXmp | kProfile, 45},
    {"JPEG XL", B_JXL_FORMAT, "jxl", kExif | kXmp | kProfile, 45},
    {"BMP", B_BMP_FORMAT, "bmp", 0, 40},
    {"TGA", B_TGA_FORMAT, "tga", 0, 40},
    {"PPM", B_PPM_FORMAT, "ppm", 0, 40},
    {"GIF", B_GIF_FORMAT, "gif", 0, 28},
    {"JPEG 2000", B_JPEG2000_FORMAT, "jp2", kXmp | kProfile, 45},
};

// Reads input with its metadata and writes it as format; extra fields of overrides go to both
// the reader and the writer. The lossy formats keep full colour detail (WebP, AVIF, HEIF and JPEG
// XL are lossless), so that the sharp edges of the photos compare well. The output's path, empty on
// failure; *picture gets the bitmap read.
std::string Convert(const std::string& input, const OutputFormat& format, const BMessage& overrides,
                    std::unique_ptr<BBitmap>* picture = nullptr)
{
	BMessage extension(overrides);
	extension.AddInt32("jpeg/subsampling", 0);
	extension.AddBool("webp/lossless", true);
	extension.AddInt32("avif/quality", 100);
	extension.AddInt32("heif/quality", 100);
	extension.AddInt32("jxl/quality", 100);
	std::unique_ptr<BBitmap> bitmap(
	    BTranslationUtils::GetBitmapFile(input.c_str(), nullptr, &extension));
	if (bitmap == nullptr)
		return std::string();
	std::string output = input + "." + format.extension;
	status_t status;
	{
		BFile file(output.c_str(), B_WRITE_ONLY | B_CREATE_FILE | B_ERASE_FILE);
		BBitmapStream stream(bitmap.get());
		status = BTranslatorRoster::Default()->Translate(&stream, nullptr, &extension, &file,
		                                                 format.type);
		BBitmap* back = nullptr;
		stream.DetachBitmap(&back);
	}
	if (picture != nullptr)
		*picture = std::move(bitmap);
	return status == B_OK ? output : std::string();
}

// The peak signal-to-noise ratio of our bitmap against ImageMagick's pixels, in dB; 0 when
// their sizes differ.
double PSNR(const BBitmap& ours, const RGBPicture& theirs)
{
	int32 width = ours.Bounds().IntegerWidth() + 1;
	int32 height = ours.Bounds().IntegerHeight() + 1;
	if (width != theirs.width || height != theirs.height)
		return 0;
	double squares = 0;
	for (int32 y = 0; y < height; y++) {
		const uint8* row = (const uint8*)ours.Bits() + (size_t)y * ours.BytesPerRow();
		for (int32 x = 0; x < width; x++) {
			const uint8* rgb = &theirs.rgb[((size_t)y * width + x) * 3];
			for (int c = 0; c < 3; c++) {
				double difference = (double)row[x * 4 + 2 - c] - rgb[c];
				squares += difference * difference;
			}
		}
	}
	double mean = squares / ((double)width * height * 3);
	return mean == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mean);
}

class MetadataTest : public testing::Test {
protected:
	static void SetUpTestSuite()
	{
		// The photos are made once: ImageMagick and exiftool take a while to start.
		sJPEGPhoto = MakePhoneStylePhoto("phone.jpg", 1);
		sPNGPhoto = MakePhoneStylePhoto("phone.png", 1);
	}

	void SetUp() override
	{
		ASSERT_FALSE(sJPEGPhoto.empty()) << "ImageMagick and exiftool make the photos";
		ASSERT_FALSE(sPNGPhoto.empty());
	}

	static std::string sJPEGPhoto;
	static std::string sPNGPhoto;
};

std::string MetadataTest::sJPEGPhoto;
std::string MetadataTest::sPNGPhoto;

} // namespace

TEST_F(MetadataTest, KeptByEveryFormatThatHoldsItAndSRGBPixelsByTheOthers)
{
	const Bytes adobe = ReadFileBytes(kAdobeProfile);
	ASSERT_FALSE(adobe.empty());
	const char* const kTagsOf[][2] = {{"Make", "Model"}, {"Title", nullptr}, {"Keywords", nullptr}};
	// exiftool writes IPTC into PNG as a text chunk of its own, which PNG readers do not read.
	for (const std::string& input : {sJPEGPhoto, sPNGPhoto}) {
		Tags before = ExifToolTags(input);
		ASSERT_EQ(before.count("ThumbnailLength"), input == sJPEGPhoto ? 1u : 0u);
		if (input == sPNGPhoto)
			before.erase("Keywords");
		RGBPicture unconverted = ImageMagickPixels(input);
		RGBPicture srgb = ImageMagickPixels(input, std::string("-profile ") + kSRGBProfile);
		for (const OutputFormat& format : kFormats) {
			SCOPED_TRACE(input + " as " + format.name);
			std::string output = Convert(input, format, BMessage());
			ASSERT_FALSE(output.empty());
			Tags after = ExifToolTags(output);
			for (int kind = 0; kind < 3; kind++) {
				for (const char* tag : kTagsOf[kind]) {
					if (tag == nullptr)
						continue;
					bool kept = (format.holds & (1 << kind)) != 0 && before.count(tag) != 0;
					EXPECT_EQ(after.count(tag) != 0, kept) << tag;
					if (kept) {
						EXPECT_EQ(after[tag], before[tag]) << tag;
					}
				}
			}
			if ((format.holds & kExif) != 0) {
				EXPECT_EQ(after["GPSLatitude"], before["GPSLatitude"]);
				EXPECT_EQ(after["DateTimeOriginal"], before["DateTimeOriginal"]);
			}
			EXPECT_EQ(after.count("ThumbnailLength"), 0u) << "the camera's thumbnail is left out";

			// With the profile, the numbers stay those of the input and show the same colours;
			// without, they are converted to sRGB.
			bool profile = (format.holds & kProfile) != 0;
			EXPECT_EQ(ExifToolProfile(output), profile ? adobe : Bytes()) << "byte for byte";
			std::unique_ptr<BBitmap> written(BTranslationUtils::GetBitmapFile(output.c_str()));
			ASSERT_NE(written, nullptr);
			double wanted = PSNR(*written, profile ? unconverted : srgb);
			EXPECT_GT(wanted, format.quality);
			EXPECT_GT(wanted, PSNR(*written, profile ? srgb : unconverted) + 3);
		}
	}
}

TEST_F(MetadataTest, KeptThroughAChainOfFormats)
{
	// TIFF keeps EXIF as directories of its own file, WebP and AVIF as chunks and items.
	std::string tiff = Convert(sJPEGPhoto, kTIFF, BMessage());
	ASSERT_FALSE(tiff.empty());
	std::string webp = Convert(tiff, kWebP, BMessage());
	ASSERT_FALSE(webp.empty());
	std::string avif = Convert(webp, kAVIF, BMessage());
	ASSERT_FALSE(avif.empty());
	std::string jpeg = Convert(avif, kJPEG, BMessage());
	ASSERT_FALSE(jpeg.empty());
	Tags before = ExifToolTags(sJPEGPhoto);
	Tags after = ExifToolTags(jpeg);
	before.erase("Keywords");    // WebP and AVIF hold no IPTC
	before.erase("Orientation"); // TIFF's is a tag of its own picture, which is read upright
	before.erase("ThumbnailLength");
	for (const auto& [tag, value] : before)
		EXPECT_EQ(after[tag], value) << tag;
	EXPECT_EQ(ExifToolTags(tiff)["Keywords"], "harbour, dawn");
	EXPECT_EQ(ExifToolProfile(jpeg), ReadFileBytes(kAdobeProfile));
}

TEST_F(MetadataTest, EveryOrientationIsTurnedUprightAndTheEXIFSaysSo)
{
	struct Input {
		const char* extension;
		const char* turnSetting; // the reader's setting that turns pictures upright
	};
	const Input inputs[] = {
	    {"jpg", "jpeg/orientation"}, {"png", "png/orientation"}, {"webp", "webp/orientation"}};
	// ImageMagick's names of the orientations 1 … 8, told to it so that it turns the stored
	// picture by them whatever it reads from the file.
	const char* const kNames[] = {"TopLeft", "TopRight", "BottomRight", "BottomLeft",
	                              "LeftTop", "RightTop", "RightBottom", "LeftBottom"};
	for (const Input& input : inputs) {
		for (int32 orientation = 1; orientation <= 8; orientation++) {
			SCOPED_TRACE(std::string(input.extension) + ", orientation " +
			             std::to_string(orientation));
			std::string photo = MakePhoneStylePhoto(
			    "turned" + std::to_string(orientation) + "." + input.extension, orientation);
			ASSERT_FALSE(photo.empty());
			RGBPicture stored = ImageMagickPixels(photo, "-orient TopLeft");
			RGBPicture upright = ImageMagickPixels(
			    photo, std::string("-orient ") + kNames[orientation - 1] + " -auto-orient");
			ASSERT_GT(upright.width, 0);

			std::unique_ptr<BBitmap> picture;
			std::string output = Convert(photo, kPNG, BMessage(), &picture);
			ASSERT_FALSE(output.empty());
			EXPECT_GT(PSNR(*picture, upright), 35) << "the picture as ImageMagick turns it";
			Tags tags = ExifToolTags(output);
			EXPECT_EQ(tags["Orientation"], "1");
			EXPECT_EQ(tags["ExifImageWidth"], std::to_string(upright.width));
			EXPECT_EQ(tags["ExifImageHeight"], std::to_string(upright.height));
			EXPECT_EQ(tags["Make"], "Apple");

			// Left as stored, the picture keeps the tag that says how to turn it.
			BMessage unturned;
			unturned.AddBool(input.turnSetting, false);
			output = Convert(photo, kPNG, unturned, &picture);
			ASSERT_FALSE(output.empty());
			EXPECT_GT(PSNR(*picture, stored), 35);
			tags = ExifToolTags(output);
			EXPECT_EQ(tags["Orientation"], std::to_string(orientation));
			EXPECT_EQ(tags["ExifImageWidth"], "64");
		}
	}
}

TEST_F(MetadataTest, LeftOutTheMetadataGoesAndThePixelsBecomeSRGB)
{
	BMessage strip;
	strip.AddBool(B_METADATA_KEEP, false);
	// ImageMagick converts with Little CMS too, to the sRGB profile of icc-profiles-free.
	RGBPicture srgb = ImageMagickPixels(sPNGPhoto, std::string("-profile ") + kSRGBProfile);
	RGBPicture unconverted = ImageMagickPixels(sPNGPhoto);
	for (const OutputFormat& format : {kPNG, kJPEG}) {
		SCOPED_TRACE(format.name);
		std::string output = Convert(sPNGPhoto, format, strip);
		ASSERT_FALSE(output.empty());
		Tags tags = ExifToolTags(output);
		for (const auto& entry : kPhoneTags)
			EXPECT_EQ(tags.count(entry.first), 0u) << entry.first;
		EXPECT_TRUE(ExifToolProfile(output).empty());

		std::unique_ptr<BBitmap> written(BTranslationUtils::GetBitmapFile(output.c_str()));
		ASSERT_NE(written, nullptr);
		double converted = PSNR(*written, srgb);
		EXPECT_GT(converted, format.quality - 2);
		EXPECT_GT(converted, PSNR(*written, unconverted) + 8) << "the colours were converted";
	}

	// The screen is taken to be sRGB, so the thumbnail and the viewer show the converted colours.
	std::unique_ptr<BBitmap> shown(BTranslationUtils::GetDisplayBitmap(sPNGPhoto.c_str()));
	ASSERT_NE(shown, nullptr);
	EXPECT_GT(PSNR(*shown, srgb), 40);
}

TEST_F(MetadataTest, HEIFAndJPEGXLFilesOfTheReferenceEncodersKeepTheirMetadata)
{
	// heif-enc and cjxl carry the phone photo's EXIF, XMP and profile into their files; our
	// readers hand them over, and the PNG written from them holds what the photo held.
	const Bytes adobe = ReadFileBytes(kAdobeProfile);
	Tags before = ExifToolTags(sJPEGPhoto);
	RGBPicture pixels = ImageMagickPixels(sJPEGPhoto);
	const std::string photo = "'" + sJPEGPhoto + "'";
	const struct {
		std::string file;
		std::string command;
	} encoders[] = {
	    {sJPEGPhoto + ".heic", "heif-enc -q 95 -o " + photo + ".heic " + photo},
	    {sJPEGPhoto + ".jxl", "cjxl " + photo + " " + photo + ".jxl"},
	};
	for (const auto& [file, command] : encoders) {
		SCOPED_TRACE(command);
		ASSERT_EQ(system((command + " >/dev/null 2>&1").c_str()), 0);
		std::unique_ptr<BBitmap> picture;
		std::string output = Convert(file, kPNG, BMessage(), &picture);
		ASSERT_FALSE(output.empty());
		Tags after = ExifToolTags(output);
		for (const char* tag : {"Make", "Model", "DateTimeOriginal", "GPSLatitude", "Title"})
			EXPECT_EQ(after[tag], before[tag]) << tag;
		EXPECT_EQ(ExifToolProfile(output), adobe) << "byte for byte";
		EXPECT_GT(PSNR(*picture, pixels), 35) << "the colours unchanged";
	}
}

TEST_F(MetadataTest, CMYKPicturesAreShownByTheirProfile)
{
	// ImageMagick makes the CMYK JPEG (Adobe's inverted CMYK) from the photo's Adobe RGB.
	std::string cmyk = TemporaryFolder() + "cmyk.jpg";
	std::string make =
	    "convert '" + sPNGPhoto + "' -profile " + kCMYKProfile + " -quality 95 '" + cmyk + "'";
	ASSERT_EQ(system(make.c_str()), 0);
	RGBPicture srgb = ImageMagickPixels(cmyk, std::string("-profile ") + kSRGBProfile);
	RGBPicture naive = ImageMagickPixels(cmyk, "-strip -colorspace sRGB");
	ASSERT_GT(srgb.width, 0);

	std::unique_ptr<BBitmap> picture;
	std::string output = Convert(cmyk, kPNG, BMessage(), &picture);
	ASSERT_FALSE(output.empty());
	// ImageMagick's own JPEG decoding and rendering settings differ a little from ours.
	double converted = PSNR(*picture, srgb);
	EXPECT_GT(converted, 30);
	EXPECT_GT(converted, PSNR(*picture, naive) + 5) << "the profile's colours, not the ink sums";
	EXPECT_TRUE(ExifToolProfile(output).empty()) << "the pixels are sRGB now";
}

TEST_F(MetadataTest, HEIFAndJPEGXLOfPicturesLeftUnturnedTurnByTheirOwnTransformation)
{
	// Left as stored, a picture goes into HEIF and JPEG XL with the file's own turn, which their
	// reference decoders apply (they do not read the EXIF tag); ours applies it too, and the
	// EXIF it hands on then says upright.
	const OutputFormat formats[] = {{"HEIF", B_HEIF_FORMAT, "heic", 0, 0},
	                                {"JPEG XL", B_JXL_FORMAT, "jxl", 0, 0}};
	for (int32 orientation : {3, 6, 7}) {
		std::string photo =
		    MakePhoneStylePhoto("unturned" + std::to_string(orientation) + ".jpg", orientation);
		ASSERT_FALSE(photo.empty());
		RGBPicture upright = ImageMagickPixels(photo, "-auto-orient");
		BMessage unturned;
		unturned.AddBool("jpeg/orientation", false);
		for (const OutputFormat& format : formats) {
			SCOPED_TRACE(std::string(format.name) + ", orientation " + std::to_string(orientation));
			std::string output = Convert(photo, format, unturned);
			ASSERT_FALSE(output.empty());
			std::string decoded = output + ".png";
			std::string command = (format.type == B_HEIF_FORMAT ? "heif-convert '" : "djxl '") +
			                      output + "' '" + decoded + "' >/dev/null 2>&1";
			ASSERT_EQ(system(command.c_str()), 0);
			// Their PNG is read as stored: it may carry the EXIF tag along.
			BMessage asStored;
			asStored.AddBool("png/orientation", false);
			std::unique_ptr<BBitmap> theirs(
			    BTranslationUtils::GetBitmapFile(decoded.c_str(), nullptr, &asStored));
			ASSERT_NE(theirs, nullptr);
			EXPECT_GT(PSNR(*theirs, upright), 35) << "the reference decoder shows it upright";

			std::unique_ptr<BBitmap> ours;
			std::string png = Convert(output, kPNG, BMessage(), &ours);
			ASSERT_FALSE(png.empty());
			EXPECT_GT(PSNR(*ours, upright), 35) << "ours too";
			EXPECT_EQ(ExifToolTags(png)["Orientation"], "1");
		}
	}
}
