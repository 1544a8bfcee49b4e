// Reading the portable anymap family into the native bitmap format (B_RGB32): PBM, PGM and PPM,
// plain (P1, P2, P3) and raw (P4, P5, P6), with any maximum value up to 65535.
#pragma once

#include <TranslationDefs.h>

class BPositionIO;

status_t ppm_identify(BPositionIO* source, translator_info* outInfo);
status_t ppm_read(BPositionIO* source, BPositionIO* destination);
