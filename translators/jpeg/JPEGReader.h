// Reading JPEG files into the native bitmap format (B_RGB32): baseline and progressive, grey,
// colour and CMYK/YCCK (Adobe's inverted CMYK included). The EXIF orientation turns the picture
// upright unless the jpeg/orientation setting is off.
#pragma once

#include <TranslationDefs.h>

class BMessage;
class BPositionIO;

status_t jpeg_identify(BPositionIO* source, translator_info* outInfo);
status_t jpeg_read(BPositionIO* source, BMessage* ioExtension, BPositionIO* destination);
