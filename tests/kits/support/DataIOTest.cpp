// The memory and heap streams: positions, growth, limits and the exact-transfer helpers.
#include <DataIO.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes the length from the stream, so zero bytes inside the contents survive the conversion.
std::string Contents(const BMallocIO& io)
{
	return std::string((const char*)io.Buffer(), io.BufferLength());
}

TEST(MallocIO, WritesReadsAndSeeks)
{
	BMallocIO io;
	EXPECT_EQ(io.Write("hello world", 11), 11);
	EXPECT_EQ(io.Position(), 11);

	// The cases share one stream of 11 bytes and each starts where the last one ended: 3, then 3 +
	// 2 = 5, then 5 - 3 = 2. From the end, 11 - 5 = 6 and 11 + 4 = 15, as a position past the end
	// is allowed. The last case returns to 0, which the check after the refused seeks relies on.
	struct Case {
		off_t offset;
		uint32 mode;
		off_t expected;
	} cases[] = {
	    {3, SEEK_SET, 3},  {2, SEEK_CUR, 5},  {-3, SEEK_CUR, 2},
	    {-5, SEEK_END, 6}, {4, SEEK_END, 15}, {0, SEEK_SET, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(testing::Message() << c.offset << " mode " << c.mode);
		EXPECT_EQ(io.Seek(c.offset, c.mode), c.expected);
		EXPECT_EQ(io.Position(), c.expected);
	}
	EXPECT_LT(io.Seek(-1, SEEK_SET), 0);
	// 11 - 12 would be -1; a refused seek leaves the position alone.
	EXPECT_LT(io.Seek(-12, SEEK_END), 0);
	EXPECT_LT(io.Seek(0, 99), 0);
	EXPECT_EQ(io.Position(), 0);

	char buffer[8] = {};
	EXPECT_EQ(io.Seek(6, SEEK_SET), 6);
	EXPECT_EQ(io.Read(buffer, sizeof(buffer)), 5);
	EXPECT_EQ(std::string(buffer, 5), "world");
	EXPECT_EQ(io.Read(buffer, sizeof(buffer)), 0);
	EXPECT_EQ(io.ReadAt(100, buffer, 1), 0);
	EXPECT_LT(io.ReadAt(-1, buffer, 1), 0);
}

TEST(MallocIO, WritePastTheEndLeavesAZeroFilledGap)
{
	BMallocIO io;
	io.SetBlockSize(4);
	io.Write("ab", 2);
	// The data ends at 2, so bytes 2 to 699 are the gap: 698 zeros, and a length of 701.
	EXPECT_EQ(io.WriteAt(700, "z", 1), 1);
	ASSERT_EQ(io.BufferLength(), 701u);
	std::string contents = Contents(io);
	EXPECT_EQ(contents.substr(0, 2), "ab");
	EXPECT_EQ(contents.substr(2, 698), std::string(698, '\0'));
	EXPECT_EQ(contents[700], 'z');

	// Seeking past the end and writing does the same.
	BMallocIO seeked;
	seeked.Seek(3, SEEK_SET);
	seeked.Write("x", 1);
	EXPECT_EQ(Contents(seeked), std::string("\0\0\0x", 4));
	off_t size = 0;
	EXPECT_EQ(seeked.GetSize(&size), B_OK);
	EXPECT_EQ(size, 4);
	EXPECT_EQ(seeked.Position(), 4);
}

TEST(MallocIO, SetSizeShrinksAndGrowsWithZeros)
{
	BMallocIO io;
	for (int i = 0; i < 1000; i++)
		io.Write("0123456789", 10);
	EXPECT_EQ(io.BufferLength(), 10000u);
	EXPECT_EQ(io.SetSize(4), B_OK);
	EXPECT_EQ(Contents(io), "0123");
	// Bytes 4 to 7 once held "4567"; growing again must show zeros, not those leftovers.
	EXPECT_EQ(io.SetSize(8), B_OK);
	EXPECT_EQ(Contents(io), std::string("0123\0\0\0\0", 8));
	EXPECT_EQ(io.SetSize(0), B_OK);
	EXPECT_EQ(io.BufferLength(), 0u);
	EXPECT_LT(io.SetSize(-1), 0);
}

TEST(MemoryIO, NeverGrowsPastItsBuffer)
{
	char buffer[8] = "abcdefg";
	// The stream is told of 4 of the 8 bytes, so "efg" behind them shows whether a write runs
	// over.
	BMemoryIO io(buffer, 4);
	EXPECT_EQ(io.Seek(0, SEEK_END), 4);
	// Only the buffer's own length is available.
	EXPECT_EQ(io.Write("123456", 6), 0);
	// Two bytes fit between position 2 and the limit of 4, so "XY" is stored and 2 returned. A
	// write with no room at all gives 0, not an error.
	EXPECT_EQ(io.WriteAt(2, "XYZ", 3), 2);
	EXPECT_EQ(std::string(buffer, 8), std::string("abXYefg\0", 8));
	EXPECT_EQ(io.WriteAt(9, "x", 1), 0);
	EXPECT_LT(io.SetSize(5), 0);

	char read[8] = {};
	EXPECT_EQ(io.ReadAt(1, read, sizeof(read)), 3);
	EXPECT_EQ(std::string(read, 3), "bXY");
	// Shrinking lowers the length but not the room for writing: position 3 can still be written
	// afterwards, and the old "X" at 2 must become a zero.
	EXPECT_EQ(io.SetSize(2), B_OK);
	EXPECT_EQ(io.ReadAt(0, read, sizeof(read)), 2);
	EXPECT_EQ(io.Seek(0, SEEK_END), 2);
	// Writing after shrinking fills the gap up to the new data with zeros.
	EXPECT_EQ(io.WriteAt(3, "q", 1), 1);
	EXPECT_EQ(std::string(buffer, 4), std::string("ab\0q", 4));
}

TEST(MemoryIO, ReadOnlyRefusesWrites)
{
	const char data[] = "constant";
	BMemoryIO io((const void*)data, 8);
	EXPECT_EQ(io.Write("x", 1), B_NOT_ALLOWED);
	EXPECT_EQ(io.WriteAt(0, "x", 1), B_NOT_ALLOWED);
	EXPECT_EQ(io.SetSize(2), B_NOT_ALLOWED);
	char read[9] = {};
	EXPECT_EQ(io.Read(read, 8), 8);
	EXPECT_STREQ(read, "constant");
	off_t size = 0;
	EXPECT_EQ(io.GetSize(&size), B_OK);
	EXPECT_EQ(size, 8);
}

// A stream that hands out at most two bytes a call and then fails or ends.
class TrickleIO : public BDataIO {
public:
	// Once the available bytes are used up, each call returns end: 0 acts as the end of the
	// stream, a negative status as a failure.
	TrickleIO(size_t available, status_t end) : fAvailable(available), fEnd(end) {}

	ssize_t Read(void* buffer, size_t size) override
	{
		if (fAvailable == 0)
			return fEnd;
		size_t n = std::min({size, fAvailable, (size_t)2});
		memset(buffer, 'r', n);
		fAvailable -= n;
		return n;
	}
	ssize_t Write(const void*, size_t size) override
	{
		// Writing shares Read's accounting and ignores the caller's data. The size is cut to 2
		// because fSink holds no more.
		return Read(fSink, std::min(size, (size_t)2));
	}

private:
	size_t fAvailable;
	status_t fEnd;
	char fSink[2];
};

TEST(DataIO, ExactTransfersLoopAndReportShortOnes)
{
	char buffer[16];
	size_t done = 0;
	// Seven bytes need four calls, 2 + 2 + 2 + 1, so the helper has to loop.
	TrickleIO enough(7, 0);
	EXPECT_EQ(enough.ReadExactly(buffer, 7, &done), B_OK);
	EXPECT_EQ(done, 7u);

	TrickleIO endsEarly(5, 0);
	// A stream that ends early reports no error of its own; the helper turns the 0 into B_IO_ERROR
	// and still tells how many bytes arrived.
	EXPECT_EQ(endsEarly.ReadExactly(buffer, 7, &done), B_IO_ERROR);
	EXPECT_EQ(done, 5u);

	TrickleIO fails(3, B_PERMISSION_DENIED);
	// Here the stream's own error is passed on, with the 3 bytes moved before it.
	EXPECT_EQ(fails.WriteExactly(buffer, 7, &done), B_PERMISSION_DENIED);
	EXPECT_EQ(done, 3u);

	// The plain interface supports nothing.
	BMallocIO io;
	BDataIO& plain = io;
	EXPECT_EQ(plain.WriteExactly("abc", 3), B_OK);
	EXPECT_EQ(Contents(io), "abc");
}

} // namespace
