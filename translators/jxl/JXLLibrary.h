// libjxl and libjxl_threads's functions as the JPEG XL translator calls them: looked up on its
// first read or write, so that a program that never reads or writes JPEG XL does not wait at its
// start for the dynamic loader to map them and the codec libraries they pull in.
#pragma once

#include <LibraryTable.h>

#include <jxl/decode.h>
#include <jxl/encode.h>
#include <jxl/thread_parallel_runner.h>

// Every function of libjxl and libjxl_threads the translator calls.
#define QX_JXL_FUNCTIONS(F)                                                                        \
	F(JxlColorEncodingSetToSRGB)                                                                   \
	F(JxlDecoderCloseInput)                                                                        \
	F(JxlDecoderCreate)                                                                            \
	F(JxlDecoderDestroy)                                                                           \
	F(JxlDecoderGetBasicInfo)                                                                      \
	F(JxlDecoderGetBoxType)                                                                        \
	F(JxlDecoderGetColorAsEncodedProfile)                                                          \
	F(JxlDecoderGetColorAsICCProfile)                                                              \
	F(JxlDecoderGetICCProfileSize)                                                                 \
	F(JxlDecoderImageOutBufferSize)                                                                \
	F(JxlDecoderProcessInput)                                                                      \
	F(JxlDecoderReleaseBoxBuffer)                                                                  \
	F(JxlDecoderSetBoxBuffer)                                                                      \
	F(JxlDecoderSetDecompressBoxes)                                                                \
	F(JxlDecoderSetImageOutBuffer)                                                                 \
	F(JxlDecoderSetInput)                                                                          \
	F(JxlDecoderSetUnpremultiplyAlpha)                                                             \
	F(JxlDecoderSubscribeEvents)                                                                   \
	F(JxlEncoderAddBox)                                                                            \
	F(JxlEncoderAddImageFrame)                                                                     \
	F(JxlEncoderCloseBoxes)                                                                        \
	F(JxlEncoderCloseInput)                                                                        \
	F(JxlEncoderCreate)                                                                            \
	F(JxlEncoderDestroy)                                                                           \
	F(JxlEncoderFrameSettingsCreate)                                                               \
	F(JxlEncoderFrameSettingsSetOption)                                                            \
	F(JxlEncoderInitBasicInfo)                                                                     \
	F(JxlEncoderProcessOutput)                                                                     \
	F(JxlEncoderSetBasicInfo)                                                                      \
	F(JxlEncoderSetColorEncoding)                                                                  \
	F(JxlEncoderSetFrameDistance)                                                                  \
	F(JxlEncoderSetFrameLossless)                                                                  \
	F(JxlEncoderSetICCProfile)                                                                     \
	F(JxlEncoderSetParallelRunner)                                                                 \
	F(JxlEncoderUseBoxes)                                                                          \
	F(JxlEncoderUseContainer)                                                                      \
	F(JxlThreadParallelRunner)                                                                     \
	F(JxlThreadParallelRunnerCreate)                                                               \
	F(JxlThreadParallelRunnerDestroy)

// The function list is a macro that applies its argument F to one name after another, so the
// declaration here and the definition in the source file come from the same names and cannot drift
// apart. To call another function of the libraries, add its name to the list; no second list needs
// the change. Each name must be spelt exactly as the library exports it, since the functions are
// looked up at run time. The three JxlThreadParallelRunner names come from libjxl_threads, the
// others from libjxl.
class JXLLibrary : public BPrivate::LibraryTable {
	QX_LIBRARY_TABLE(JXLLibrary, QX_JXL_FUNCTIONS)
};

// The table, for the translator's calls: only where Status() is B_OK.
inline const JXLLibrary& libjxl()
{
	// Get returns a reference, so there is no null result by which a caller could notice that the
	// libraries failed to load. That is why Status() has to be checked before the first call
	// through the table. The reference is const: callers use the table but do not change it. Being
	// inline, the function can be defined in this header and included by several source files.
	return JXLLibrary::Get();
}
