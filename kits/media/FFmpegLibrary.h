// FFmpeg's functions as the media kit calls them: looked up in FFmpeg's libraries on the kit's
// first use, so that a program that never touches a video does not wait for the dynamic loader
// to map them (and the hundred libraries they pull in) at its start.
#pragma once

#include <LibraryTable.h>
#include <SupportDefs.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/mathematics.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <string>

// Every FFmpeg function the kit calls.
#define QX_FFMPEG_FUNCTIONS(F)                                                                     \
	F(av_channel_layout_compare)                                                                   \
	F(av_channel_layout_copy)                                                                      \
	F(av_channel_layout_default)                                                                   \
	F(av_channel_layout_uninit)                                                                    \
	F(av_codec_is_encoder)                                                                         \
	F(av_codec_iterate)                                                                            \
	F(av_d2q)                                                                                      \
	F(av_dict_get)                                                                                 \
	F(av_dict_set)                                                                                 \
	F(av_frame_alloc)                                                                              \
	F(av_frame_free)                                                                               \
	F(av_frame_get_buffer)                                                                         \
	F(av_frame_make_writable)                                                                      \
	F(av_frame_unref)                                                                              \
	F(av_free)                                                                                     \
	F(av_freep)                                                                                    \
	F(av_get_bits_per_sample)                                                                      \
	F(av_get_bytes_per_sample)                                                                     \
	F(av_guess_format)                                                                             \
	F(av_guess_frame_rate)                                                                         \
	F(av_image_copy_plane)                                                                         \
	F(av_image_get_linesize)                                                                       \
	F(av_interleaved_write_frame)                                                                  \
	F(av_log_set_level)                                                                            \
	F(av_malloc)                                                                                   \
	F(av_new_packet)                                                                               \
	F(av_opt_set_int)                                                                              \
	F(av_opt_set_pixel_fmt)                                                                        \
	F(av_packet_alloc)                                                                             \
	F(av_packet_free)                                                                              \
	F(av_packet_rescale_ts)                                                                        \
	F(av_packet_unref)                                                                             \
	F(av_read_frame)                                                                               \
	F(av_rescale_q)                                                                                \
	F(av_stream_get_side_data)                                                                     \
	F(av_stream_new_side_data)                                                                     \
	F(av_write_trailer)                                                                            \
	F(avcodec_alloc_context3)                                                                      \
	F(avcodec_descriptor_get)                                                                      \
	F(avcodec_find_best_pix_fmt_of_list)                                                           \
	F(avcodec_find_decoder)                                                                        \
	F(avcodec_find_encoder)                                                                        \
	F(avcodec_free_context)                                                                        \
	F(avcodec_get_name)                                                                            \
	F(avcodec_open2)                                                                               \
	F(avcodec_parameters_alloc)                                                                    \
	F(avcodec_parameters_copy)                                                                     \
	F(avcodec_parameters_free)                                                                     \
	F(avcodec_parameters_from_context)                                                             \
	F(avcodec_parameters_to_context)                                                               \
	F(avcodec_receive_frame)                                                                       \
	F(avcodec_receive_packet)                                                                      \
	F(avcodec_send_frame)                                                                          \
	F(avcodec_send_packet)                                                                         \
	F(avformat_alloc_output_context2)                                                              \
	F(avformat_close_input)                                                                        \
	F(avformat_find_stream_info)                                                                   \
	F(avformat_free_context)                                                                       \
	F(avformat_index_get_entries_count)                                                            \
	F(avformat_new_stream)                                                                         \
	F(avformat_open_input)                                                                         \
	F(avformat_query_codec)                                                                        \
	F(avformat_write_header)                                                                       \
	F(avio_alloc_context)                                                                          \
	F(avio_closep)                                                                                 \
	F(avio_context_free)                                                                           \
	F(avio_flush)                                                                                  \
	F(avio_open)                                                                                   \
	F(swr_alloc_set_opts2)                                                                         \
	F(swr_convert)                                                                                 \
	F(swr_free)                                                                                    \
	F(swr_get_out_samples)                                                                         \
	F(swr_init)                                                                                    \
	F(sws_alloc_context)                                                                           \
	F(sws_freeContext)                                                                             \
	F(sws_init_context)                                                                            \
	F(sws_scale_frame)

namespace BPrivate {

// The table of FFmpeg's functions, each typed by FFmpeg's own declaration and named after it.
class FFmpegLibrary : public LibraryTable {
	// The declaration here and the definition in FFmpegLibrary.cpp take the same list, so a
	// function is added or removed in QX_FFMPEG_FUNCTIONS alone and the two stay in step. An entry
	// must be spelled as FFmpeg declares it, in one of the headers included above. Macros and
	// constants such as AVERROR or AVIO_FLAG_WRITE need no entry, as they are settled when the kit
	// is compiled.
	QX_LIBRARY_TABLE(FFmpegLibrary, QX_FFMPEG_FUNCTIONS)
};

// The table, for the kit's calls: only where Status() is B_OK.
inline const FFmpegLibrary& ffmpeg()
{
	// Calls read like FFmpeg's own with this in front, as in ffmpeg().avio_open(...). Calling an
	// FFmpeg function by its bare name instead would tie the kit to that library at link time and
	// undo the late loading.
	return FFmpegLibrary::Get();
}

} // namespace BPrivate
