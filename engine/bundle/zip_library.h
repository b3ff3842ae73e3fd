#pragma once
// libzip, opened when a bundle is first checked whole or read rather than at process start: with
// it come libcrypto, libbz2 and libz, whose loading was a large part of a headless start-up that
// reads no entry (a bundle's directory is read without it, raw_directory.h). Only
// bundle_archive.cpp uses it.

#include <zip.h>

#include <string>

namespace engine::bundle {

struct ZipLibrary {
    void (*error_init)(zip_error_t*);
    void (*error_fini)(zip_error_t*);
    const char* (*error_strerror)(zip_error_t*);
    zip_source_t* (*source_buffer_create)(const void*, zip_uint64_t, int, zip_error_t*);
    void (*source_free)(zip_source_t*);
    zip_t* (*open_from_source)(zip_source_t*, int, zip_error_t*);
    void (*discard)(zip_t*);
    zip_int64_t (*get_num_entries)(zip_t*, zip_flags_t);
    void (*stat_init)(zip_stat_t*);
    int (*stat_index)(zip_t*, zip_uint64_t, zip_flags_t, zip_stat_t*);
    const char* (*strerror)(zip_t*);
    zip_file_t* (*fopen_index)(zip_t*, zip_uint64_t, zip_flags_t);
    zip_int64_t (*fread)(zip_file_t*, void*, zip_uint64_t);
    int (*fclose)(zip_file_t*);
    const char* (*file_strerror)(zip_file_t*);
};

// The library, opened once (thread-safe); null, with the reason in `error`, when it cannot be
// loaded.
const ZipLibrary* zip_library(std::string& error);

}  // namespace engine::bundle
