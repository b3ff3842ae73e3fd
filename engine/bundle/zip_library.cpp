/*
 * Loads libzip at run time and fills a table of function pointers that stands in for linking
 * against it. zip_library passes load to load_once, which runs it.
 */
#include "engine/bundle/zip_library.h"

#include "engine/core/dl_library.h"

namespace engine::bundle {
namespace {

std::string load(ZipLibrary& l) {
    // The number in the name is libzip's binary interface version; the signatures in ZipLibrary
    // have to match it.
    DlLibrary lib("libzip.so.4");
    lib.resolve("zip_error_init", l.error_init);
    lib.resolve("zip_error_fini", l.error_fini);
    lib.resolve("zip_error_strerror", l.error_strerror);
    lib.resolve("zip_source_buffer_create", l.source_buffer_create);
    lib.resolve("zip_source_free", l.source_free);
    lib.resolve("zip_open_from_source", l.open_from_source);
    lib.resolve("zip_discard", l.discard);
    lib.resolve("zip_get_num_entries", l.get_num_entries);
    lib.resolve("zip_stat_init", l.stat_init);
    lib.resolve("zip_stat_index", l.stat_index);
    lib.resolve("zip_strerror", l.strerror);
    lib.resolve("zip_fopen_index", l.fopen_index);
    lib.resolve("zip_fread", l.fread);
    lib.resolve("zip_fclose", l.fclose);
    lib.resolve("zip_file_strerror", l.file_strerror);
    // No step above is checked on its own; error is read once, after the last resolve.
    return lib.error;
}

}  // namespace

const ZipLibrary* zip_library(std::string& error) { return load_once(&load, error); }

}  // namespace engine::bundle
