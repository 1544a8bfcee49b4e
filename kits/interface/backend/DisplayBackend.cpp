/*
 * Picks the process's one backend on first use and carries queued events to the listeners of their
 * windows. An x11 choice that cannot be created falls back to the headless backend and is
 * remembered as failed.
 */
#include "DisplayBackend.h"

#include "headless/HeadlessBackend.h"
#include "x11/X11Backend.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace BPrivate {

static std::once_flag sOnce;
static DisplayBackend* sBackend = nullptr;
static bool sFailed = false;

static void ChooseBackend()
{
	const char* chosen = getenv("QUERNIX_BACKEND");
	const char* display = getenv("DISPLAY");
	bool x11 =
	    chosen != nullptr ? strcmp(chosen, "x11") == 0 : display != nullptr && display[0] != '\0';
	if (x11) {
		sBackend = CreateX11Backend();
		if (sBackend != nullptr)
			return;
		sFailed = true;
	}
	// Lives as long as the process: windows may still be closing while it ends.
	sBackend = new HeadlessBackend();
}

DisplayBackend* DisplayBackend::Default()
{
	std::call_once(sOnce, ChooseBackend);
	return sBackend;
}

bool DisplayBackend::Failed()
{
	Default();
	return sFailed;
}

void DisplayBackend::Deliver(EventList& events)
{
	if (events.empty())
		return;
	// Held across lookup and call, so DestroyWindow cannot finish between finding a listener and
	// running it.
	std::lock_guard<std::mutex> delivery(fDeliveryLock);
	for (auto& [id, event] : events) {
		if (DisplayListener* listener = ListenerOf(id))
			listener->DisplayEventArrived(event);
	}
}

} // namespace BPrivate
