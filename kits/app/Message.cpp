// Message fields and the flattened form.
//
// Flattened format, version 1. Integers of the format are little-endian; item data is stored as
// the kit holds it in memory (the host's byte order, little-endian on the machines we build for).
//
//   header   the four bytes "QXMF", uint32 version (1),
//            uint32 total size in bytes (header included), uint32 what, uint32 field count
//   field    uint32 type code, uint8 flags (bit 0: fixed size, other bits 0), 3 bytes 0,
//            uint32 name length (1 to 255, no terminator), uint32 item count (at least 1),
//            the name's bytes, then
//            fixed size: uint32 item size (at least 1), then count items of that size;
//            otherwise:  count times (uint32 item size, the item's bytes)
//
// Items of the kit's own types are checked as they are read: numbers, points, rectangles,
// colours, pointers and messengers have their exact size; a string has one NUL, its last byte;
// an entry_ref is int64 device, int64 folder inode, then its name ending with NUL; a
// message is a flattened message of its own, nested at most 64 deep. Field names are unique.
// Anything else, a size that does not add up, or trailing bytes inside the total size, is
// B_BAD_DATA. A pointer or messenger only means something inside the process that wrote it.
#include <Message.h>

#include <AppDefs.h>
#include <DataIO.h>
#include <Messenger.h>

#include "AppPrivate.h"

#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

// Four characters with no terminating NUL, so the code compares and copies it with an explicit
// length of 4, never as a C string.
const char kFlatMagic[4] = {'Q', 'X', 'M', 'F'};
const uint32 kFlatVersion = 1;
// Four magic bytes plus four uint32 values: 4 + 4 * 4 = 20. The total size sits at offset 8, where
// ValidItem and both the sizeless and the stream Unflatten() read it directly.
const size_t kHeaderSize = 20;
// Type code 4, flags 1, zero bytes 3, name length 4, item count 4: 16 in all. Flatten() writes to
// these offsets by hand, so a change here must be made there and in UnflattenFields() as well.
const size_t kFieldHeaderSize = 16;
const int kMaxNesting = 64;
const uint8 kFixedSizeFlag = 0x01;

bool ValidName(const char* name)
{
	if (name == nullptr)
		return false;
	// The scan stops one byte past the limit, so an overlong name yields B_FIELD_NAME_LENGTH + 1
	// and fails below without being read to its end.
	size_t length = strnlen(name, B_FIELD_NAME_LENGTH + 1);
	return length > 0 && length <= B_FIELD_NAME_LENGTH;
}

// The size every item of a type has, or 0 when the type's items vary.
size_t KnownSize(type_code type)
{
	// These sizes are part of the stored format and are spelled out instead of taken from sizeof.
	// AddData(), ReplaceItem() and UnflattenFields() all reach them through ValidItem(), so a
	// typed accessor must store exactly the size listed here.
	switch (type) {
	case B_INT8_TYPE:
	case B_UINT8_TYPE:
	case B_BOOL_TYPE:
	case B_CHAR_TYPE:
		return 1;
	case B_INT16_TYPE:
	case B_UINT16_TYPE:
		return 2;
	case B_INT32_TYPE:
	case B_UINT32_TYPE:
	case B_FLOAT_TYPE:
	case B_RGB_COLOR_TYPE:
		return 4;
	case B_INT64_TYPE:
	case B_UINT64_TYPE:
	case B_DOUBLE_TYPE:
	case B_POINTER_TYPE:
	case B_OFF_T_TYPE:
	case B_SIZE_T_TYPE:
	case B_SSIZE_T_TYPE:
	case B_TIME_TYPE:
	case B_POINT_TYPE:
		return 8;
	case B_MESSENGER_TYPE:
		// Three int32 values, as PackMessenger() lays them out: process, looper token, handler
		// token.
		return 12;
	case B_RECT_TYPE:
		return 16;
	default:
		// Zero doubles as "no fixed size"; ValidItem() then applies the rule of the type, if there
		// is one.
		return 0;
	}
}

// Checks the text part that begins at start; the bytes before it are binary and may hold zeros.
// The size test comes first so that size - 1 - start cannot wrap. With start 0, the 3 bytes 'a',
// 'b', 0 pass, while 'a', 0, 0 fail because memchr finds the earlier NUL. With start 16, the
// shortest item that passes has 17 bytes, an empty name.
bool EndsWithOnlyNul(const uint8* data, size_t size, size_t start)
{
	if (size <= start || data[size - 1] != 0)
		return false;
	return memchr(data + start, 0, size - 1 - start) == nullptr;
}

// The two int64 values ahead of the name in an entry_ref item; PackRef(), FindRef() and
// PrintItem() all find the name at this offset.
const size_t kRefHeaderSize = 16;

// Shifting gives the same bytes on every host: 0x01020304 is written as 04 03 02 01.
void PutUInt32(uint8* out, uint32 value)
{
	out[0] = value & 0xff;
	out[1] = (value >> 8) & 0xff;
	out[2] = (value >> 16) & 0xff;
	out[3] = (value >> 24) & 0xff;
}

uint32 GetUInt32(const uint8* in)
{
	// Each byte is widened to uint32 before the shift. Promoted to a signed int instead, a top
	// byte of 0x80 or more would not fit after moving 24 bits.
	return (uint32)in[0] | ((uint32)in[1] << 8) | ((uint32)in[2] << 16) | ((uint32)in[3] << 24);
}

// Reads through a bounded buffer; every read checks what is left.
class Reader {
public:
	// Borrows the buffer and hands out pointers into it, so the buffer must outlive both the
	// reader and whatever Bytes() returned.
	Reader(const uint8* data, size_t size) : fData(data), fSize(size) {}

	bool UInt32(uint32* value)
	{
		// Comparing against what is left, instead of adding to the position, cannot overflow as
		// long as fPosition never passes fSize. Each read keeps that rule, and a failed read moves
		// nothing.
		if (fSize - fPosition < 4)
			return false;
		*value = GetUInt32(fData + fPosition);
		fPosition += 4;
		return true;
	}
	bool UInt8(uint8* value)
	{
		if (fSize - fPosition < 1)
			return false;
		*value = fData[fPosition++];
		return true;
	}
	// Gives a pointer into the buffer and copies nothing. The size often comes straight from the
	// input, so even 0xffffffff has to be refused by the comparison alone, before any pointer is
	// formed.
	bool Bytes(size_t size, const uint8** data)
	{
		if (fSize - fPosition < size)
			return false;
		*data = fData + fPosition;
		fPosition += size;
		return true;
	}
	size_t Left() const { return fSize - fPosition; }

private:
	const uint8* fData;
	size_t fSize;
	size_t fPosition = 0;
};

} // namespace

// Checks an item of one of the kit's own types; depth counts enclosing messages.
static bool ValidItem(type_code type, const uint8* data, size_t size, int depth)
{
	// Types of known size are settled by size alone; their content is not looked at. A B_BOOL_TYPE
	// byte of 7 therefore passes, and FindBool() reads it as true.
	size_t known = KnownSize(type);
	if (known != 0)
		return size == known;
	switch (type) {
	case B_STRING_TYPE:
		return EndsWithOnlyNul(data, size, 0);
	case B_REF_TYPE:
		return EndsWithOnlyNul(data, size, kRefHeaderSize);
	// Reached from AddData() and ReplaceItem() only, since UnflattenFields() deals with nested
	// messages itself to carry its depth along.
	case B_MESSAGE_TYPE: {
		if (depth >= kMaxNesting)
			return false;
		BMessage nested;
		// Unflatten() has to run first: its success proves there are at least 20 bytes, so reading
		// the total size at offset 8 stays in bounds. The comparison is needed because Unflatten()
		// accepts a buffer longer than the message, whereas an item may have no bytes after it.
		return nested.Unflatten((const char*)data, size) == B_OK && GetUInt32(data + 8) == size;
	}
	default:
		// Types without a rule here, such as an application's own, are accepted with any content
		// and any size, including zero.
		return true;
	}
}

// #pragma mark - life cycle

BMessage::BMessage() = default;

BMessage::BMessage(uint32 command) : what(command) {}

BMessage::BMessage(const BMessage& other)
{
	*this = other;
}

// A null pointer gives the same message as the default constructor.
BMessage::BMessage(const BMessage* other)
{
	if (other != nullptr)
		*this = *other;
}

BMessage::~BMessage() = default;

BMessage& BMessage::operator=(const BMessage& other)
{
	if (this == &other)
		return *this;
	what = other.what;
	fFields = other.fFields;
	fDelivery = other.fDelivery;
	// The previous message is cloned, not shared, so the two messages can be changed or destroyed
	// independently. The clone goes through the copy constructor and back into this operator,
	// which copies a whole chain of previous messages.
	fPrevious.reset(other.fPrevious ? new BMessage(*other.fPrevious) : nullptr);
	return *this;
}

// #pragma mark - fields

BMessage::Field* BMessage::FindField(const char* name)
{
	if (name == nullptr)
		return nullptr;
	// A linear search in the order the fields were added. Names are unique, so the first match is
	// the only one; AddData(), Rename() and UnflattenFields() each keep it so. The pointer
	// returned is good only until fFields gains or loses a field.
	for (Field& field : fFields) {
		if (field.name == name)
			return &field;
	}
	return nullptr;
}

const BMessage::Field* BMessage::FindField(const char* name) const
{
	// Casting const away is harmless because the other overload only searches, and the result
	// becomes const again on return.
	return const_cast<BMessage*>(this)->FindField(name);
}

// The local name starts as null and the const overload fills it only on success, so on failure the
// caller's name pointer is set to null. The cast just fits the older signature; the characters
// still belong to the field and must not be written.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
	const char* name = nullptr;
	status_t status = GetInfo(typeRequested, index, &name, typeFound, countFound);
	if (nameFound != nullptr)
		*nameFound = const_cast<char*>(name);
	return status;
}

// The index counts only fields of the requested type. With fields of type int32, string, int32,
// asking for B_INT32_TYPE at index 1 gives the third field. The outputs are written only on
// success, and the name points into the message, so it is lost when that field is renamed or
// removed, or when fields are added or removed around it.
status_t BMessage::GetInfo(type_code typeRequested, int32 index, const char** nameFound,
                           type_code* typeFound, int32* countFound) const
{
	if (index < 0)
		return B_BAD_INDEX;
	int32 seen = 0;
	for (const Field& field : fFields) {
		if (typeRequested != B_ANY_TYPE && field.type != typeRequested)
			continue;
		if (seen++ != index)
			continue;
		if (nameFound != nullptr)
			*nameFound = field.name.c_str();
		if (typeFound != nullptr)
			*typeFound = field.type;
		if (countFound != nullptr)
			*countFound = (int32)field.items.size();
		return B_OK;
	}
	// No match at all is reported as B_BAD_TYPE, too few matches as B_BAD_INDEX. An empty message
	// therefore gives B_BAD_TYPE even for B_ANY_TYPE.
	return seen == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound) const
{
	return GetInfo(name, typeFound, countFound, nullptr);
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, bool* fixedSize) const
{
	return GetInfo(name, typeFound, nullptr, fixedSize);
}

status_t BMessage::GetInfo(const char* name, type_code* typeFound, int32* countFound,
                           bool* fixedSize) const
{
	const Field* field = FindField(name);
	if (field == nullptr) {
		// The count is set to 0 on failure so that a caller may loop over it without checking the
		// status. The type and fixed-size outputs stay untouched.
		if (countFound != nullptr)
			*countFound = 0;
		return name == nullptr ? B_BAD_VALUE : B_NAME_NOT_FOUND;
	}
	if (typeFound != nullptr)
		*typeFound = field->type;
	if (countFound != nullptr)
		*countFound = (int32)field->items.size();
	if (fixedSize != nullptr)
		*fixedSize = field->fixedSize;
	return B_OK;
}

int32 BMessage::CountNames(type_code type) const
{
	int32 count = 0;
	for (const Field& field : fFields) {
		if (type == B_ANY_TYPE || field.type == type)
			count++;
	}
	return count;
}

bool BMessage::IsEmpty() const
{
	return fFields.empty();
}

bool BMessage::IsSystem() const
{
	// Tests the top byte of the command, which is the first character of a four-character code:
	// everything from 0x5f000000 to 0x5fffffff counts as a system message.
	return (what >> 24) == '_';
}

bool BMessage::IsReply() const
{
	return fDelivery.isReply;
}

status_t BMessage::Rename(const char* oldEntry, const char* newEntry)
{
	if (!ValidName(oldEntry) || !ValidName(newEntry))
		return B_BAD_VALUE;
	Field* field = FindField(oldEntry);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	// This must come before the search for the new name, which would otherwise find the field
	// itself and report B_NAME_IN_USE. The old name is looked up first, so renaming a missing
	// field to its own name still fails.
	if (strcmp(oldEntry, newEntry) == 0)
		return B_OK;
	if (FindField(newEntry) != nullptr)
		return B_NAME_IN_USE;
	field->name = newEntry;
	return B_OK;
}

// Appends one item, creating the field when the name is new. All checks come before the field is
// created, so a refused item leaves the message as it was. isFixedSize and count matter only for
// the first item; later ones follow what the field already is. count merely reserves room and is
// not a limit.
status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
                           bool isFixedSize, int32 count)
{
	if (!ValidName(name) || numBytes < 0 || (data == nullptr && numBytes > 0) || type == B_ANY_TYPE)
		return B_BAD_VALUE;
	const uint8* bytes = (const uint8*)data;
	if (!ValidItem(type, bytes, numBytes, 0))
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr && isFixedSize && numBytes == 0)
		return B_BAD_VALUE; // fixed-size items have a size
	if (field == nullptr) {
		fFields.push_back(Field{name, type, isFixedSize, {}});
		field = &fFields.back();
		if (count > 1)
			field->items.reserve(count);
	} else if (field->type != type) {
		// A field holds one type only; a second type under the same name is refused, not
		// converted.
		return B_BAD_TYPE;
	} else if (field->fixedSize && (size_t)numBytes != field->items.front().size()) {
		// The flattened form stores a single item size for a fixed-size field, so every item must
		// be as long as the first. front() is valid because a field never stays in the message
		// without items.
		return B_BAD_VALUE;
	}
	field->items.emplace_back(bytes, bytes + numBytes);
	return B_OK;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	for (auto field = fFields.begin(); field != fFields.end(); field++) {
		if (field->name != name)
			continue;
		if (index < 0 || index >= (int32)field->items.size())
			return B_BAD_INDEX;
		field->items.erase(field->items.begin() + index);
		// Dropping the field with its last item keeps the rule that each field has at least one.
		// AddData() and FlattenedSize() call front() relying on it, and the flattened form does
		// not allow an item count of 0. The iterator is invalid after the erase, hence the
		// immediate return.
		if (field->items.empty())
			fFields.erase(field);
		return B_OK;
	}
	return B_NAME_NOT_FOUND;
}

status_t BMessage::RemoveName(const char* name)
{
	if (name == nullptr)
		return B_BAD_VALUE;
	for (auto field = fFields.begin(); field != fFields.end(); field++) {
		if (field->name == name) {
			fFields.erase(field);
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}

status_t BMessage::MakeEmpty()
{
	// Only the fields go; the command, the delivery details and the previous message are kept.
	fFields.clear();
	return B_OK;
}

// The lookup behind all the Find and Has methods. It copies nothing: data points at the bytes
// inside the message and holds only until that item or its field is changed or removed, or the
// containers holding them move. Either output may be null, which is how the Has methods test for
// presence. A null name, missing name, wrong type and bad index are told apart in that order.
status_t BMessage::FindItem(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* size) const
{
	if (name == nullptr)
		return B_BAD_VALUE;
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= (int32)field->items.size())
		return B_BAD_INDEX;
	const std::vector<uint8>& item = field->items[index];
	if (data != nullptr)
		*data = item.data();
	if (size != nullptr)
		*size = (ssize_t)item.size();
	return B_OK;
}

// Copies the item out, so the result does not depend on the message afterwards. The stored size
// must match exactly before anything is copied. A null out is checked last, so errors of the
// lookup itself are reported first.
status_t BMessage::FindFixed(const char* name, type_code type, int32 index, void* out,
                             size_t size) const
{
	const void* data = nullptr;
	ssize_t found = 0;
	status_t status = FindItem(name, type, index, &data, &found);
	if (status != B_OK)
		return status;
	if ((size_t)found != size)
		return B_BAD_DATA;
	if (out == nullptr)
		return B_BAD_VALUE;
	memcpy(out, data, size);
	return B_OK;
}

// Overwrites an existing item and never creates a field or item, unlike AddData(). The type must
// equal the field's type, and the new bytes pass the same ValidItem() check as added ones.
status_t BMessage::ReplaceItem(const char* name, type_code type, int32 index, const void* data,
                               ssize_t size)
{
	if (name == nullptr || size < 0 || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || index >= (int32)field->items.size())
		return B_BAD_INDEX;
	const uint8* bytes = (const uint8*)data;
	if (!ValidItem(type, bytes, size, 0))
		return B_BAD_VALUE;
	// With several items in a fixed-size field, the new one must keep the common size, as only one
	// size is stored for all. A single item has no others to agree with, so this check is skipped
	// for it.
	if (field->fixedSize && field->items.size() > 1 && (size_t)size != field->items[0].size())
		return B_BAD_VALUE;
	field->items[index].assign(bytes, bytes + size);
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
                            ssize_t* numBytes) const
{
	return FindItem(name, type, 0, data, numBytes);
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
                            ssize_t* numBytes) const
{
	// This overload insists on a place for the result, though FindItem() itself would accept null.
	if (data == nullptr)
		return B_BAD_VALUE;
	return FindItem(name, type, index, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes)
{
	return ReplaceItem(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
                               ssize_t numBytes)
{
	return ReplaceItem(name, type, index, data, numBytes);
}

bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	return FindItem(name, type, index, nullptr, nullptr) == B_OK;
}

// #pragma mark - typed access

// The numbers and small structures whose items are their bytes in memory.
#define FIXED_TYPE_ACCESS(Name, Type, TypeCode)                                                    \
	status_t BMessage::Add##Name(const char* name, Type value)                                     \
	{                                                                                              \
		return AddData(name, TypeCode, &value, sizeof(value), true);                               \
	}                                                                                              \
	status_t BMessage::Find##Name(const char* name, Type* value) const                             \
	{                                                                                              \
		return FindFixed(name, TypeCode, 0, value, sizeof(*value));                                \
	}                                                                                              \
	status_t BMessage::Find##Name(const char* name, int32 index, Type* value) const                \
	{                                                                                              \
		return FindFixed(name, TypeCode, index, value, sizeof(*value));                            \
	}                                                                                              \
	status_t BMessage::Replace##Name(const char* name, Type value)                                 \
	{                                                                                              \
		return ReplaceItem(name, TypeCode, 0, &value, sizeof(value));                              \
	}                                                                                              \
	status_t BMessage::Replace##Name(const char* name, int32 index, Type value)                    \
	{                                                                                              \
		return ReplaceItem(name, TypeCode, index, &value, sizeof(value));                          \
	}                                                                                              \
	bool BMessage::Has##Name(const char* name, int32 index) const                                  \
	{                                                                                              \
		return FindItem(name, TypeCode, index, nullptr, nullptr) == B_OK;                          \
	}

// Each line produces six methods: Add, two Find, two Replace and Has. Add marks the field as fixed
// size, and Find asks for exactly sizeof the C++ type, so that size has to agree with KnownSize():
// 16 for BRect, 8 for BPoint. A null result pointer comes back as B_BAD_VALUE from FindFixed(),
// since sizeof does not evaluate it.
FIXED_TYPE_ACCESS(Rect, BRect, B_RECT_TYPE)
FIXED_TYPE_ACCESS(Point, BPoint, B_POINT_TYPE)
FIXED_TYPE_ACCESS(Int8, int8, B_INT8_TYPE)
FIXED_TYPE_ACCESS(UInt8, uint8, B_UINT8_TYPE)
FIXED_TYPE_ACCESS(Int16, int16, B_INT16_TYPE)
FIXED_TYPE_ACCESS(UInt16, uint16, B_UINT16_TYPE)
FIXED_TYPE_ACCESS(Int32, int32, B_INT32_TYPE)
FIXED_TYPE_ACCESS(UInt32, uint32, B_UINT32_TYPE)
FIXED_TYPE_ACCESS(Int64, int64, B_INT64_TYPE)
FIXED_TYPE_ACCESS(UInt64, uint64, B_UINT64_TYPE)
FIXED_TYPE_ACCESS(Float, float, B_FLOAT_TYPE)
FIXED_TYPE_ACCESS(Double, double, B_DOUBLE_TYPE)
FIXED_TYPE_ACCESS(Color, rgb_color, B_RGB_COLOR_TYPE)

#undef FIXED_TYPE_ACCESS

static_assert(sizeof(BRect) == 16 && sizeof(BPoint) == 8 && sizeof(rgb_color) == 4);

// A bool is one byte, 0 or 1, whatever the compiler's bool is.
status_t BMessage::AddBool(const char* name, bool value)
{
	uint8 byte = value ? 1 : 0;
	return AddData(name, B_BOOL_TYPE, &byte, 1, true);
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	// Goes through a uint8 so that no stray byte value is ever copied into a bool, whose only
	// valid values are true and false. The result is left alone when the lookup fails.
	uint8 byte = 0;
	status_t status = FindFixed(name, B_BOOL_TYPE, index, &byte, 1);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	uint8 byte = value ? 1 : 0;
	return ReplaceItem(name, B_BOOL_TYPE, index, &byte, 1);
}

bool BMessage::HasBool(const char* name, int32 index) const
{
	return FindItem(name, B_BOOL_TYPE, index, nullptr, nullptr) == B_OK;
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	// Widened to 64 bits because KnownSize() demands 8 bytes for a pointer, whatever the size of a
	// pointer on the host. Only the address is stored; the message does not own or keep alive what
	// it points to.
	uint64 value = (uint64)(uintptr_t)pointer;
	return AddData(name, B_POINTER_TYPE, &value, sizeof(value), true);
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	uint64 value = 0;
	status_t status = FindFixed(name, B_POINTER_TYPE, index, &value, sizeof(value));
	if (status == B_OK)
		*pointer = (void*)(uintptr_t)value;
	return status;
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplacePointer(name, 0, pointer);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	uint64 value = (uint64)(uintptr_t)pointer;
	return ReplaceItem(name, B_POINTER_TYPE, index, &value, sizeof(value));
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
	return FindItem(name, B_POINTER_TYPE, index, nullptr, nullptr) == B_OK;
}

// A messenger item: the writing process, then the looper and handler tokens.
static void PackMessenger(int32 out[3], int32 looper, int32 handler)
{
	// The tokens are numbers that mean something only in this process. Storing its id lets
	// FindMessenger() recognise items that were written elsewhere.
	out[0] = (int32)getpid();
	out[1] = looper;
	out[2] = handler;
}

status_t BMessage::AddMessenger(const char* name, BMessenger messenger)
{
	int32 data[3];
	PackMessenger(data, messenger.fLooperToken, messenger.fHandlerToken);
	return AddData(name, B_MESSENGER_TYPE, data, sizeof(data), true);
}

status_t BMessage::FindMessenger(const char* name, BMessenger* messenger) const
{
	return FindMessenger(name, 0, messenger);
}

status_t BMessage::FindMessenger(const char* name, int32 index, BMessenger* messenger) const
{
	int32 data[3];
	status_t status = FindFixed(name, B_MESSENGER_TYPE, index, data, sizeof(data));
	if (status != B_OK)
		return status;
	*messenger = BMessenger();
	// For an item written by another process the result stays a default BMessenger and the status
	// is still B_OK, so callers cannot tell from the status alone that there is a target. Using
	// foreign tokens here could pick out an unrelated looper.
	if (data[0] == (int32)getpid()) {
		messenger->fLooperToken = data[1];
		messenger->fHandlerToken = data[2];
	}
	return B_OK;
}

status_t BMessage::ReplaceMessenger(const char* name, BMessenger messenger)
{
	return ReplaceMessenger(name, 0, messenger);
}

status_t BMessage::ReplaceMessenger(const char* name, int32 index, BMessenger messenger)
{
	int32 data[3];
	PackMessenger(data, messenger.fLooperToken, messenger.fHandlerToken);
	return ReplaceItem(name, B_MESSENGER_TYPE, index, data, sizeof(data));
}

bool BMessage::HasMessenger(const char* name, int32 index) const
{
	return FindItem(name, B_MESSENGER_TYPE, index, nullptr, nullptr) == B_OK;
}

status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	// The terminating NUL is stored too, as ValidItem() requires: "abc" takes 4 bytes and an empty
	// string 1.
	return AddData(name, B_STRING_TYPE, string, strlen(string) + 1, false);
}

status_t BMessage::AddString(const char* name, const std::string& string)
{
	// Passing c_str() cuts the text at its first NUL. A std::string holding 'a', NUL, 'b' is
	// stored as "a", in line with the rule that a string item has only one NUL.
	return AddString(name, string.c_str());
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

// The pointer leads into the message and must not be freed. It can be used as a C string because
// ValidItem() let the item in only with a NUL as its last byte.
status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	const void* data = nullptr;
	status_t status = FindItem(name, B_STRING_TYPE, index, &data, nullptr);
	if (status == B_OK && string != nullptr)
		*string = (const char*)data;
	return status;
}

status_t BMessage::FindString(const char* name, std::string* string) const
{
	return FindString(name, 0, string);
}

// Copies the text, so unlike the pointer overload the result survives later changes to the
// message.
status_t BMessage::FindString(const char* name, int32 index, std::string* string) const
{
	const char* found = nullptr;
	status_t status = FindString(name, index, &found);
	if (status == B_OK && string != nullptr)
		*string = found;
	return status;
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return ReplaceItem(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}

status_t BMessage::ReplaceString(const char* name, const std::string& string)
{
	return ReplaceString(name, 0, string.c_str());
}

status_t BMessage::ReplaceString(const char* name, int32 index, const std::string& string)
{
	return ReplaceString(name, index, string.c_str());
}

bool BMessage::HasString(const char* name, int32 index) const
{
	return FindItem(name, B_STRING_TYPE, index, nullptr, nullptr) == B_OK;
}

static std::vector<uint8> PackRef(const entry_ref* ref)
{
	// A ref without a name is stored with an empty one; FindRef() turns an empty name back into
	// null.
	const char* name = ref->name != nullptr ? ref->name : "";
	size_t length = strlen(name);
	// Header, name and NUL: a ref named "file" takes 16 + 4 + 1 = 21 bytes.
	std::vector<uint8> data(kRefHeaderSize + length + 1);
	int64 device = (int64)ref->device;
	int64 directory = (int64)ref->directory;
	memcpy(data.data(), &device, 8);
	memcpy(data.data() + 8, &directory, 8);
	memcpy(data.data() + kRefHeaderSize, name, length + 1);
	return data;
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::vector<uint8> data = PackRef(ref);
	return AddData(name, B_REF_TYPE, data.data(), data.size(), false);
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	const void* data = nullptr;
	ssize_t size = 0;
	status_t status = FindItem(name, B_REF_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	if (ref == nullptr)
		return B_BAD_VALUE;
	// ValidItem() guarantees at least 17 bytes, so both numbers and the name's first byte can be
	// read. memcpy avoids treating a plain byte buffer as an int64 array.
	int64 device;
	int64 directory;
	memcpy(&device, data, 8);
	memcpy(&directory, (const uint8*)data + 8, 8);
	const char* refName = (const char*)data + kRefHeaderSize;
	ref->device = (dev_t)device;
	ref->directory = (ino_t)directory;
	// The numbers have been set by this point, so a failure reported by set_name() leaves the ref
	// partly changed.
	return ref->set_name(refName[0] != '\0' ? refName : nullptr);
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	std::vector<uint8> data = PackRef(ref);
	return ReplaceItem(name, B_REF_TYPE, index, data.data(), data.size());
}

bool BMessage::HasRef(const char* name, int32 index) const
{
	return FindItem(name, B_REF_TYPE, index, nullptr, nullptr) == B_OK;
}

// A negative size from FlattenedSize() is an error code and is passed on before it could be used
// as a length.
static status_t FlattenToVector(const BMessage& message, std::vector<char>* data)
{
	ssize_t size = message.FlattenedSize();
	if (size < 0)
		return (status_t)size;
	data->resize(size);
	return message.Flatten(data->data(), size);
}

// Stores a flattened snapshot, so later changes to the given message do not show up in the field.
// The delivery details and the previous message are not part of the flattened form and are left
// behind. Since the snapshot is built in its own buffer first, a message can even be added to
// itself.
status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::vector<char> data;
	status_t status = FlattenToVector(*message, &data);
	if (status != B_OK)
		return status;
	return AddData(name, B_MESSAGE_TYPE, data.data(), data.size(), false);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

// Builds a separate message from the stored bytes. Changing it does not alter the field;
// ReplaceMessage() is needed to put it back. If unpacking fails, the caller's message keeps its
// old content.
status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	const void* data = nullptr;
	ssize_t size = 0;
	status_t status = FindItem(name, B_MESSAGE_TYPE, index, &data, &size);
	if (status != B_OK)
		return status;
	if (message == nullptr)
		return B_BAD_VALUE;
	return message->Unflatten((const char*)data, size);
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	std::vector<char> data;
	status_t status = FlattenToVector(*message, &data);
	if (status != B_OK)
		return status;
	return ReplaceItem(name, B_MESSAGE_TYPE, index, data.data(), data.size());
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
	return FindItem(name, B_MESSAGE_TYPE, index, nullptr, nullptr) == B_OK;
}

// The Get methods return the default for every failure, so a field of another type or an index out
// of range looks just like a missing one. Use the matching Find method where the difference
// matters.
int32 BMessage::GetInt32(const char* name, int32 defaultValue) const
{
	return GetInt32(name, 0, defaultValue);
}

int32 BMessage::GetInt32(const char* name, int32 index, int32 defaultValue) const
{
	int32 value;
	return FindInt32(name, index, &value) == B_OK ? value : defaultValue;
}

int64 BMessage::GetInt64(const char* name, int64 defaultValue) const
{
	int64 value;
	return FindInt64(name, &value) == B_OK ? value : defaultValue;
}

bool BMessage::GetBool(const char* name, bool defaultValue) const
{
	bool value;
	return FindBool(name, &value) == B_OK ? value : defaultValue;
}

float BMessage::GetFloat(const char* name, float defaultValue) const
{
	float value;
	return FindFloat(name, &value) == B_OK ? value : defaultValue;
}

// Returns either a pointer into the message or the default pointer itself; the caller owns
// neither, and the first lasts only as long as the item does.
const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
	return GetString(name, 0, defaultValue);
}

const char* BMessage::GetString(const char* name, int32 index, const char* defaultValue) const
{
	const char* value;
	return FindString(name, index, &value) == B_OK ? value : defaultValue;
}

// #pragma mark - flattening

ssize_t BMessage::FlattenedSize() const
{
	// Summed in 64 bits so that a message too large for the format is noticed instead of wrapping.
	// One int32 field named "x" gives 20 + 16 + 1 + 4 + 4 = 45: header, field header, name, item
	// size, item.
	uint64 size = kHeaderSize;
	for (const Field& field : fFields) {
		size += kFieldHeaderSize + field.name.size();
		if (field.fixedSize)
			size += 4 + field.items.size() * field.items.front().size();
		else {
			// Varying items each carry their own size. The strings "hi" and "" take (4 + 3) + (4 +
			// 1) = 12 bytes.
			for (const std::vector<uint8>& item : field.items)
				size += 4 + item.size();
		}
	}
	// The header keeps the total in a uint32, so anything larger cannot be expressed.
	if (size > UINT32_MAX)
		return B_NO_MEMORY;
	return (ssize_t)size;
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	// The writes below are not bounds-checked one by one; they rely on FlattenedSize() counting
	// exactly what is written here. Any change to the layout must be made in both. A larger buffer
	// is fine, and the bytes past needed are left alone.
	ssize_t needed = FlattenedSize();
	if (needed < 0)
		return (status_t)needed;
	if (buffer == nullptr || size < needed)
		return B_BAD_VALUE;
	uint8* out = (uint8*)buffer;
	memcpy(out, kFlatMagic, 4);
	PutUInt32(out + 4, kFlatVersion);
	PutUInt32(out + 8, (uint32)needed);
	PutUInt32(out + 12, what);
	PutUInt32(out + 16, (uint32)fFields.size());
	out += kHeaderSize;
	for (const Field& field : fFields) {
		PutUInt32(out, field.type);
		out[4] = field.fixedSize ? kFixedSizeFlag : 0;
		out[5] = out[6] = out[7] = 0;
		PutUInt32(out + 8, (uint32)field.name.size());
		PutUInt32(out + 12, (uint32)field.items.size());
		out += kFieldHeaderSize;
		memcpy(out, field.name.data(), field.name.size());
		out += field.name.size();
		if (field.fixedSize) {
			// A fixed-size field writes its item size once, ahead of all items; otherwise the loop
			// below writes a size before each item.
			PutUInt32(out, (uint32)field.items.front().size());
			out += 4;
		}
		for (const std::vector<uint8>& item : field.items) {
			if (!field.fixedSize) {
				PutUInt32(out, (uint32)item.size());
				out += 4;
			}
			// An empty vector may return a null data(), which memcpy must not be given even for a
			// length of 0.
			if (!item.empty())
				memcpy(out, item.data(), item.size());
			out += item.size();
		}
	}
	return B_OK;
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::vector<char> buffer;
	status_t status = FlattenToVector(*this, &buffer);
	if (status != B_OK)
		return status;
	ssize_t needed = (ssize_t)buffer.size();
	// The whole message goes out in a single Write(). A short write is not continued but reported
	// as B_IO_ERROR, by which time part of the message may already be in the stream. size is set
	// only on success.
	ssize_t written = stream->Write(buffer.data(), needed);
	if (written < 0)
		return (status_t)written;
	if (written != needed)
		return B_IO_ERROR;
	if (size != nullptr)
		*size = needed;
	return B_OK;
}

// Takes the length from the header itself, so the caller must make sure that the buffer really
// holds as many bytes as the header announces. Use the overload with a size whenever the length is
// known.
status_t BMessage::Unflatten(const char* flatBuffer)
{
	if (flatBuffer == nullptr)
		return B_BAD_VALUE;
	const uint8* header = (const uint8*)flatBuffer;
	if (memcmp(header, kFlatMagic, 4) != 0)
		return B_BAD_DATA;
	return Unflatten(flatBuffer, GetUInt32(header + 8));
}

// The size is an upper bound: bytes after the message's own total size are ignored, but a total
// larger than size is refused.
status_t BMessage::Unflatten(const char* flatBuffer, size_t size)
{
	if (flatBuffer == nullptr)
		return B_BAD_VALUE;
	return UnflattenFields((const uint8*)flatBuffer, size, 0);
}

status_t BMessage::Unflatten(BDataIO* stream)
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	// Read what the header announces in pieces, so that a lying header costs no more memory
	// than the stream really holds.
	std::vector<uint8> data(kHeaderSize);
	// Read() may return less than asked for, so this continues until the piece is full. A return
	// of 0 means the stream ended inside the message, which counts as bad data.
	auto readFully = [stream](uint8* buffer, size_t size) -> status_t {
		size_t done = 0;
		while (done < size) {
			ssize_t bytes = stream->Read(buffer + done, size - done);
			if (bytes < 0)
				return (status_t)bytes;
			if (bytes == 0)
				return B_BAD_DATA;
			done += bytes;
		}
		return B_OK;
	};
	status_t status = readFully(data.data(), kHeaderSize);
	if (status != B_OK)
		return status;
	// Magic and version are checked before the total size is used, so a stream of something else
	// is given up after 20 bytes.
	if (memcmp(data.data(), kFlatMagic, 4) != 0 || GetUInt32(data.data() + 4) != kFlatVersion)
		return B_BAD_DATA;
	size_t total = GetUInt32(data.data() + 8);
	if (total < kHeaderSize)
		return B_BAD_DATA;
	const size_t kChunk = 64 * 1024;
	// Grows by at most 64 KiB at a time. For a total of 150000 the reads after the header are
	// 65536, 65536 and 18908 bytes. No byte beyond the total is taken, so the stream is left right
	// behind the message.
	while (data.size() < total) {
		size_t start = data.size();
		size_t piece = std::min(kChunk, total - start);
		data.resize(start + piece);
		// The address is taken after the resize, which may have moved the buffer.
		status = readFully(data.data() + start, piece);
		if (status != B_OK)
			return status;
	}
	return UnflattenFields(data.data(), data.size(), 0);
}

// Parses into local variables and changes the message only at the very end, so any failure leaves
// it as it was. depth is 0 for the outermost message and grows by one for each level of nesting.
status_t BMessage::UnflattenFields(const uint8* data, size_t size, int depth)
{
	Reader reader(data, size);
	const uint8* magic;
	uint32 version, total, command, fieldCount;
	if (!reader.Bytes(4, &magic) || !reader.UInt32(&version) || !reader.UInt32(&total) ||
	    !reader.UInt32(&command) || !reader.UInt32(&fieldCount))
		return B_BAD_DATA;
	if (memcmp(magic, kFlatMagic, 4) != 0 || version != kFlatVersion || total < kHeaderSize ||
	    total > size)
		return B_BAD_DATA;
	// From here on the reader ends at the message's own total size, so no field can reach into
	// bytes that follow it. The check above made sure that the subtraction cannot wrap.
	reader = Reader(data + kHeaderSize, total - kHeaderSize);
	// Every field takes at least its header, a name byte and a size.
	if (fieldCount > reader.Left() / (kFieldHeaderSize + 1))
		return B_BAD_DATA;

	std::vector<Field> fields;
	// The count comes from the input, but the check above has limited it by the data: with 25
	// bytes left after the header, at most 25 / 17 = 1 field is accepted, so a false count cannot
	// cause a huge reservation.
	fields.reserve(fieldCount);
	for (uint32 i = 0; i < fieldCount; i++) {
		uint32 type, nameLength, itemCount;
		uint8 flags, reserved;
		if (!reader.UInt32(&type) || !reader.UInt8(&flags))
			return B_BAD_DATA;
		for (int r = 0; r < 3; r++) {
			if (!reader.UInt8(&reserved) || reserved != 0)
				return B_BAD_DATA;
		}
		// Unknown flag bits are refused instead of ignored, so data using them is not misread as
		// this version.
		if ((flags & ~kFixedSizeFlag) != 0 || !reader.UInt32(&nameLength) ||
		    !reader.UInt32(&itemCount))
			return B_BAD_DATA;
		if (nameLength == 0 || nameLength > B_FIELD_NAME_LENGTH || itemCount == 0 ||
		    type == B_ANY_TYPE)
			return B_BAD_DATA;
		const uint8* name;
		// A NUL inside the name would make the field unreachable, as lookups compare against C
		// strings that end at the first NUL.
		if (!reader.Bytes(nameLength, &name) || memchr(name, 0, nameLength) != nullptr)
			return B_BAD_DATA;
		Field field{
		    std::string((const char*)name, nameLength), type, (flags & kFixedSizeFlag) != 0, {}};
		// FindField() only reaches the first field of a name, so a second one would be carried
		// along but never found.
		for (const Field& other : fields) {
			if (other.name == field.name)
				return B_BAD_DATA;
		}

		uint32 fixedSize = 0;
		// The product is formed in 64 bits: 65536 items of 65536 bytes would come to 0 in 32 bits
		// and pass as fitting.
		if (field.fixedSize) {
			// Every item takes input bytes, so the count cannot outgrow the data.
			if (!reader.UInt32(&fixedSize) || fixedSize == 0 ||
			    (uint64)fixedSize * itemCount > reader.Left())
				return B_BAD_DATA;
		} else if (itemCount > reader.Left() / 4) {
			// Each varying item needs at least its four size bytes, so 10 bytes left allow 2 items
			// at most. This too keeps the reservation below in proportion to the input.
			return B_BAD_DATA;
		}
		field.items.reserve(itemCount);
		for (uint32 item = 0; item < itemCount; item++) {
			uint32 itemSize = fixedSize;
			// Items of a fixed-size field all use the size read once above.
			if (!field.fixedSize && !reader.UInt32(&itemSize))
				return B_BAD_DATA;
			const uint8* bytes;
			if (!reader.Bytes(itemSize, &bytes))
				return B_BAD_DATA;
			if (type == B_MESSAGE_TYPE) {
				// The outermost message has depth 0 and the deepest one allowed has depth 63,
				// which bounds the recursion. This is why nested messages do not go through
				// ValidItem() here: it calls the public Unflatten(), which starts counting at 0
				// again.
				if (depth + 1 >= kMaxNesting)
					return B_BAD_DATA;
				BMessage nested;
				// The nested message is parsed only to check it and then dropped; the field keeps
				// the raw bytes, and FindMessage() parses them again.
				if (nested.UnflattenFields(bytes, itemSize, depth + 1) != B_OK)
					return B_BAD_DATA;
				// A nested parse tolerates bytes after its total size, so the exact fit is checked
				// separately. Its success has shown that offset 8 lies inside the item.
				if (GetUInt32(bytes + 8) != itemSize)
					return B_BAD_DATA;
			} else if (!ValidItem(type, bytes, itemSize, depth)) {
				return B_BAD_DATA;
			}
			field.items.emplace_back(bytes, bytes + itemSize);
		}
		fields.push_back(std::move(field));
	}
	// Bytes left inside the total size mean that the counts and sizes do not add up.
	if (reader.Left() != 0)
		return B_BAD_DATA;

	// Everything has been checked, so the message changes only now. Delivery details and the
	// previous message are not touched.
	what = command;
	fFields = std::move(fields);
	return B_OK;
}

// #pragma mark - printing

static void PrintItem(type_code type, const uint8* data, size_t size)
{
	// Reads the bytes without checking size, relying on ValidItem() having accepted the item when
	// it entered the message. Text and single bytes are printed in place; wider values are copied
	// into locals first.
	switch (type) {
	case B_STRING_TYPE:
		printf("\"%s\"", (const char*)data);
		return;
	case B_BOOL_TYPE:
		printf("%s", data[0] ? "true" : "false");
		return;
	case B_INT8_TYPE:
		printf("%d", (int)(int8)data[0]);
		return;
	case B_UINT8_TYPE:
		printf("%u", (unsigned)data[0]);
		return;
	default:
		break;
	}
	int16 i16;
	int32 i32;
	uint32 u32;
	int64 i64;
	uint64 u64;
	float f[4];
	double d;
	switch (type) {
	case B_INT16_TYPE:
		memcpy(&i16, data, 2);
		printf("%d", (int)i16);
		break;
	case B_UINT16_TYPE:
		// The signed local is borrowed for its two bytes and cast back: 0xffff is held as -1 and
		// printed as 65535.
		memcpy(&i16, data, 2);
		printf("%u", (unsigned)(uint16)i16);
		break;
	case B_INT32_TYPE:
		memcpy(&i32, data, 4);
		printf("%" PRId32, i32);
		break;
	case B_UINT32_TYPE:
		memcpy(&u32, data, 4);
		printf("%" PRIu32, u32);
		break;
	case B_INT64_TYPE:
		memcpy(&i64, data, 8);
		printf("%" PRId64, i64);
		break;
	case B_UINT64_TYPE:
	case B_POINTER_TYPE:
		memcpy(&u64, data, 8);
		printf(type == B_POINTER_TYPE ? "0x%" PRIx64 : "%" PRIu64, u64);
		break;
	case B_FLOAT_TYPE:
		memcpy(f, data, 4);
		printf("%g", f[0]);
		break;
	case B_DOUBLE_TYPE:
		memcpy(&d, data, 8);
		printf("%g", d);
		break;
	case B_POINT_TYPE:
		memcpy(f, data, 8);
		printf("BPoint(%g, %g)", f[0], f[1]);
		break;
	case B_RECT_TYPE:
		memcpy(f, data, 16);
		printf("BRect(%g, %g, %g, %g)", f[0], f[1], f[2], f[3]);
		break;
	case B_RGB_COLOR_TYPE:
		printf("rgb_color(%u, %u, %u, %u)", data[0], data[1], data[2], data[3]);
		break;
	case B_REF_TYPE:
		memcpy(&i64, data, 8);
		memcpy(&u64, data + 8, 8);
		printf("entry_ref(%" PRId64 ", %" PRIu64 ", \"%s\")", i64, u64,
		       (const char*)data + kRefHeaderSize);
		break;
	// Types without a format of their own, messengers among them, show only their length.
	default:
		printf("%zu bytes", size);
		break;
	}
}

static void PrintCode(uint32 code)
{
	// Taken from the top byte down, so 0x41424344 prints as 'ABCD'. A code with any byte outside
	// printable ASCII, such as 1, prints as 0x00000001.
	char chars[4] = {(char)(code >> 24), (char)(code >> 16), (char)(code >> 8), (char)code};
	bool printable = true;
	for (char c : chars)
		printable = printable && c >= 0x20 && c < 0x7f;
	// The precision of 4 in the format is required, as the array has no terminating NUL.
	if (printable)
		printf("'%.4s'", chars);
	else
		printf("0x%08" PRIx32, code);
}

void BMessage::PrintToStream() const
{
	PrintToStream(0);
	fflush(stdout);
}

void BMessage::PrintToStream(int depth) const
{
	printf("BMessage(");
	PrintCode(what);
	printf(") {\n");
	for (const Field& field : fFields) {
		for (size_t i = 0; i < field.items.size(); i++) {
			// The star takes the width from the argument and pads an empty string to it, which
			// indents by four spaces per level.
			printf("%*s%s[%zu], type ", (depth + 1) * 4, "", field.name.c_str(), i);
			PrintCode(field.type);
			printf(": ");
			const std::vector<uint8>& item = field.items[i];
			if (field.type == B_MESSAGE_TYPE) {
				// Nested messages are stored flattened, so each is unpacked into a temporary to be
				// printed one level deeper.
				BMessage nested;
				if (nested.Unflatten((const char*)item.data(), item.size()) == B_OK)
					nested.PrintToStream(depth + 1);
			} else {
				PrintItem(field.type, item.data(), item.size());
			}
			printf("\n");
		}
	}
	printf("%*s}", depth * 4, "");
	// A nested message leaves the line open because the item loop of its parent ends it; only the
	// outermost one ends its own line.
	if (depth == 0)
		printf("\n");
}
