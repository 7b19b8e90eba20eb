/*
 * Builds a ZIP archive in memory with libzip. An empty buffer source is opened as the archive and
 * each entry is added from its bytes. After zip_close writes the archive into that source, the
 * whole buffer is read back into a string.
 */
#include "support/zip_writer.h"

#include <zip.h>

#include <stdexcept>

namespace qd::test {

std::string makeZip(const std::vector<ZipEntry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (target == nullptr) throw std::runtime_error("zip_source_buffer_create failed");
  // zip_close would otherwise free target; the extra reference keeps it readable afterwards.
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  if (archive == nullptr) throw std::runtime_error("zip_open_from_source failed");
  for (const auto& entry : entries) {
    // With freep 0 libzip references entry.data rather than owning it, so entries must stay alive
    // until zip_close writes them.
    zip_source_t* source = zip_source_buffer(archive, entry.data.data(), entry.data.size(), 0);
    zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_GUESS);
    if (index < 0) throw std::runtime_error(zip_strerror(archive));
    if (entry.store) zip_set_file_compression(archive, index, ZIP_CM_STORE, 0);
  }
  if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
  // target now holds the finished archive. Seeking to the end gives its size, and it is read back
  // from the start.
  zip_source_open(target);
  zip_source_seek(target, 0, SEEK_END);
  zip_int64_t size = zip_source_tell(target);
  zip_source_seek(target, 0, SEEK_SET);
  std::string out(static_cast<std::size_t>(size), '\0');
  zip_source_read(target, out.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(target);
  zip_source_free(target);
  zip_error_fini(&error);
  return out;
}

}  // namespace qd::test
