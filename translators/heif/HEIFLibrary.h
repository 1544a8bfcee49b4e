// libheif's functions as the HEIF translator calls them: looked up on its first read or
// write, so that a program that never reads or writes HEIF does not wait at its start for
// the dynamic loader to map them and the codec libraries they pull in.
#pragma once

#include <LibraryTable.h>

#include <libheif/heif.h>

// Every function of libheif the translator calls.
#define QX_HEIF_FUNCTIONS(F)                                                                       \
	F(heif_context_add_XMP_metadata)                                                               \
	F(heif_context_add_exif_metadata)                                                              \
	F(heif_context_alloc)                                                                          \
	F(heif_context_encode_image)                                                                   \
	F(heif_context_free)                                                                           \
	F(heif_context_get_encoder_for_format)                                                         \
	F(heif_context_get_primary_image_handle)                                                       \
	F(heif_context_read_from_memory_without_copy)                                                  \
	F(heif_context_write)                                                                          \
	F(heif_decode_image)                                                                           \
	F(heif_decoding_options_alloc)                                                                 \
	F(heif_decoding_options_free)                                                                  \
	F(heif_encoder_release)                                                                        \
	F(heif_encoder_set_lossless)                                                                   \
	F(heif_encoder_set_lossy_quality)                                                              \
	F(heif_encoder_set_parameter)                                                                  \
	F(heif_encoding_options_alloc)                                                                 \
	F(heif_encoding_options_free)                                                                  \
	F(heif_image_add_plane)                                                                        \
	F(heif_image_create)                                                                           \
	F(heif_image_get_bits_per_pixel_range)                                                         \
	F(heif_image_get_height)                                                                       \
	F(heif_image_get_plane)                                                                        \
	F(heif_image_get_plane_readonly)                                                               \
	F(heif_image_get_width)                                                                        \
	F(heif_image_handle_get_color_profile_type)                                                    \
	F(heif_image_handle_get_height)                                                                \
	F(heif_image_handle_get_ispe_height)                                                           \
	F(heif_image_handle_get_ispe_width)                                                            \
	F(heif_image_handle_get_list_of_metadata_block_IDs)                                            \
	F(heif_image_handle_get_metadata)                                                              \
	F(heif_image_handle_get_metadata_content_type)                                                 \
	F(heif_image_handle_get_metadata_size)                                                         \
	F(heif_image_handle_get_number_of_metadata_blocks)                                             \
	F(heif_image_handle_get_raw_color_profile)                                                     \
	F(heif_image_handle_get_raw_color_profile_size)                                                \
	F(heif_image_handle_get_width)                                                                 \
	F(heif_image_handle_has_alpha_channel)                                                         \
	F(heif_image_handle_release)                                                                   \
	F(heif_image_release)                                                                          \
	F(heif_image_set_nclx_color_profile)                                                           \
	F(heif_image_set_raw_color_profile)                                                            \
	F(heif_nclx_color_profile_alloc)                                                               \
	F(heif_nclx_color_profile_free)                                                                \
	F(heif_nclx_color_profile_set_matrix_coefficients)

class HEIFLibrary : public BPrivate::LibraryTable {
	// Takes the same list as the definition in HEIFLibrary.cpp. Both expansions must name the same
	// class and the same list, so a change to the list reaches the two together.
	QX_LIBRARY_TABLE(HEIFLibrary, QX_HEIF_FUNCTIONS)
};

// The table, for the translator's calls: only where Status() is B_OK.
inline const HEIFLibrary& libheif()
{
	// Hands out a reference to the shared table and does not report whether the library was found.
	// An entry point of the translator therefore has to call Check() before its first libheif
	// call, as heif_read does, and return Status() when that fails. Code further in, such as the
	// deleters of the reader and the metadata functions, makes no check of its own: it works on
	// libheif objects, which exist only after an earlier call through the table has succeeded.
	return HEIFLibrary::Get();
}
