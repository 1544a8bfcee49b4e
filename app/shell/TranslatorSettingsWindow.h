// The window that shows a translator's own settings view, for the main view's "Format
// Settings" and the save panel's "Settings...".
#pragma once

#include <Messenger.h>
#include <Point.h>
#include <Rect.h>
#include <TranslationDefs.h>

// Shows translator's configuration view (asked for at frame's size) in a "Translator Settings"
// window of the view's size with its top left at where. An earlier window named by *shown that
// is still open closes first, and *shown then names the new one. When the translator makes no
// view, an alert says why.
void ShowTranslatorSettings(translator_id translator, BRect frame, uint32 flags, BPoint where,
                            BMessenger* shown);
