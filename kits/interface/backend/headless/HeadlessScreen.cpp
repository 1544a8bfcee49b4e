/*
 * Passes a test's calls on to the running HeadlessBackend and turns its answers into the types of
 * the interface kit. Nothing is kept here: the backend is looked up anew on use, and when another
 * one runs, the calls that need it do nothing or return a null, empty or error value. Windows come
 * in as BWindow and are translated to native ids first. Input calls only inject, while the window
 * handles its messages in its own thread, so WaitForIdle belongs between input and reading. The
 * pixel readers work on a copy that CopyPixels fills.
 */
#include "HeadlessScreen.h"

#include "HeadlessBackend.h"

#include "../../WindowPrivate.h"

#include <Bitmap.h>
#include <Messenger.h>
#include <Window.h>

#include <png.h>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace BPrivate;

// The cast gives null when the default backend is of another class, so callers need to test only
// this one pointer.
static HeadlessBackend* Backend()
{
	return dynamic_cast<HeadlessBackend*>(DisplayBackend::Default());
}

// A null window becomes id 0. The backend numbers its windows from 1, so 0 stands for no window.
static native_window_id NativeId(BWindow* window)
{
	return window != nullptr ? window->State()->nativeId : 0;
}

bool HeadlessScreen::IsRunning()
{
	return Backend() != nullptr;
}

BRect HeadlessScreen::Frame()
{
	HeadlessBackend* backend = Backend();
	return backend != nullptr ? backend->ScreenFrame() : BRect();
}

void HeadlessScreen::MovePointer(BPoint screenPoint)
{
	if (HeadlessBackend* backend = Backend())
		backend->MovePointer(screenPoint);
}

void HeadlessScreen::MovePointer(BWindow* window, BPoint windowPoint)
{
	HeadlessBackend* backend = Backend();
	if (backend == nullptr || window == nullptr)
		return;
	// The frame's corner shifts the point to screen coordinates: (10, 5) in a window at (100, 50)
	// becomes (110, 55).
	backend->MovePointer(windowPoint + backend->WindowFrame(NativeId(window)).LeftTop());
}

void HeadlessScreen::Press(uint32 buttons, int32 clicks)
{
	if (HeadlessBackend* backend = Backend())
		backend->PressButtons(buttons, clicks);
}

void HeadlessScreen::Release(uint32 buttons)
{
	if (HeadlessBackend* backend = Backend())
		backend->ReleaseButtons(buttons);
}

// The move must come first, because the press goes to whatever window the pointer is over at that
// moment.
void HeadlessScreen::Click(BPoint screenPoint, uint32 buttons, int32 clicks)
{
	MovePointer(screenPoint);
	Press(buttons, clicks);
	Release(buttons);
}

void HeadlessScreen::Wheel(float dx, float dy)
{
	if (HeadlessBackend* backend = Backend())
		backend->Wheel(dx, dy);
}

void HeadlessScreen::SetModifiers(uint32 modifiers)
{
	if (HeadlessBackend* backend = Backend())
		backend->SetModifiers(modifiers);
}

void HeadlessScreen::TypeKey(const char* bytes, uint32 modifiers, int32 key)
{
	HeadlessBackend* backend = Backend();
	if (backend == nullptr || bytes == nullptr)
		return;
	std::string text(bytes);
	// Only a single byte has a raw character; a longer UTF-8 sequence gets 0. The uint8 cast keeps
	// a byte above 127 from turning negative.
	int32 rawChar = text.size() == 1 ? (uint8)text[0] : 0;
	backend->Key(true, text, key, rawChar, modifiers);
	backend->Key(false, text, key, rawChar, modifiers);
}

void HeadlessScreen::TypeText(const char* text)
{
	if (text == nullptr)
		return;
	for (const char* p = text; *p != '\0';) {
		// Continuation bytes have the form 10xxxxxx, so the character grows while they follow: C3
		// A9 gives length 2. The closing zero byte does not match, which keeps the loop inside the
		// string.
		size_t length = 1;
		while (((uint8)p[length] & 0xc0) == 0x80)
			length++;
		std::string character(p, length);
		TypeKey(character.c_str());
		p += length;
	}
}

void HeadlessScreen::DropFiles(BPoint screenPoint, const std::vector<std::string>& paths)
{
	if (HeadlessBackend* backend = Backend())
		backend->DropFiles(screenPoint, paths);
}

void HeadlessScreen::DropColor(BPoint screenPoint, rgb_color color)
{
	if (HeadlessBackend* backend = Backend())
		backend->DropColor(screenPoint, color);
}

void HeadlessScreen::RequestClose(BWindow* window)
{
	if (HeadlessBackend* backend = Backend())
		backend->RequestClose(NativeId(window));
}

bool HeadlessScreen::WaitForIdle(BWindow* window, bigtime_t timeout)
{
	if (window == nullptr)
		return false;
	BMessenger messenger(window);
	// Twice: what the first round posted (shortcut messages, say) is handled in the second.
	for (int round = 0; round < 2; round++) {
		BMessage sync(kMsgWindowSync);
		BMessage reply;
		// The timeout applies to each delivery and each reply of both rounds, not to the call as a
		// whole, which can therefore take longer than timeout.
		if (messenger.SendMessage(&sync, &reply, timeout, timeout) != B_OK ||
		    reply.what != kMsgWindowSync)
			return false;
	}
	return true;
}

BBitmap* HeadlessScreen::ReadPixels(BWindow* window)
{
	HeadlessBackend* backend = Backend();
	std::vector<uint32> pixels;
	int32 width = 0;
	int32 height = 0;
	if (backend == nullptr || !backend->CopyPixels(NativeId(window), &pixels, &width, &height))
		return nullptr;
	// BRect edges are inclusive, hence the minus one: 640 × 480 pixels make the rect (0, 0, 639,
	// 479).
	auto bitmap = std::make_unique<BBitmap>(BRect(0, 0, width - 1, height - 1), B_RGB32);
	if (bitmap->InitCheck() != B_OK)
		return nullptr;
	for (int32 y = 0; y < height; y++) {
		// Rows are copied one by one because the bitmap may pad its rows, while the source is
		// packed at width pixels a row.
		memcpy((uint8*)bitmap->Bits() + (size_t)y * bitmap->BytesPerRow(),
		       &pixels[(size_t)y * width], (size_t)width * 4);
	}
	// The caller owns the bitmap from here on and must delete it.
	return bitmap.release();
}

// Copies the whole window for one pixel, so ReadPixels is cheaper for many. A pixel that was read
// has alpha 255 and a failure has alpha 0, which tells a black pixel from a point outside the
// window.
rgb_color HeadlessScreen::PixelAt(BWindow* window, BPoint windowPoint)
{
	HeadlessBackend* backend = Backend();
	std::vector<uint32> pixels;
	int32 width = 0;
	int32 height = 0;
	int32 x = (int32)windowPoint.x;
	int32 y = (int32)windowPoint.y;
	if (backend == nullptr || !backend->CopyPixels(NativeId(window), &pixels, &width, &height) ||
	    x < 0 || y < 0 || x >= width || y >= height)
		return make_color(0, 0, 0, 0);
	// B_RGB32 lies in memory as blue, green, red and an unused byte, so red is at index 2.
	const uint8* p = (const uint8*)&pixels[(size_t)y * width + x];
	return make_color(p[2], p[1], p[0], 255);
}

status_t HeadlessScreen::SavePNG(BWindow* window, const char* path)
{
	HeadlessBackend* backend = Backend();
	std::vector<uint32> pixels;
	int32 width = 0;
	int32 height = 0;
	if (backend == nullptr || path == nullptr ||
	    !backend->CopyPixels(NativeId(window), &pixels, &width, &height))
		return B_BAD_VALUE;
	FILE* file = fopen(path, "wb");
	if (file == nullptr)
		return B_ERROR;
	png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
	png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
	// setjmp returns 0 at first; an error in a later libpng call jumps back here with a nonzero
	// value and so enters this branch. It has to be set before those calls.
	if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
		png_destroy_write_struct(&png, &info);
		fclose(file);
		return B_ERROR;
	}
	png_init_io(png, file);
	png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
	             PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
	png_write_info(png, info);
	std::vector<uint8> row((size_t)width * 3);
	for (int32 y = 0; y < height; y++) {
		const uint8* source = (const uint8*)&pixels[(size_t)y * width];
		for (int32 x = 0; x < width; x++) {
			// Swaps blue and red and leaves out the fourth byte: 10 20 30 xx in the window becomes
			// 30 20 10 in the file.
			row[x * 3] = source[x * 4 + 2];
			row[x * 3 + 1] = source[x * 4 + 1];
			row[x * 3 + 2] = source[x * 4];
		}
		png_write_row(png, row.data());
	}
	png_write_end(png, info);
	png_destroy_write_struct(&png, &info);
	// Closing writes out what stdio still buffers, so a full disk may show up only here.
	return fclose(file) == 0 ? B_OK : B_ERROR;
}

BRect HeadlessScreen::NativeFrame(BWindow* window)
{
	HeadlessBackend* backend = Backend();
	return backend != nullptr ? backend->WindowFrame(NativeId(window)) : BRect();
}

std::string HeadlessScreen::NativeTitle(BWindow* window)
{
	HeadlessBackend* backend = Backend();
	return backend != nullptr ? backend->WindowTitle(NativeId(window)) : std::string();
}

bool HeadlessScreen::IsNativeVisible(BWindow* window)
{
	HeadlessBackend* backend = Backend();
	return backend != nullptr && backend->IsVisible(NativeId(window));
}

BWindow* HeadlessScreen::ActiveWindow()
{
	HeadlessBackend* backend = Backend();
	return backend != nullptr ? WindowForNative(backend->ActiveWindow()) : nullptr;
}

int32 HeadlessScreen::Beeps()
{
	HeadlessBackend* backend = Backend();
	return backend != nullptr ? backend->Beeps() : 0;
}
