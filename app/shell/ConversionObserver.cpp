#include "ConversionObserver.h"

#include "ImageListView.h"
#include "View.h"

#include <BatchConverter.h>

#include <Button.h>
#include <StatusBar.h>
#include <Window.h>

bool ConversionObserver::LockFor(int32 batch)
{
	BWindow* window = fView->Window();
	if (window == nullptr)
		return false;
	while (window->LockWithTimeout(20000) != B_OK) {
		if (fClosing || fView->Converter()->CurrentBatch() != batch)
			return false;
	}
	return true;
}

void ConversionObserver::ItemTaken(int32 batch, int32, const char*)
{
	if (!fListMode || !LockFor(batch))
		return;
	if (fView->Converter()->CurrentBatch() == batch)
		delete fView->ImageList()->RemoveItem((int32)0);
	fView->Window()->Unlock();
}

void ConversionObserver::Finished(int32 batch, int32, int32)
{
	BWindow* window = fView->Window();
	if (window == nullptr)
		return;
	// The batch is closed already, so it is not current: wait only while the window stays.
	(void)batch;
	while (window->LockWithTimeout(20000) != B_OK) {
		if (fClosing)
			return;
	}
	BStatusBar* bar = fView->StatusBar();
	bar->Update(bar->MaxValue() - bar->CurrentValue());
	fView->ConvertButton()->SetLabel("Convert");
	window->Unlock();
}
