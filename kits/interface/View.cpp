/*
 * Keeps a tree of rectangular views, attaches whole subtrees to a window or a bitmap, and turns
 * changes of position, scrolling and visibility into areas to redraw. Moves and resizes end in
 * MoveAndResize, which passes size changes down to the children; redraw requests end in
 * InvalidateInTarget, which adds them to the window's pending update. Attaching sets the owner
 * pointers of a whole subtree before its hooks run, and detaching runs the hooks before clearing
 * them. Focus, mouse routing and pointer listeners live in the window's shared WindowState as
 * plain pointers, so a view must be taken out of it before it leaves.
 */
#include <View.h>

#include "ViewPrivate.h"
#include "WindowPrivate.h"

#include <AppDefs.h>
#include <Bitmap.h>
#include <Message.h>
#include <ScrollBar.h>
#include <Window.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>

using namespace BPrivate;

BView::BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags)
    : BHandler(name), fFrame(frame), fResizingMode(resizingMode), fFlags(flags),
      fState(std::make_unique<ViewDrawState>())
{
	// Each edge is rounded by itself, so the size can change: left 0.4 and right 10.6 become 0 and
	// 11, a width of 11 instead of 10.2.
	fFrame.left = std::round(fFrame.left);
	fFrame.top = std::round(fFrame.top);
	fFrame.right = std::round(fFrame.right);
	fFrame.bottom = std::round(fFrame.bottom);
	if (be_plain_font != nullptr)
		fState->draw.font = *be_plain_font;
}

BView::~BView()
{
	// Unlinks the view first, while its members still exist. The derived part is already destroyed
	// here, so this view's own detach hooks resolve to the BView versions; its children still get
	// their overrides.
	if (fParent != nullptr)
		RemoveSelf();
	else if (fBitmap != nullptr)
		fBitmap->RemoveChild(this);
	// A view owns its children. The list is emptied and each fParent cleared before the delete,
	// otherwise the child's destructor would call RemoveSelf and erase from the list being walked.
	std::vector<BView*> children;
	children.swap(fChildren);
	for (BView* child : children) {
		child->fParent = nullptr;
		delete child;
	}
}

// #pragma mark - hooks

void BView::AttachedToWindow() {}

void BView::AllAttached() {}

void BView::DetachedFromWindow() {}

void BView::AllDetached() {}

void BView::Draw(BRect) {}

void BView::DrawAfterChildren(BRect) {}

void BView::MouseDown(BPoint) {}

void BView::MouseUp(BPoint) {}

void BView::MouseMoved(BPoint, uint32, const BMessage*) {}

void BView::KeyDown(const char* bytes, int32 numBytes)
{
	// Tab moves the focus unless a view takes it for itself.
	if (fWindow != nullptr && numBytes == 1 && bytes[0] == B_TAB) {
		BMessage* message = fWindow->CurrentMessage();
		// Without a current message the modifiers count as 0, so a plain Tab moves forward. Shift
		// reverses the direction; Command, Control or Option stops the navigation.
		int32 modifiers = message != nullptr ? message->GetInt32("modifiers", 0) : 0;
		if ((modifiers & (B_COMMAND_KEY | B_CONTROL_KEY | B_OPTION_KEY)) == 0)
			fWindow->NavigateFocus((modifiers & B_SHIFT_KEY) == 0);
	}
}

void BView::KeyUp(const char*, int32) {}

void BView::Pulse() {}

void BView::FrameMoved(BPoint) {}

void BView::FrameResized(float, float) {}

void BView::MessageReceived(BMessage* message)
{
	if (message->what == B_MOUSE_WHEEL_CHANGED) {
		float dx = message->GetFloat("be:wheel_delta_x", 0);
		float dy = message->GetFloat("be:wheel_delta_y", 0);
		BScrollBar* vertical = ScrollBar(B_VERTICAL);
		BScrollBar* horizontal = ScrollBar(B_HORIZONTAL);
		// One bar in either direction is enough to consume the event, even if the wheel moved
		// along the other axis. Without a bar it goes on to BHandler.
		if (vertical != nullptr || horizontal != nullptr) {
			float smallStep = 0;
			float largeStep = 0;
			if (vertical != nullptr && dy != 0) {
				vertical->GetSteps(&smallStep, &largeStep);
				// One wheel notch is three small steps: a delta of 1 with a small step of 10 moves
				// the value by 30.
				vertical->SetValue(vertical->Value() + dy * smallStep * 3);
			}
			if (horizontal != nullptr && dx != 0) {
				horizontal->GetSteps(&smallStep, &largeStep);
				horizontal->SetValue(horizontal->Value() + dx * smallStep * 3);
			}
			return;
		}
	}
	BHandler::MessageReceived(message);
}

void BView::MakeFocus(bool focus)
{
	if (fWindow == nullptr || focus == IsFocus())
		return;
	WindowState* state = fWindow->State();
	if (focus) {
		BView* previous = state->focus;
		if (previous != nullptr) {
			// The focus is cleared before the old view is told, so the base MakeFocus(false) finds
			// IsFocus() already false and returns at once. The call is there for overrides, which
			// learn of the loss this way.
			fWindow->SetFocus(nullptr);
			previous->MakeFocus(false);
		}
		fWindow->SetFocus(this);
	} else {
		fWindow->SetFocus(nullptr);
	}
}

void BView::WindowActivated(bool) {}

void BView::TargetedByScrollView(BScrollView*) {}

void BView::ScrollTo(BPoint where)
{
	where.x = std::round(where.x);
	where.y = std::round(where.y);
	if (where == fScrollOffset)
		return;
	// Stored before the bars are updated: a ScrollTo coming back from a bar with the same value
	// then stops at the comparison above, which ends the recursion.
	fScrollOffset = where;
	if (fWindow != nullptr)
		fWindow->State()->treeGeneration++;
	Invalidate();
	// The bars follow (their own ScrollTo calls find the view there already); outside a bar's
	// range the bar is left alone rather than pulling the view back.
	auto follow = [](BScrollBar* bar, float value) {
		float min = 0;
		float max = 0;
		if (bar == nullptr || bar->Value() == value)
			return;
		// With a range of 0 to 100, scrolling the view to 120 leaves the bar at its old value.
		bar->GetRange(&min, &max);
		if (value >= min && value <= max)
			bar->SetValue(value);
	};
	follow(ScrollBar(B_HORIZONTAL), where.x);
	follow(ScrollBar(B_VERTICAL), where.y);
}

void BView::GetPreferredSize(float* width, float* height)
{
	if (width != nullptr)
		*width = fFrame.Width();
	if (height != nullptr)
		*height = fFrame.Height();
}

void BView::ResizeToPreferred()
{
	// Starting from the current size means an override that fills in only one of the two values
	// leaves the other dimension as it is.
	float width = fFrame.Width();
	float height = fFrame.Height();
	GetPreferredSize(&width, &height);
	ResizeTo(width, height);
}

void BView::SetFlags(uint32 flags)
{
	fFlags = flags;
	if (fWindow != nullptr)
		fWindow->State()->treeGeneration++;
}

void BView::SetResizingMode(uint32 mode)
{
	// Nothing moves now; the mode is read the next time the parent changes size.
	fResizingMode = mode;
}

void BView::Show()
{
	// Hide and Show nest: two Hide calls need two Show calls. A surplus Show is ignored, so the
	// level never drops below zero here.
	if (fHideLevel == 0)
		return;
	if (--fHideLevel == 0) {
		if (fWindow != nullptr)
			fWindow->State()->treeGeneration++;
		InvalidateInTarget(FrameInTarget());
	}
}

void BView::Hide()
{
	if (fHideLevel++ == 0) {
		InvalidateInTarget(FrameInTarget());
		if (fWindow != nullptr) {
			fWindow->State()->treeGeneration++;
			BView* focus = fWindow->State()->focus;
			// Walks up from the focused view; if this view is on the way, the focus sits inside
			// the hidden subtree and has to be given up.
			for (BView* v = focus; v != nullptr; v = v->fParent) {
				if (v == this) {
					focus->MakeFocus(false);
					break;
				}
			}
		}
	}
}

// #pragma mark - the tree

void BView::AddChild(BView* child, BView* before)
{
	// A child that already has a parent, window or bitmap is refused without notice; the caller
	// has to remove it from there first.
	if (child == nullptr || child == this || child->fParent != nullptr ||
	    child->fWindow != nullptr || child->fBitmap != nullptr)
		return;
	// If before is null or not a child of this view, the search yields the end and the child is
	// appended.
	auto position = std::find(fChildren.begin(), fChildren.end(), before);
	fChildren.insert(position, child);
	child->fParent = this;
	child->SetNextHandler(this);
	if (fWindow != nullptr || fBitmap != nullptr) {
		// The whole subtree gets its owner first, so a hook can already use the window from any
		// view in it. AttachedToWindow then runs from parent to children, AllAttached from
		// children to parent.
		child->AttachTree(fWindow, fBitmap);
		child->CallAttached();
		child->CallAllAttached();
		child->InvalidateInTarget(child->FrameInTarget());
	}
}

bool BView::RemoveChild(BView* child)
{
	if (child == nullptr || child->fParent != this)
		return false;
	if (fWindow != nullptr || fBitmap != nullptr) {
		// This must come before DetachTree, since both the invalidation and the hooks rely on the
		// owner pointers still being set.
		child->InvalidateInTarget(child->FrameInTarget());
		child->CallDetached();
		child->CallAllDetached();
		child->DetachTree();
	}
	fChildren.erase(std::find(fChildren.begin(), fChildren.end(), child));
	// The child is only unlinked, not deleted; from here on the caller owns it.
	child->fParent = nullptr;
	child->SetNextHandler(nullptr);
	return true;
}

bool BView::RemoveSelf()
{
	if (fParent != nullptr)
		return fParent->RemoveChild(this);
	if (fBitmap != nullptr)
		return fBitmap->RemoveChild(this);
	return false;
}

int32 BView::CountChildren() const
{
	return (int32)fChildren.size();
}

BView* BView::ChildAt(int32 index) const
{
	if (index < 0 || index >= (int32)fChildren.size())
		return nullptr;
	return fChildren[index];
}

BView* BView::NextSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	const std::vector<BView*>& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	if (it == siblings.end() || ++it == siblings.end())
		return nullptr;
	return *it;
}

BView* BView::PreviousSibling() const
{
	if (fParent == nullptr)
		return nullptr;
	const std::vector<BView*>& siblings = fParent->fChildren;
	auto it = std::find(siblings.begin(), siblings.end(), this);
	if (it == siblings.end() || it == siblings.begin())
		return nullptr;
	return *(it - 1);
}

BView* BView::FindView(const char* name) const
{
	if (name == nullptr)
		return nullptr;
	// Depth first, with the view itself tested before its children, so the first match in tree
	// order wins when names repeat.
	if (Name() != nullptr && strcmp(Name(), name) == 0)
		return const_cast<BView*>(this);
	for (BView* child : fChildren) {
		if (BView* found = child->FindView(name))
			return found;
	}
	return nullptr;
}

void BView::SetOwner(BWindow* window, BBitmap* bitmap)
{
	// Two null owners mean detach. Asking for that on a view that has no owner does nothing, so
	// the hooks don't run a second time.
	if (window == nullptr && bitmap == nullptr) {
		if (fWindow != nullptr || fBitmap != nullptr) {
			CallDetached();
			CallAllDetached();
			DetachTree();
		}
		return;
	}
	AttachTree(window, bitmap);
	CallAttached();
	CallAllAttached();
}

void BView::AttachTree(BWindow* window, BBitmap* bitmap)
{
	fWindow = window;
	fBitmap = bitmap;
	if (window != nullptr) {
		window->AddHandler(this);
		// AddHandler makes the window the next handler; what a view leaves goes to its parent.
		if (fParent != nullptr)
			SetNextHandler(fParent);
		window->State()->treeGeneration++;
		// An event mask may be set before the view has a window; SetEventMask only stores it then,
		// and the registration happens here.
		if (fEventMask & B_POINTER_EVENTS)
			window->State()->pointerListeners.push_back(this);
	}
	for (BView* child : fChildren)
		child->AttachTree(window, bitmap);
}

void BView::DetachTree()
{
	for (BView* child : fChildren)
		child->DetachTree();
	if (fWindow != nullptr) {
		// Needs fWindow and its state, so it runs before the pointers are cleared below.
		ForgetInWindow();
		fWindow->RemoveHandler(this);
		// RemoveHandler drops the next handler; the parent stays the next one.
		if (fParent != nullptr)
			SetNextHandler(fParent);
	}
	fWindow = nullptr;
	fBitmap = nullptr;
}

void BView::ForgetInWindow()
{
	// The window state holds bare pointers to views. Any left behind would dangle once the
	// detached view is deleted.
	WindowState* state = fWindow->State();
	state->treeGeneration++;
	// Goes straight to the window rather than through MakeFocus, so the view gets no
	// MakeFocus(false) call for this loss.
	if (state->focus == this)
		fWindow->SetFocus(nullptr);
	if (state->lastMouseMoved == this)
		state->lastMouseMoved = nullptr;
	if (state->pressedView == this)
		state->pressedView = nullptr;
	if (state->mouseEventView == this)
		state->mouseEventView = nullptr;
	if ((BView*)state->defaultButton == this)
		state->defaultButton = nullptr;
	auto& listeners = state->pointerListeners;
	listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
}

void BView::CallAttached()
{
	AttachedToWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->CallAttached();
}

void BView::CallAllAttached()
{
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->CallAllAttached();
	AllAttached();
}

void BView::CallDetached()
{
	DetachedFromWindow();
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->CallDetached();
}

void BView::CallAllDetached()
{
	for (size_t i = 0; i < fChildren.size(); i++)
		fChildren[i]->CallAllDetached();
	AllDetached();
}

// #pragma mark - geometry

BRect BView::Frame() const
{
	return fFrame;
}

BRect BView::Bounds() const
{
	// The size comes from the frame, the origin from scrolling: a frame of (10, 20, 110, 70)
	// scrolled to (0, 30) has the bounds (0, 30, 100, 80).
	return BRect(fScrollOffset.x, fScrollOffset.y, fScrollOffset.x + fFrame.Width(),
	             fScrollOffset.y + fFrame.Height());
}

BPoint BView::TargetOffset() const
{
	// Sums frame position minus scroll offset up to the root. A parent at (10, 10) scrolled by (0,
	// 5) gives (10, 5); an unscrolled child at (20, 20) inside it gets (30, 25).
	BPoint offset = fFrame.LeftTop() - fScrollOffset;
	if (fParent != nullptr)
		offset += fParent->TargetOffset();
	return offset;
}

BRect BView::FrameInTarget() const
{
	// The frame is in the parent's coordinates, so only the ancestors' offsets apply; the view's
	// own scrolling doesn't move its frame.
	BRect frame = fFrame;
	if (fParent != nullptr)
		frame.OffsetBy(fParent->TargetOffset());
	return frame;
}

void BView::MoveBy(float dh, float dv)
{
	MoveTo(fFrame.left + dh, fFrame.top + dv);
}

void BView::MoveTo(BPoint where)
{
	MoveTo(where.x, where.y);
}

void BView::MoveTo(float x, float y)
{
	BRect frame = fFrame;
	frame.OffsetTo(std::round(x), std::round(y));
	MoveAndResize(frame);
}

void BView::ResizeBy(float dh, float dv)
{
	ResizeTo(fFrame.Width() + dh, fFrame.Height() + dv);
}

void BView::ResizeTo(float width, float height)
{
	BRect frame = fFrame;
	// Edges are inclusive, so a width of 99 covers 100 pixels.
	frame.right = frame.left + std::round(width);
	frame.bottom = frame.top + std::round(height);
	MoveAndResize(frame);
}

void BView::MoveAndResize(BRect newFrame)
{
	if (newFrame == fFrame)
		return;
	BRect old = fFrame;
	// Called on both sides of the assignment: the first call marks the area being left, the second
	// the area now covered.
	InvalidateInTarget(FrameInTarget());
	fFrame = newFrame;
	if (fWindow != nullptr)
		fWindow->State()->treeGeneration++;
	InvalidateInTarget(FrameInTarget());

	float dw = newFrame.Width() - old.Width();
	float dh = newFrame.Height() - old.Height();
	if (dw != 0 || dh != 0) {
		// Children are adjusted before this view's own hooks run, so FrameResized sees them in
		// place. The loop uses an index because a child's frame hooks may change the list, which
		// would invalidate iterators.
		for (size_t i = 0; i < fChildren.size(); i++)
			fChildren[i]->ParentResized(dw, dh);
	}
	// Hooks run only in a window: the window's thread reports frame changes.
	if (fWindow == nullptr || (fFlags & B_FRAME_EVENTS) == 0)
		return;
	if (old.LeftTop() != newFrame.LeftTop())
		FrameMoved(newFrame.LeftTop());
	if (dw != 0 || dh != 0)
		FrameResized(newFrame.Width(), newFrame.Height());
}

// How one edge follows its parent's growth by delta.
static float EdgeShift(uint32 rule, float delta)
{
	// The result is the distance to add to the edge. Rules for the left, top or no edge fall to
	// the default, and the edge keeps its distance from the parent's left or top side.
	switch (rule) {
	case _VIEW_RIGHT_:
	case _VIEW_BOTTOM_:
		return delta;
	case _VIEW_CENTER_:
		return delta / 2;
	default:
		return 0;
	}
}

void BView::ParentResized(float dw, float dh)
{
	uint32 mode = fResizingMode;
	BRect frame = fFrame;
	// The mode packs one rule per edge in four bits each: top from bit 12, left from bit 8, bottom
	// from bit 4, right from bit 0. When the parent grows by 10, left and right rules on the two
	// horizontal edges widen the view by 10, while centre rules on both shift it by 5.
	frame.left += EdgeShift((mode >> 8) & 0xf, dw);
	frame.right += EdgeShift(mode & 0xf, dw);
	frame.top += EdgeShift((mode >> 12) & 0xf, dh);
	frame.bottom += EdgeShift((mode >> 4) & 0xf, dh);
	frame.left = std::round(frame.left);
	frame.right = std::round(frame.right);
	frame.top = std::round(frame.top);
	frame.bottom = std::round(frame.bottom);
	MoveAndResize(frame);
}

void BView::ScrollBy(float dh, float dv)
{
	ScrollTo(BPoint(fScrollOffset.x + dh, fScrollOffset.y + dv));
}

// The top left corner of Bounds lands on the top left corner of Frame, whatever the scroll offset.
void BView::ConvertToParent(BPoint* point) const
{
	*point += fFrame.LeftTop() - fScrollOffset;
}

BPoint BView::ConvertToParent(BPoint point) const
{
	ConvertToParent(&point);
	return point;
}

void BView::ConvertFromParent(BPoint* point) const
{
	*point -= fFrame.LeftTop() - fScrollOffset;
}

BPoint BView::ConvertFromParent(BPoint point) const
{
	ConvertFromParent(&point);
	return point;
}

void BView::ConvertToParent(BRect* rect) const
{
	rect->OffsetBy(fFrame.LeftTop() - fScrollOffset);
}

BRect BView::ConvertToParent(BRect rect) const
{
	ConvertToParent(&rect);
	return rect;
}

void BView::ConvertFromParent(BRect* rect) const
{
	rect->OffsetBy(fScrollOffset - fFrame.LeftTop());
}

BRect BView::ConvertFromParent(BRect rect) const
{
	ConvertFromParent(&rect);
	return rect;
}

// Goes from view to target coordinates and then to the screen. Without a window the second step is
// missing and the result stays in target coordinates.
void BView::ConvertToScreen(BPoint* point) const
{
	*point += TargetOffset();
	if (fWindow != nullptr)
		fWindow->ConvertToScreen(point);
}

BPoint BView::ConvertToScreen(BPoint point) const
{
	ConvertToScreen(&point);
	return point;
}

void BView::ConvertFromScreen(BPoint* point) const
{
	// Undoes ConvertToScreen in the opposite order: screen to window first, then the offset of the
	// tree.
	if (fWindow != nullptr)
		fWindow->ConvertFromScreen(point);
	*point -= TargetOffset();
}

BPoint BView::ConvertFromScreen(BPoint point) const
{
	ConvertFromScreen(&point);
	return point;
}

void BView::ConvertToScreen(BRect* rect) const
{
	// Coordinates are only shifted, never scaled, so converting one corner and moving the
	// rectangle there keeps its size.
	BPoint leftTop = ConvertToScreen(rect->LeftTop());
	rect->OffsetTo(leftTop);
}

BRect BView::ConvertToScreen(BRect rect) const
{
	ConvertToScreen(&rect);
	return rect;
}

void BView::ConvertFromScreen(BRect* rect) const
{
	BPoint leftTop = ConvertFromScreen(rect->LeftTop());
	rect->OffsetTo(leftTop);
}

BRect BView::ConvertFromScreen(BRect rect) const
{
	ConvertFromScreen(&rect);
	return rect;
}

bool BView::IsHidden() const
{
	return IsHidden(nullptr);
}

bool BView::IsHidden(const BView* lookingFrom) const
{
	if (fHideLevel > 0)
		return true;
	// The walk stops below lookingFrom, so hiding that ancestor or anything above it doesn't
	// count. With nullptr it reaches the root and asks the window too.
	if (fParent != nullptr && fParent != lookingFrom)
		return fParent->IsHidden(lookingFrom);
	if (fParent == nullptr && fWindow != nullptr && lookingFrom == nullptr)
		return fWindow->IsHidden();
	return false;
}

bool BView::IsHiddenInTree() const
{
	// Unlike IsHidden, this ignores whether the window itself is hidden.
	for (const BView* view = this; view != nullptr; view = view->fParent) {
		if (view->fHideLevel > 0)
			return true;
	}
	return false;
}

bool BView::IsFocus() const
{
	return fWindow != nullptr && fWindow->State()->focus == this;
}

// #pragma mark - updates

void BView::InvalidateInTarget(BRect targetRect)
{
	if (fWindow == nullptr || !targetRect.IsValid())
		return;
	WindowState* state = fWindow->State();
	// Clipped to the window's buffer. Edges are inclusive, hence the minus one: a width of 200
	// gives columns 0 to 199.
	BRect visible = targetRect & BRect(0, 0, state->width - 1, state->height - 1);
	if (!visible.IsValid())
		return;
	state->pendingUpdate.Include(visible);
	state->ScheduleWakeUp();
}

void BView::Invalidate(BRect invalRect)
{
	if (fWindow == nullptr || !invalRect.IsValid())
		return;
	BRect bounds = Bounds();
	// For a view directly in the root, framed at (10, 20, 110, 70) and scrolled to (0, 30), the
	// request (0, 25, 50, 40) is cut to (0, 30, 50, 40) and shifted by (10, -10) to (10, 20, 60,
	// 30), assuming the root adds no offset.
	BRect rect = invalRect & bounds;
	if (!rect.IsValid())
		return;
	rect.OffsetBy(TargetOffset());
	InvalidateInTarget(rect & FrameInTarget());
}

void BView::Invalidate(const BRegion* invalRegion)
{
	if (invalRegion == nullptr)
		return;
	for (int32 i = 0; i < invalRegion->CountRects(); i++)
		Invalidate(invalRegion->RectAt(i));
}

void BView::Invalidate()
{
	Invalidate(Bounds());
}

// #pragma mark - events

status_t BView::SetEventMask(uint32 mask, uint32 options)
{
	fEventMask = mask;
	fEventOptions = options;
	if (fWindow != nullptr) {
		auto& listeners = fWindow->State()->pointerListeners;
		// Removing the old entry first keeps the view listed at most once, however often the mask
		// is set.
		listeners.erase(std::remove(listeners.begin(), listeners.end(), this), listeners.end());
		if (mask & B_POINTER_EVENTS)
			listeners.push_back(this);
	}
	return B_OK;
}

uint32 BView::EventMask()
{
	return fEventMask;
}

status_t BView::SetMouseEventMask(uint32 mask, uint32 options)
{
	if (fWindow == nullptr)
		return B_ERROR;
	// A button counts as down if either the window's last known state or the live pointer says so,
	// since the two can differ while events are still queued.
	WindowState* state = fWindow->State();
	// Only while a button is down: the mask lasts until they all go up.
	if (state->lastButtons == 0 && BPrivate::DisplayBackend::Default()->Pointer().buttons == 0)
		return B_ERROR;
	if (mask & B_POINTER_EVENTS) {
		// There is a single slot per window, so the last view to ask during a press gets the
		// events.
		state->mouseEventView = this;
		state->mouseEventOptions = options;
	}
	return B_OK;
}

void BView::GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue)
{
	(void)checkMessageQueue;
	// Hooks that poll the pointer draw as they go (a rubber band): what they drew shows now.
	if (fWindow != nullptr && fWindow->IsLocked())
		fWindow->Flush();
	PointerState pointer = DisplayBackend::Default()->Pointer();
	if (location != nullptr)
		*location = ConvertFromScreen(pointer.where);
	if (buttons != nullptr)
		*buttons = pointer.buttons;
}

void BView::DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo)
{
	(void)dragRect;
	DragMessage(message, nullptr, B_OP_COPY, BPoint(0, 0), replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* bitmap, BPoint offset, BHandler* replyTo)
{
	DragMessage(message, bitmap, B_OP_COPY, offset, replyTo);
}

void BView::DragMessage(BMessage* message, BBitmap* bitmap, drawing_mode dragMode, BPoint offset,
                        BHandler* replyTo)
{
	(void)dragMode;
	// Ownership is taken before any check, so the bitmap is freed on the early returns too. The
	// caller must not use it after the call, even if no drag starts.
	std::unique_ptr<BBitmap> image(bitmap);
	if (message == nullptr || fWindow == nullptr)
		return;
	if (DisplayBackend::Default()->Pointer().buttons == 0)
		return;
	auto drag = std::make_shared<DragSession>();
	drag->message = std::make_unique<BMessage>(*message);
	drag->bitmap = std::move(image);
	drag->offset = offset;
	if (replyTo != nullptr)
		drag->replyTo = BMessenger(replyTo);
	drag->source = BMessenger(fWindow);
	BBitmap* picture = drag->bitmap.get();
	// A bitmap that is invalid or in another colour space is not shown, but the drag still goes
	// ahead without a picture.
	if (picture != nullptr && picture->InitCheck() == B_OK &&
	    (picture->ColorSpace() == B_RGB32 || picture->ColorSpace() == B_RGBA32)) {
		// Bounds are inclusive: 0 to 31 means 32 pixels, hence the added ones.
		BRect bounds = picture->Bounds();
		DisplayBackend::Default()->ShowDragImage(
		    picture->Bits(), picture->BytesPerRow(), bounds.IntegerWidth() + 1,
		    bounds.IntegerHeight() + 1, offset, DisplayBackend::Default()->Pointer().where);
	}
	SetCurrentDrag(drag);
}

// The scroll bar that targets this view: beside it (as in a scroll view) or anywhere in the
// window.
BScrollBar* BView::ScrollBar(orientation direction) const
{
	// A std::function rather than a plain auto lambda, because the search has to call itself by
	// name.
	std::function<BScrollBar*(BView*)> search = [&](BView* view) -> BScrollBar* {
		if (BScrollBar* bar = dynamic_cast<BScrollBar*>(view)) {
			if (bar->Target() == this && bar->Orientation() == direction)
				return bar;
		}
		for (BView* child : view->fChildren) {
			if (BScrollBar* found = search(child))
				return found;
		}
		return nullptr;
	};
	// Siblings are checked first because that is the usual place in a scroll view; the walk
	// through the whole window is the fallback.
	if (fParent != nullptr) {
		for (BView* sibling : fParent->fChildren) {
			if (BScrollBar* bar = dynamic_cast<BScrollBar*>(sibling)) {
				if (bar->Target() == this && bar->Orientation() == direction)
					return bar;
			}
		}
	}
	if (fWindow != nullptr)
		return search(fWindow->State()->topView);
	return nullptr;
}

void BPrivate::SetNavigable(BView* view, bool navigable)
{
	if (navigable) {
		view->SetFlags(view->Flags() | B_NAVIGABLE);
		return;
	}
	// The focus is given up before the flag goes, so the view doesn't keep it while no longer
	// navigable. Other flags are preserved.
	if (view->IsFocus())
		view->MakeFocus(false);
	view->SetFlags(view->Flags() & ~B_NAVIGABLE);
}
