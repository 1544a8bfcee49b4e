// Message fields, copies and the flattened form, including damaged input.
#include <AppDefs.h>
#include <DataIO.h>
#include <Message.h>
#include <Messenger.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// A message with one field of every type the kit knows, several of them with many items.
BMessage EveryType()
{
	// The values are picked so that a mix-up of width or sign shows: 200 would read as -56 from a
	// signed byte, 60000 as -5536 from a signed 16-bit value, and INT64_MIN + 1 does not fit in 32
	// bits.
	BMessage message('evry');
	message.AddRect("rect", BRect(1, 2, 30.5f, 40));
	message.AddPoint("point", BPoint(-3, 7.25f));
	// The bytes c3 a9 are one UTF-8 character, so this string has five characters but six bytes
	// before its NUL. The empty string after it still has to count as an item.
	message.AddString("string", "h\xc3\xa9llo");
	message.AddString("string", std::string());
	message.AddInt8("int8", -8);
	message.AddUInt8("uint8", 200);
	message.AddInt16("int16", -16000);
	message.AddUInt16("uint16", 60000);
	message.AddInt32("int32", INT32_MIN);
	message.AddUInt32("uint32", UINT32_MAX);
	message.AddInt64("int64", INT64_MIN + 1);
	message.AddUInt64("uint64", UINT64_MAX - 1);
	message.AddBool("bool", true);
	message.AddBool("bool", false);
	message.AddFloat("float", 0.1f);
	message.AddDouble("double", -1e300);
	message.AddColor("color", make_color(10, 20, 30, 40));
	message.AddPointer("pointer", &message);
	entry_ref ref(3, 1234567, "picture one.png");
	message.AddRef("refs", &ref);
	entry_ref second(3, 9, "b");
	message.AddRef("refs", &second);
	const char raw[] = {0, 1, 2, 3, 4};
	message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw), false);
	message.AddData("raw", B_RAW_TYPE, raw, 2, false);
	message.AddData("fixed", 'FIXD', raw, 4, true);
	message.AddData("fixed", 'FIXD', raw + 1, 4, true);
	for (int32 i = 0; i < 1000; i++)
		message.AddInt32("many", i * 7);
	BMessage inner('innr');
	inner.AddString("deep", "down");
	BMessage middle('midl');
	middle.AddMessage("inner", &inner);
	middle.AddInt32("level", 2);
	message.AddMessage("nested", &middle);
	message.AddMessage("nested", &inner);
	return message;
}

// Compares every field through the public interface.
void ExpectSameFields(const BMessage& a, const BMessage& b)
{
	// The function returns nothing because the ASSERT macros leave it with a plain return. A fatal
	// failure ends only this call; the calling test runs on.
	EXPECT_EQ(a.what, b.what);
	ASSERT_EQ(a.CountNames(B_ANY_TYPE), b.CountNames(B_ANY_TYPE));
	for (int32 i = 0; i < a.CountNames(B_ANY_TYPE); i++) {
		const char* name;
		type_code type;
		int32 count;
		// Fields are walked by index in a but looked up by name in b, so a different order of
		// fields passes. As names are unique and the counts equal, finding each name also rules
		// out extra fields in b.
		ASSERT_EQ(a.GetInfo(B_ANY_TYPE, i, &name, &type, &count), B_OK);
		type_code otherType;
		int32 otherCount;
		bool fixed, otherFixed;
		ASSERT_EQ(b.GetInfo(name, &otherType, &otherCount), B_OK) << name;
		a.GetInfo(name, &type, &fixed);
		b.GetInfo(name, &otherType, &otherFixed);
		EXPECT_EQ(type, otherType) << name;
		EXPECT_EQ(count, otherCount) << name;
		EXPECT_EQ(fixed, otherFixed) << name;
		// A differing count is not fatal above, so the loop stops at the shorter field and asks
		// neither side for an item it lacks.
		for (int32 j = 0; j < count && j < otherCount; j++) {
			const void* data;
			const void* otherData;
			ssize_t size, otherSize;
			ASSERT_EQ(a.FindData(name, type, j, &data, &size), B_OK);
			ASSERT_EQ(b.FindData(name, type, j, &otherData, &otherSize), B_OK);
			// Nested messages are compared field by field through this same function, not by their
			// bytes, so a mismatch is reported under the inner field's name.
			if (type == B_MESSAGE_TYPE) {
				BMessage x, y;
				ASSERT_EQ(a.FindMessage(name, j, &x), B_OK);
				ASSERT_EQ(b.FindMessage(name, j, &y), B_OK);
				ExpectSameFields(x, y);
				continue;
			}
			ASSERT_EQ(size, otherSize) << name << "[" << j << "]";
			EXPECT_EQ(memcmp(data, otherData, size), 0) << name << "[" << j << "]";
		}
	}
}

// The buffer gets exactly FlattenedSize() bytes, so that number must be enough for Flatten. EXPECT
// is used because ASSERT cannot leave a function that has to return a value.
std::vector<char> Flat(const BMessage& message)
{
	std::vector<char> data(message.FlattenedSize());
	EXPECT_EQ(message.Flatten(data.data(), data.size()), B_OK);
	return data;
}

} // namespace

TEST(MessageFields, TypedValuesComeBackAsAdded)
{
	BMessage message = EveryType();
	BRect rect;
	ASSERT_EQ(message.FindRect("rect", &rect), B_OK);
	EXPECT_EQ(rect, BRect(1, 2, 30.5f, 40));
	BPoint point;
	ASSERT_EQ(message.FindPoint("point", &point), B_OK);
	EXPECT_EQ(point, BPoint(-3, 7.25f));
	const char* string;
	ASSERT_EQ(message.FindString("string", &string), B_OK);
	EXPECT_STREQ(string, "h\xc3\xa9llo");
	std::string second;
	ASSERT_EQ(message.FindString("string", 1, &second), B_OK);
	EXPECT_EQ(second, "");
	int8 i8;
	uint8 u8;
	int16 i16;
	uint16 u16;
	int32 i32;
	uint32 u32;
	int64 i64;
	uint64 u64;
	ASSERT_EQ(message.FindInt8("int8", &i8), B_OK);
	ASSERT_EQ(message.FindUInt8("uint8", &u8), B_OK);
	ASSERT_EQ(message.FindInt16("int16", &i16), B_OK);
	ASSERT_EQ(message.FindUInt16("uint16", &u16), B_OK);
	ASSERT_EQ(message.FindInt32("int32", &i32), B_OK);
	ASSERT_EQ(message.FindUInt32("uint32", &u32), B_OK);
	ASSERT_EQ(message.FindInt64("int64", &i64), B_OK);
	ASSERT_EQ(message.FindUInt64("uint64", &u64), B_OK);
	EXPECT_EQ(i8, -8);
	EXPECT_EQ(u8, 200);
	EXPECT_EQ(i16, -16000);
	EXPECT_EQ(u16, 60000);
	EXPECT_EQ(i32, INT32_MIN);
	EXPECT_EQ(u32, UINT32_MAX);
	EXPECT_EQ(i64, INT64_MIN + 1);
	EXPECT_EQ(u64, UINT64_MAX - 1);
	bool flag = false;
	ASSERT_EQ(message.FindBool("bool", 0, &flag), B_OK);
	EXPECT_TRUE(flag);
	ASSERT_EQ(message.FindBool("bool", 1, &flag), B_OK);
	EXPECT_FALSE(flag);
	float f;
	double d;
	ASSERT_EQ(message.FindFloat("float", &f), B_OK);
	ASSERT_EQ(message.FindDouble("double", &d), B_OK);
	EXPECT_EQ(f, 0.1f);
	EXPECT_EQ(d, -1e300);
	rgb_color color;
	ASSERT_EQ(message.FindColor("color", &color), B_OK);
	EXPECT_EQ(color, make_color(10, 20, 30, 40));
	const void* colorData;
	ssize_t colorSize;
	ASSERT_EQ(message.FindData("color", B_RGB_COLOR_TYPE, &colorData, &colorSize), B_OK);
	EXPECT_EQ(colorSize, 4);
	void* pointer = nullptr;
	ASSERT_EQ(message.FindPointer("pointer", &pointer), B_OK);
	EXPECT_NE(pointer, nullptr);
	entry_ref ref;
	ASSERT_EQ(message.FindRef("refs", 1, &ref), B_OK);
	EXPECT_EQ(ref, entry_ref(3, 9, "b"));
	// The fallback of -1 cannot pass for the stored 6993. The next two calls do get their
	// fallback, one for a missing name and one for a field of another type.
	EXPECT_EQ(message.GetInt32("many", 999, -1), 999 * 7);
	EXPECT_EQ(message.GetInt32("absent", -5), -5);
	EXPECT_STREQ(message.GetString("int32", "fallback"), "fallback");

	BMessage middle, inner;
	ASSERT_EQ(message.FindMessage("nested", &middle), B_OK);
	EXPECT_EQ(middle.what, 'midl');
	ASSERT_EQ(middle.FindMessage("inner", &inner), B_OK);
	EXPECT_STREQ(inner.GetString("deep", nullptr), "down");
}

TEST(MessageFields, ErrorsNameTheProblem)
{
	BMessage message;
	message.AddInt32("number", 1);
	message.AddData("fixed", B_RAW_TYPE, "abcd", 4, true);
	int32 value;
	const char* string;
	// The calls run in order while this array is initialised, all on the same message and before
	// the first comparison. Each is expected to fail without effect, so no case depends on the
	// ones before it.
	struct {
		const char* what;
		status_t got;
		status_t expected;
	} cases[] = {
	    {"missing field", message.FindInt32("nothing", &value), B_NAME_NOT_FOUND},
	    {"wrong type", message.FindString("number", &string), B_BAD_TYPE},
	    {"past the end", message.FindInt32("number", 1, &value), B_BAD_INDEX},
	    {"negative index", message.FindInt32("number", -1, &value), B_BAD_INDEX},
	    {"add another type", message.AddString("number", "x"), B_BAD_TYPE},
	    {"fixed size differs", message.AddData("fixed", B_RAW_TYPE, "ab", 2, true), B_BAD_VALUE},
	    {"no name", message.AddInt32(nullptr, 1), B_BAD_VALUE},
	    {"empty name", message.AddInt32("", 1), B_BAD_VALUE},
	    {"null string", message.AddString("s", (const char*)nullptr), B_BAD_VALUE},
	    {"replace missing", message.ReplaceInt32("nothing", 2), B_NAME_NOT_FOUND},
	    {"replace past end", message.ReplaceInt32("number", 3, 2), B_BAD_INDEX},
	    {"replace other type", message.ReplaceBool("number", true), B_BAD_TYPE},
	    {"remove past end", message.RemoveData("number", 1), B_BAD_INDEX},
	    {"remove missing", message.RemoveName("nothing"), B_NAME_NOT_FOUND},
	    {"string without NUL", message.AddData("s", B_STRING_TYPE, "abc", 3), B_BAD_VALUE},
	    {"int32 of 3 bytes", message.AddData("i", B_INT32_TYPE, "abc", 3), B_BAD_VALUE},
	};
	for (const auto& test : cases)
		EXPECT_EQ(test.got, test.expected) << test.what;
	// Refused calls must leave no trace: no new field "s" or "i", and "number" still holds 1, not
	// the 2 of the failed replacements.
	EXPECT_EQ(message.CountNames(B_ANY_TYPE), 2);
	EXPECT_EQ(message.GetInt32("number", 0), 1);
}

TEST(MessageFields, ReplaceRemoveAndIterate)
{
	BMessage message;
	message.AddString("name", "first");
	message.AddString("name", "second");
	message.AddString("name", "third");
	message.AddInt32("a", 1);
	message.AddInt32("b", 2);

	// The new text is longer than the old, so the item has to grow without disturbing "third"
	// behind it. Removing item 0 then moves the others down: the new text is at 0 and "third" at
	// 1.
	ASSERT_EQ(message.ReplaceString("name", 1, "a much longer second item"), B_OK);
	ASSERT_EQ(message.RemoveData("name", 0), B_OK);
	EXPECT_STREQ(message.GetString("name", 0, nullptr), "a much longer second item");
	EXPECT_STREQ(message.GetString("name", 1, nullptr), "third");

	// GetInfo by type walks the fields of that type only, in order.
	const char* name;
	type_code type;
	int32 count;
	ASSERT_EQ(message.GetInfo(B_INT32_TYPE, 1, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "b");
	// Two fields hold an int32, so index 2 is past the end and gives B_BAD_INDEX. A type that no
	// field has gives B_BAD_TYPE, even at index 0.
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 2, &name, &type, &count), B_BAD_INDEX);
	EXPECT_EQ(message.GetInfo(B_RECT_TYPE, 0, &name, &type, &count), B_BAD_TYPE);
	EXPECT_EQ(message.CountNames(B_INT32_TYPE), 2);
	EXPECT_EQ(message.CountNames(B_STRING_TYPE), 1);

	// Removing the last item removes the field.
	ASSERT_EQ(message.RemoveData("a"), B_OK);
	EXPECT_FALSE(message.HasInt32("a"));
	ASSERT_EQ(message.Rename("b", "c"), B_OK);
	EXPECT_EQ(message.GetInt32("c", 0), 2);
	ASSERT_EQ(message.MakeEmpty(), B_OK);
	EXPECT_TRUE(message.IsEmpty());
}

TEST(MessageFields, CopiesAreDeep)
{
	BMessage original = EveryType();
	BMessage copy(original);
	BMessage assigned;
	assigned.AddInt32("old", 1);
	// Assignment replaces the old content, so "old" may not survive. Both copies exist before the
	// original changes below; shared data would show up as "changed" or as a missing "many".
	assigned = original;
	original.ReplaceString("string", "changed");
	original.RemoveName("many");
	EXPECT_STREQ(copy.GetString("string", nullptr), "h\xc3\xa9llo");
	EXPECT_EQ(copy.GetInt32("many", 999, -1), 999 * 7);
	EXPECT_FALSE(assigned.HasInt32("old"));
	ExpectSameFields(copy, assigned);
}

TEST(MessageFields, DropPointAndOffset)
{
	// The message counts as dropped because of its fields, not its what code: WasDropped turns
	// true once the points are added under these two names.
	BMessage message(B_SIMPLE_DATA);
	EXPECT_FALSE(message.WasDropped());
	message.AddPoint("_drop_point_", BPoint(640, 480));
	message.AddPoint("_drop_offset_", BPoint(5, 6));
	EXPECT_TRUE(message.WasDropped());
	BPoint offset;
	EXPECT_EQ(message.DropPoint(&offset), BPoint(640, 480));
	EXPECT_EQ(offset, BPoint(5, 6));
}

TEST(MessageFlatten, RoundTripKeepsEveryField)
{
	BMessage original = EveryType();
	std::vector<char> data = Flat(original);
	BMessage restored;
	ASSERT_EQ(restored.Unflatten(data.data(), data.size()), B_OK);
	ExpectSameFields(original, restored);
	EXPECT_EQ(restored.FlattenedSize(), original.FlattenedSize());

	BMessage fromUnsized;
	ASSERT_EQ(fromUnsized.Unflatten(data.data()), B_OK);
	ExpectSameFields(original, fromUnsized);

	// Through a stream, twice in a row: each read takes exactly one message.
	BMallocIO stream;
	ssize_t size = 0;
	ASSERT_EQ(original.Flatten(&stream, &size), B_OK);
	BMessage small('smal');
	ASSERT_EQ(small.Flatten(&stream), B_OK);
	EXPECT_EQ(size, (ssize_t)data.size());
	// Writing left the position at the end, so reading needs it back at 0. If the first read took
	// too many or too few bytes, the second would not begin at the header of 'smal'.
	stream.Seek(0, SEEK_SET);
	BMessage first, second;
	ASSERT_EQ(first.Unflatten(&stream), B_OK);
	ASSERT_EQ(second.Unflatten(&stream), B_OK);
	ExpectSameFields(original, first);
	EXPECT_EQ(second.what, 'smal');
	EXPECT_TRUE(second.IsEmpty());
}

TEST(MessageFlatten, EmptyMessageAndSmallBuffer)
{
	BMessage empty('nada');
	std::vector<char> data = Flat(empty);
	BMessage restored(1);
	restored.AddInt32("stale", 1);
	ASSERT_EQ(restored.Unflatten(data.data(), data.size()), B_OK);
	EXPECT_EQ(restored.what, 'nada');
	EXPECT_TRUE(restored.IsEmpty());
	// One missing byte is enough for a refusal. A message without fields is a bare header of 20
	// bytes, so 19 are offered here.
	EXPECT_EQ(empty.Flatten(data.data(), data.size() - 1), B_BAD_VALUE);
}

// Damaged input: every case must be refused, leave the message alone, and (under the address
// sanitizer) read nothing outside the buffer it was given.
TEST(MessageFlatten, DamagedInputIsRefused)
{
	BMessage original('dmgd');
	original.AddString("name", "value");
	original.AddInt32("number", 42);
	BMessage inner('innr');
	inner.AddBool("flag", true);
	original.AddMessage("inner", &inner);
	// The offsets below follow this layout. A field has a type code, a flags byte with three
	// reserved bytes, a name length and an item count, 16 bytes in all. Then come the name and the
	// items, each a four-byte size followed by its data. Here "name" fills bytes 20 to 49,
	// "number" 50 to 79 and "inner" 80 to 149.
	const std::vector<char> good = Flat(original);
	const size_t fields = 20; // where the first field begins

	// Overwrites four bytes in place, lowest byte first: 148 at offset 8 becomes 94 00 00 00 in
	// hexadecimal.
	auto setUInt32 = [](std::vector<char>& data, size_t at, uint32 value) {
		for (int i = 0; i < 4; i++)
			data[at + i] = (char)((value >> (8 * i)) & 0xff);
	};
	struct Damage {
		const char* what;
		std::function<void(std::vector<char>&)> apply;
	};
	// In the header the version is at 4, the total size at 8 and the field count at 16. There are
	// three fields, so counts of 4 and 2 are each off by one. The huge values catch 32-bit
	// arithmetic that wraps: 0x40000000 items of at least four bytes come to 0, and an item of
	// 0xfffffff0 bytes starting at 44 would seem to end at 28.
	const Damage damages[] = {
	    {"bad magic", [](std::vector<char>& d) { d[0] = 'X'; }},
	    {"unknown version", [&](std::vector<char>& d) { setUInt32(d, 4, 2); }},
	    {"size larger than data", [&](std::vector<char>& d) { setUInt32(d, 8, d.size() + 1); }},
	    {"size smaller than header", [&](std::vector<char>& d) { setUInt32(d, 8, 8); }},
	    {"size cuts a field", [&](std::vector<char>& d) { setUInt32(d, 8, d.size() - 3); }},
	    {"more fields than present", [&](std::vector<char>& d) { setUInt32(d, 16, 4); }},
	    {"fewer fields than present", [&](std::vector<char>& d) { setUInt32(d, 16, 2); }},
	    {"huge field count", [&](std::vector<char>& d) { setUInt32(d, 16, 0xffffffff); }},
	    {"unknown flag", [&](std::vector<char>& d) { d[fields + 4] = 0x02; }},
	    {"reserved byte set", [&](std::vector<char>& d) { d[fields + 6] = 1; }},
	    {"empty name", [&](std::vector<char>& d) { setUInt32(d, fields + 8, 0); }},
	    {"name past the end", [&](std::vector<char>& d) { setUInt32(d, fields + 8, 1000000); }},
	    {"no items", [&](std::vector<char>& d) { setUInt32(d, fields + 12, 0); }},
	    {"huge item count", [&](std::vector<char>& d) { setUInt32(d, fields + 12, 0x40000000); }},
	    {"item past the end",
	     [&](std::vector<char>& d) { setUInt32(d, fields + 16 + 4, 0xfffffff0); }},
	    {"string loses its NUL", [&](std::vector<char>& d) { d[fields + 16 + 4 + 4 + 5] = 'x'; }},
	    {"NUL inside the name", [&](std::vector<char>& d) { d[fields + 16 + 1] = 0; }},
	    {"duplicate name",
	     [&](std::vector<char>& d) {
		     // The second field, "number", is renamed "name".
		     size_t second = fields + 16 + 4 + 4 + 6 + 16;
		     // The second name starts at 20 + 16 + 4 + 4 + 6 + 16 = 66, and its length sits 8
		     // bytes earlier, at 58. Cutting two bytes and setting the total size to 148 keeps the
		     // rest consistent, so the repeated name is the only thing wrong.
		     memcpy(&d[second], "name", 4);
		     setUInt32(d, second - 8, 4);
		     d.erase(d.begin() + second + 4, d.begin() + second + 6);
		     setUInt32(d, 8, d.size());
	     }},
	    {"int32 item of 3 bytes",
	     [&](std::vector<char>& d) {
		     // The item size of "number" is at byte 72 and its data at 76. Dropping one data byte
		     // and setting the total to 149 leaves the three-byte int32 as the only reason to
		     // refuse.
		     size_t size = fields + 16 + 4 + 4 + 6 + 16 + 6;
		     setUInt32(d, size, 3);
		     d.erase(d.begin() + size + 4);
		     setUInt32(d, 8, d.size());
	     }},
	    // The nested message is the last 45 bytes; its version sits 4 bytes in.
	    {"nested message damaged", [&](std::vector<char>& d) { d[d.size() - 45 + 4] = 9; }},
	};

	for (const Damage& damage : damages) {
		std::vector<char> bad = good;
		damage.apply(bad);
		// A buffer of exactly the damaged size, so that the sanitizer sees any overread.
		std::unique_ptr<char[]> exact(new char[bad.size()]);
		memcpy(exact.get(), bad.data(), bad.size());
		// Content of its own lets the test see that a failed Unflatten changes neither the what
		// code nor the fields.
		BMessage message('keep');
		message.AddInt32("kept", 1);
		EXPECT_EQ(message.Unflatten(exact.get(), bad.size()), B_BAD_DATA) << damage.what;
		EXPECT_EQ(message.what, (uint32)'keep') << damage.what;
		EXPECT_TRUE(message.HasInt32("kept")) << damage.what;

		BMemoryIO stream(exact.get(), bad.size());
		EXPECT_NE(message.Unflatten(&stream), B_OK) << damage.what;
	}

	// Every truncation of a good message is refused.
	for (size_t length = 0; length < good.size(); length++) {
		std::unique_ptr<char[]> cut(new char[length + 1]);
		memcpy(cut.get(), good.data(), length);
		BMessage message;
		// Lengths run from 0 to 149. From 20 on the header is whole, but its size field still says
		// 150, so these are refused too.
		EXPECT_EQ(message.Unflatten(cut.get(), length), B_BAD_DATA) << "cut at " << length;
		BMemoryIO stream(cut.get(), length);
		EXPECT_NE(message.Unflatten(&stream), B_OK) << "cut at " << length;
	}
}

// A flattened message nested depth levels deep, each level one field "m" holding the next.
static std::vector<char> NestedFlat(int depth)
{
	auto put = [](std::vector<char>& out, uint32 value) {
		for (int i = 0; i < 4; i++)
			out.push_back((char)((value >> (8 * i)) & 0xff));
	};
	std::vector<char> flat;
	// Builds from the inside out: flat holds the finished inner message and each pass wraps it
	// once more. Level 0 is an empty message of 20 bytes and each further level adds 41, so depth
	// 10 gives 430 bytes.
	for (int level = 0; level <= depth; level++) {
		std::vector<char> outer = {'Q', 'X', 'M', 'F'};
		put(outer, 1);
		// The 16 fixed bytes, one for the name, four for the item size, then the nested bytes. At
		// level 1 that is 16 + 1 + 4 + 20 = 41, for a total of 61.
		size_t fieldSize = level == 0 ? 0 : 16 + 1 + 4 + flat.size();
		put(outer, 20 + fieldSize);
		put(outer, 'nest');
		put(outer, level == 0 ? 0 : 1);
		if (level > 0) {
			put(outer, B_MESSAGE_TYPE);
			put(outer, 0); // flags and reserved bytes
			put(outer, 1);
			put(outer, 1);
			outer.push_back('m');
			put(outer, flat.size());
			outer.insert(outer.end(), flat.begin(), flat.end());
		}
		flat = outer;
	}
	return flat;
}

TEST(MessageFlatten, NestingHasALimit)
{
	BMessage restored;
	std::vector<char> shallow = NestedFlat(10);
	ASSERT_EQ(restored.Unflatten(shallow.data(), shallow.size()), B_OK);
	BMessage level;
	ASSERT_EQ(restored.FindMessage("m", &level), B_OK);
	EXPECT_EQ(level.what, (uint32)'nest');

	// These 8220 bytes are well formed at each level, so only the depth can be the reason for the
	// refusal.
	std::vector<char> deep = NestedFlat(200);
	EXPECT_EQ(restored.Unflatten(deep.data(), deep.size()), B_BAD_DATA);

	// Building such a message stops at the same limit.
	BMessage message('deep');
	status_t status = B_OK;
	int levels = 0;
	// Each pass puts the previous result into a new message. levels also counts the pass that
	// fails, so the last check means that the refusal came by the 99th attempt at the latest.
	for (; levels < 200 && status == B_OK; levels++) {
		BMessage outer('deep');
		status = outer.AddMessage("inner", &message);
		message = outer;
	}
	EXPECT_EQ(status, B_BAD_VALUE);
	EXPECT_LT(levels, 100);
}
