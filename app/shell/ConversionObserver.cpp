/*
 * Carries a batch's progress from its workers to the window. Whatever touches the views needs the
 * window lock, taken in short waits so that a worker can give up; printed lines and the stop
 * reason are guarded by fLock. Stopped leaves its reason for Finished, which shows it instead of
 * the counts.
 */
#include "ConversionObserver.h"

#include "ImageListView.h"
#include "View.h"

#include <BatchConverter.h>

#include <Button.h>
#include <ListItem.h>
#include <StatusBar.h>
#include <Window.h>

#include <cstdio>

bool ConversionObserver::LockFor(int32 batch)
{
	BWindow* window = fView->Window();
	if (window == nullptr)
		return false;
	// Each wait lasts 20 ms, after which closing and the current batch are checked again. On true
	// the caller holds the lock and must release it.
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
	// The batch may have changed just before the lock was won, hence the second check. RemoveItem
	// hands the item to the caller, which must delete it.
	if (fView->Converter()->CurrentBatch() == batch)
		delete fView->ImageList()->RemoveItem((int32)0);
	fView->Window()->Unlock();
}

void ConversionObserver::FileDone(int32, const char* input, const char*,
                                  const ConversionFailure& failure)
{
	if (!failure.Failed())
		return;
	std::lock_guard<std::mutex> locker(fLock);
	printf("%s\n", failure.Line(input).c_str());
	fflush(stdout);
}

void ConversionObserver::Stopped(int32, const ConversionFailure& failure)
{
	std::lock_guard<std::mutex> locker(fLock);
	fStopReason = failure.Text();
	printf("Conversion stopped: %s\n", fStopReason.c_str());
	fflush(stdout);
}

void ConversionObserver::ReturnItems(const std::vector<std::string>& paths)
{
	if (!fListMode || paths.empty())
		return;
	ImageListView* list = fView->ImageList();
	// Grows only when an item is inserted, so two returned paths land at 0 and 1, in their order.
	int32 index = 0;
	for (const std::string& path : paths) {
		// A cancel may catch an item that its worker had not yet taken out of the list.
		if (!list->HasPath(path))
			list->AddItem(new BStringItem(path.c_str()), index++);
	}
	// The pulse keeps the batch's last words instead of counting the returned items.
	fView->fLastImageCount = list->CountItems();
}

void ConversionObserver::Finished(int32 batch, int32 completed, int32 total)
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
	BatchConverter* converter = fView->Converter();
	ReturnItems(converter->NotConverted());
	std::string text;
	{
		std::lock_guard<std::mutex> locker(fLock);
		// Swapping empties the member, so the next batch does not show this reason.
		text.swap(fStopReason);
	}
	if (text.empty()) {
		char counts[96];
		int32 failed = converter->Failed();
		snprintf(counts, sizeof(counts),
		         failed > 0 ? "%d of %d completed, %d failed" : "%d of %d completed",
		         (int)completed, (int)total, (int)failed);
		text = counts;
	}
	BStatusBar* bar = fView->StatusBar();
	bar->SetText(text.c_str());
	fView->fLastCompleted = completed;
	// Update adds to the value: at 30 of 100 it is given 70, which fills the bar.
	bar->Update(bar->MaxValue() - bar->CurrentValue());
	fView->ConvertButton()->SetLabel("Convert");
	window->Unlock();
}
