/*
 * Registers fake in-memory translator tables with a BTranslatorRoster and checks how it lists
 * them, picks one for given data, runs it and refuses unusable tables. The fixture adds A, B and
 * A2 in that order before each of its tests, so the ids 1, 2 and 3 in the assertions depend on
 * SetUp. The fakes hold their quality and call count in static members, which outlive a single
 * test: SetUp resets the quality, while the count keeps growing and is compared before and after a
 * call.
 */
#include <TranslatorRoster.h>

#include <DataIO.h>
#include <TranslatorAddOn.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// Fake translators: each recognises data that starts with its letter and writes its letter and
// the rest of the data.
template <char Letter>
struct Fake {
	// The module below offers both entries as input but only the second, through formats + 1, as
	// output, which is why the listing test expects two input formats and one output format.
	static inline translation_format formats[2] = {
	    {(uint32)Letter, 'bits', 0.5f, 0.5f, "application/x-fake", "Fake"},
	    {'bits', 'bits', 0.4f, 0.6f, "image/x-be-bitmap", "Be Bitmap Format"},
	};
	// Static because Identify is reached through a plain function pointer and has no object to
	// ask; a test changes it between two calls.
	static inline float quality = 0.5f;
	static inline int translations = 0;

	static status_t Identify(BPositionIO* source, const translation_format*, BMessage*,
	                         translator_info* info, uint32 outType)
	{
		// This consumes a byte and does not seek back, so the roster has to restore the position
		// before it asks the next translator. An empty source reads 0 bytes and is refused.
		char first;
		if (source->Read(&first, 1) != 1 || first != Letter)
			return B_NO_TRANSLATOR;
		// Zero means the caller wants no particular type. 'OUT ' is the single named type
		// accepted, so asking for 'NONE' fails even when the letter matches.
		if (outType != 0 && outType != 'OUT ')
			return B_NO_TRANSLATOR;
		info->type = (uint32)Letter;
		info->group = 'bits';
		info->quality = quality;
		info->capability = 1;
		snprintf(info->name, sizeof(info->name), "Fake %c", Letter);
		return B_OK;
	}

	static status_t Translate(BPositionIO* source, const translator_info*, BMessage*, uint32,
	                          BPositionIO* destination)
	{
		translations++;
		// One read of at most 64 bytes fetches the data, so test input has to stay within that
		// length.
		char buffer[64];
		ssize_t got = source->Read(buffer, sizeof(buffer));
		if (got < 0)
			return (status_t)got;
		// The extra letter in front shows which fake ran: "Banana" leaves B as "BBanana", 7 bytes.
		char letter = Letter;
		destination->Write(&letter, 1);
		destination->Write(buffer, got);
		return B_OK;
	}

	// The two null entries at the end mean that no configuration view is offered, which the
	// configuration test relies on.
	static inline const translator_module module = {B_TRANSLATOR_ABI_VERSION,
	                                                Letter == 'A' ? "Fake A" : "Fake B",
	                                                "a fake",
	                                                0x110,
	                                                formats,
	                                                2,
	                                                formats + 1,
	                                                1,
	                                                Identify,
	                                                Translate,
	                                                nullptr,
	                                                nullptr};
};

using A = Fake<'A'>;
using B = Fake<'B'>;

class TranslatorRosterTest : public ::testing::Test {
protected:
	void SetUp() override
	{
		// Without this, the 0.9 that the identification test sets would carry over into tests run
		// later in the same process.
		A::quality = B::quality = 0.5f;
		ASSERT_EQ(roster.AddTranslator(&A::module), B_OK);
		ASSERT_EQ(roster.AddTranslator(&B::module), B_OK);
		ASSERT_EQ(roster.AddTranslator(&A2::module), B_OK);
	}

	// A second translator for the same data, later in the order.
	struct A2 {
		// Shares A's functions, so it accepts the same data with the same quality and only its
		// place in the roster tells the two apart.
		static inline const translator_module module = {B_TRANSLATOR_ABI_VERSION,
		                                                "Fake A2",
		                                                "",
		                                                1,
		                                                A::formats,
		                                                2,
		                                                A::formats,
		                                                2,
		                                                A::Identify,
		                                                A::Translate,
		                                                nullptr,
		                                                nullptr};
	};

	BTranslatorRoster roster;
};

} // namespace

TEST_F(TranslatorRosterTest, ListsTranslatorsAndFormatsInOrder)
{
	translator_id* ids = nullptr;
	int32 count = 0;
	ASSERT_EQ(roster.GetAllTranslators(&ids, &count), B_OK);
	ASSERT_EQ(count, 3);
	EXPECT_EQ(ids[0], 1);
	EXPECT_EQ(ids[1], 2);
	EXPECT_EQ(ids[2], 3);
	// The array belongs to the caller, unlike the names and formats fetched below, which are not
	// freed.
	delete[] ids;

	const char* name = nullptr;
	const char* info = nullptr;
	int32 version = 0;
	ASSERT_EQ(roster.GetTranslatorInfo(2, &name, &info, &version), B_OK);
	EXPECT_STREQ(name, "Fake B");
	EXPECT_EQ(version, 0x110);

	const translation_format* formats = nullptr;
	int32 formatCount = 0;
	ASSERT_EQ(roster.GetOutputFormats(1, &formats, &formatCount), B_OK);
	ASSERT_EQ(formatCount, 1);
	EXPECT_STREQ(formats[0].name, "Be Bitmap Format");
	ASSERT_EQ(roster.GetInputFormats(1, &formats, &formatCount), B_OK);
	EXPECT_EQ(formatCount, 2);

	// Ids start at 1 and three translators are registered, so 4 and 0 lie just outside the range
	// on either side.
	EXPECT_EQ(roster.GetOutputFormats(4, &formats, &formatCount), B_NO_TRANSLATOR);
	EXPECT_EQ(roster.GetTranslatorInfo(0, &name, &info, &version), B_NO_TRANSLATOR);
}

TEST_F(TranslatorRosterTest, IdentifyPrefersQualityThenRosterOrder)
{
	BMemoryIO data("Apples", 6);
	translator_info info;
	ASSERT_EQ(roster.Identify(&data, nullptr, &info), B_OK);
	EXPECT_EQ(info.translator, 1) << "a tie goes to the earlier translator";
	EXPECT_EQ(data.Position(), 0) << "identification leaves the source where it was";

	BMemoryIO bananas("Bananas", 7);
	ASSERT_EQ(roster.Identify(&bananas, nullptr, &info), B_OK);
	EXPECT_EQ(info.translator, 2);

	translator_info* all = nullptr;
	int32 count = 0;
	// A and A2 rise to 0.9 together and remain tied, so the list must keep roster order, 1 before
	// 3. B refuses the letter and is left out.
	A::quality = 0.9f; // both A translators share it
	ASSERT_EQ(roster.GetTranslators(&data, nullptr, &all, &count), B_OK);
	ASSERT_EQ(count, 2);
	EXPECT_EQ(all[0].translator, 1);
	EXPECT_EQ(all[1].translator, 3);
	delete[] all;

	BMemoryIO cherries("Cherries", 8);
	EXPECT_EQ(roster.Identify(&cherries, nullptr, &info), B_NO_TRANSLATOR);
	EXPECT_EQ(roster.Identify(&data, nullptr, &info, 0, nullptr, 'NONE'), B_NO_TRANSLATOR)
	    << "no translator writes the wanted type";
}

TEST_F(TranslatorRosterTest, TranslateStartsAtTheCallersPositionAndUsesTheChosenTranslator)
{
	// Starting at offset 0 would show the fakes an 'x', which none of them accepts; from offset 2
	// they see "Banana".
	const char text[] = "xxBanana";
	BMemoryIO source(text, 8);
	source.Seek(2, SEEK_SET);
	BMallocIO out;
	int before = B::translations;
	ASSERT_EQ(roster.Translate(&source, nullptr, nullptr, &out, 'OUT '), B_OK);
	EXPECT_EQ(B::translations, before + 1);
	EXPECT_EQ(std::string((const char*)out.Buffer(), out.BufferLength()), "BBanana");
	EXPECT_EQ(source.Position(), 2);

	// With an id the roster uses that translator, or fails when it cannot read the data.
	BMallocIO second;
	// Translator 1 refuses the 'B' and id 9 is not registered. The third call works without
	// another seek, so the refusals must leave the source at 2, and the final length of 7 shows
	// that they wrote nothing.
	EXPECT_EQ(roster.Translate(1, &source, nullptr, &second, 'OUT '), B_NO_TRANSLATOR);
	EXPECT_EQ(roster.Translate(9, &source, nullptr, &second, 'OUT '), B_NO_TRANSLATOR);
	EXPECT_EQ(roster.Translate(2, &source, nullptr, &second, 'OUT '), B_OK);
	EXPECT_EQ(second.BufferLength(), 7u);
}

TEST_F(TranslatorRosterTest, ConfigurationNeedsATranslatorThatOffersIt)
{
	BView* view = reinterpret_cast<BView*>(1);
	BRect extent(0, 0, 239, 239);
	EXPECT_EQ(roster.MakeConfigurationView(1, nullptr, &view, &extent), B_NOT_ALLOWED);
	EXPECT_EQ(roster.MakeConfigurationView(7, nullptr, &view, &extent), B_NO_TRANSLATOR);
}

// Uses no fixture, because the last check needs a roster that starts empty.
TEST(TranslatorRosterLoadingTest, RefusesTablesOfAnotherInterfaceAndMissingFolders)
{
	BTranslatorRoster roster;
	// A copy with a single field changed, so the refusal can only come from that field and the
	// shared table stays intact.
	translator_module old = A::module;
	old.abi_version = B_TRANSLATOR_ABI_VERSION + 1;
	EXPECT_EQ(roster.AddTranslator(&old), B_BAD_VALUE);
	translator_module broken = A::module;
	broken.translate = nullptr;
	EXPECT_EQ(roster.AddTranslator(&broken), B_BAD_VALUE);
	EXPECT_EQ(roster.AddTranslators("/nonexistent/translators"), B_ENTRY_NOT_FOUND);
	EXPECT_EQ(roster.CountTranslators(), 0);
}
