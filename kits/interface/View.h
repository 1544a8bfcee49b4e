// A rectangle of a window (or of a bitmap that accepts views) that draws itself and takes the
// mouse and keyboard events aimed at it. Views form a tree; each has its own coordinate system
// whose origin scrolls with ScrollTo.
#pragma once

#include <Font.h>
#include <GraphicsDefs.h>
#include <Handler.h>
#include <InterfaceDefs.h>
#include <Point.h>
#include <Rect.h>

#include <memory>
#include <vector>

class BBitmap;
class BMessage;
class BPolygon;
class BRegion;
class BScrollBar;
class BScrollView;
class BWindow;

namespace BPrivate {
class ViewDrawState;
struct ViewLineArray;
struct WindowState;
struct DrawState;
} // namespace BPrivate

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	virtual ~BView();
	BView(const BView&) = delete;
	BView& operator=(const BView&) = delete;

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void Pulse();
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	void MessageReceived(BMessage* message) override;
	virtual void MakeFocus(bool focus = true);
	virtual void WindowActivated(bool active);
	virtual void TargetedByScrollView(BScrollView* scrollView);
	virtual void ScrollTo(BPoint where);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();
	virtual void SetFlags(uint32 flags);
	virtual void SetResizingMode(uint32 mode);
	virtual void Show();
	virtual void Hide();

	// The tree.
	void AddChild(BView* child, BView* before = nullptr);
	bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* Parent() const { return fParent != nullptr && !fParent->fTopView ? fParent : nullptr; }
	BView* FindView(const char* name) const;
	BWindow* Window() const { return fWindow; }

	// Geometry. Frame is in the parent's coordinates, Bounds in the view's own.
	BRect Frame() const;
	BRect Bounds() const;
	void MoveBy(float dh, float dv);
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void ResizeBy(float dh, float dv);
	void ResizeTo(float width, float height);
	void ScrollBy(float dh, float dv);
	void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
	BPoint LeftTop() const { return Bounds().LeftTop(); }

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;
	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertToParent(BRect* rect) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BRect* rect) const;
	BRect ConvertFromParent(BRect rect) const;

	uint32 Flags() const { return fFlags; }
	uint32 ResizingMode() const { return fResizingMode; }
	bool IsHidden() const;
	bool IsHidden(const BView* lookingFrom) const;
	bool IsFocus() const;

	// Updates: the area is redrawn by the window's thread, coalesced with other requests.
	void Invalidate(BRect invalRect);
	void Invalidate(const BRegion* invalRegion);
	void Invalidate();

	// Colours and drawing state.
	void SetViewColor(rgb_color color);
	void SetViewColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		SetViewColor(make_color(r, g, b, a));
	}
	rgb_color ViewColor() const { return fViewColor; }
	void SetHighColor(rgb_color color);
	void SetHighColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		SetHighColor(make_color(r, g, b, a));
	}
	rgb_color HighColor() const;
	void SetLowColor(rgb_color color);
	void SetLowColor(uint8 r, uint8 g, uint8 b, uint8 a = 255)
	{
		SetLowColor(make_color(r, g, b, a));
	}
	rgb_color LowColor() const;
	void SetViewUIColor(color_which which, float tint = B_NO_TINT);
	void SetHighUIColor(color_which which, float tint = B_NO_TINT);
	void SetLowUIColor(color_which which, float tint = B_NO_TINT);

	void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
	void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
	void SetPenSize(float size);
	float PenSize() const;
	void MovePenTo(BPoint where);
	void MovePenTo(float x, float y) { MovePenTo(BPoint(x, y)); }
	void MovePenBy(float x, float y);
	BPoint PenLocation() const;
	void SetOrigin(BPoint where);
	void SetOrigin(float x, float y) { SetOrigin(BPoint(x, y)); }
	BPoint Origin() const;
	void PushState();
	void PopState();
	// Limits drawing to the region (in view coordinates); nullptr lifts the limit.
	void ConstrainClippingRegion(BRegion* region);
	void GetClippingRegion(BRegion* region) const;

	// Fonts. Sizes are in pixels.
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void GetFontHeight(font_height* height) const;

	// Drawing, in view coordinates; rectangles are inclusive, pixel centres on integers.
	void StrokeLine(BPoint toPoint, ::pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, ::pattern p = B_SOLID_HIGH);
	void BeginLineArray(int32 count);
	void AddLine(BPoint start, BPoint end, rgb_color color);
	void EndLineArray();

	void StrokeRect(BRect rect, ::pattern p = B_SOLID_HIGH);
	void FillRect(BRect rect, ::pattern p = B_SOLID_HIGH);
	void InvertRect(BRect rect);
	void StrokeRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
	void FillRoundRect(BRect rect, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BPoint center, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, ::pattern p = B_SOLID_HIGH);
	void FillEllipse(BPoint center, float xRadius, float yRadius, ::pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, ::pattern p = B_SOLID_HIGH);
	// Angles in degrees, counter-clockwise from the positive x axis.
	void StrokeArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle,
	               ::pattern p = B_SOLID_HIGH);
	void StrokeArc(BRect rect, float startAngle, float arcAngle, ::pattern p = B_SOLID_HIGH);
	void FillArc(BPoint center, float xRadius, float yRadius, float startAngle, float arcAngle,
	             ::pattern p = B_SOLID_HIGH);
	void FillArc(BRect rect, float startAngle, float arcAngle, ::pattern p = B_SOLID_HIGH);
	void StrokePolygon(const BPolygon* polygon, bool closed = true, ::pattern p = B_SOLID_HIGH);
	void StrokePolygon(const BPoint* points, int32 count, bool closed = true,
	                   ::pattern p = B_SOLID_HIGH);
	void StrokePolygon(const BPoint* points, int32 count, BRect bounds, bool closed = true,
	                   ::pattern p = B_SOLID_HIGH);
	void FillPolygon(const BPolygon* polygon, ::pattern p = B_SOLID_HIGH);
	void FillPolygon(const BPoint* points, int32 count, ::pattern p = B_SOLID_HIGH);
	void FillPolygon(const BPoint* points, int32 count, BRect bounds, ::pattern p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, BRect bounds, ::pattern p = B_SOLID_HIGH);
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, ::pattern p = B_SOLID_HIGH);
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, BRect bounds, ::pattern p = B_SOLID_HIGH);
	void FillRegion(BRegion* region, ::pattern p = B_SOLID_HIGH);

	// Bitmaps are scaled from the source rect to the destination rect. The Async forms may
	// return before the pixels are on screen; Sync waits.
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect destRect);
	void DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect destRect);
	void DrawBitmapAsync(const BBitmap* bitmap);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect destRect);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect destRect);

	// Text at the pen location (or at a baseline point); the pen moves past the text.
	void DrawChar(char c);
	void DrawChar(char c, BPoint location);
	void DrawString(const char* string, escapement_delta* delta = nullptr);
	void DrawString(const char* string, BPoint location, escapement_delta* delta = nullptr);
	void DrawString(const char* string, int32 length, escapement_delta* delta = nullptr);
	void DrawString(const char* string, int32 length, BPoint location,
	                escapement_delta* delta = nullptr);

	void CopyBits(BRect src, BRect dst);
	void Sync() const;
	void Flush() const;

	// Events.
	status_t SetEventMask(uint32 mask, uint32 options = 0);
	uint32 EventMask();
	// Routes the rest of the current press (until the buttons go up) to this view.
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
	// The pointer's live position in view coordinates and its buttons, even while the window's
	// thread is busy in a hook.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);

	// Starts a drag of message. The view keeps no pointer to message or bitmap: the drag takes
	// ownership of the bitmap and a copy of the message.
	void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = nullptr);
	void DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset,
	                 BHandler* replyTo = nullptr);
	void DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode dragMode, BPoint offset,
	                 BHandler* replyTo = nullptr);

	BScrollBar* ScrollBar(orientation direction) const;

private:
	friend class BWindow;
	friend class BBitmap;
	friend struct BPrivate::WindowState;

	// A bitmap that accepts views attaches them with SetOwner(nullptr, bitmap) and detaches them
	// with SetOwner(nullptr, nullptr).
	BBitmap* OwnerBitmap() const { return fBitmap; }
	void SetOwner(BWindow* window, BBitmap* bitmap);
	void AttachTree(BWindow* window, BBitmap* bitmap);
	void DetachTree();
	void CallAttached();
	void CallAllAttached();
	void CallDetached();
	void CallAllDetached();
	void ForgetInWindow();

	// Geometry in the target: the window's buffer or the owning bitmap.
	BPoint TargetOffset() const; // target point = view point + offset
	BRect FrameInTarget() const;
	const BRegion& Clipping();
	void Drawn(BRect targetRect);
	bool PrepareDrawing(BPrivate::DrawState* state);
	void InvalidateInTarget(BRect targetRect);
	void ParentResized(float dh, float dv);
	void MoveAndResize(BRect newFrame);
	bool IsHiddenInTree() const;
	void FillViewColor(const BRegion& region);
	void DrawTree(const BRegion& update);
	void DoDrawBitmap(const BBitmap* bitmap, BRect source, BRect destination);
	void DoDrawString(const char* string, int32 length, BPoint location, escapement_delta* delta);

	BView* fParent = nullptr;
	BWindow* fWindow = nullptr;
	BBitmap* fBitmap = nullptr;
	std::vector<BView*> fChildren;
	bool fTopView = false; // the window's own root view, never seen by the program

	BRect fFrame;
	BPoint fScrollOffset;
	uint32 fResizingMode = 0;
	uint32 fFlags = 0;
	int32 fHideLevel = 0;

	rgb_color fViewColor = {255, 255, 255, 255};
	uint32 fEventMask = 0;
	uint32 fEventOptions = 0;

	std::unique_ptr<BPrivate::ViewDrawState> fState;
	std::unique_ptr<BPrivate::ViewLineArray> fLineArray;
};
