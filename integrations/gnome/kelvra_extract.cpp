// Tracker's extract module for thread logs (libextract-kelvra.so), through which GNOME's file
// miner indexes them: the thread's title as nie:title and the posts' plain text as
// nie:plainTextContent of an nfo:PlainTextDocument. A file that is no thread log (another
// program's .dat among them) gives no resource, so Tracker keeps what its miner knows of the file
// and nothing more. Tracker's full-text index takes the first 10,000 words of a text value: a
// longer text is cut into parts (text_parts), the first the log's own nie:plainTextContent, each
// further one an nfo:PlainTextDocument of its own stored as the same file (nie:isStoredAs, and
// the file's nie:interpretedAs) and linked as its nie:hasLogicalPart, so that every word of every
// post finds the file.
//
// tracker-extract loads the module and calls tracker_extract_get_metadata for each file whose
// type the rule (10-kelvra.rule) names. libtracker-extract, which the extractor process has
// loaded, installs no header: the functions of it used here are declared below as it exports
// them. Built for Tracker 3.4 or 3.8 (see CMakeLists.txt): 3.8 names its store TinySPARQL, and
// its extractor gives each file's content the name the miner chose, which the resource must take.
#include <memory>
#include <new>

#include <gio/gio.h>
#include <gmodule.h>
#if __has_include(<tinysparql.h>)
#include <tinysparql.h>
#else
#include <libtracker-sparql/tracker-sparql.h>
#endif

#include "desktop_log.h"
#include "text_parts.h"
#include "utf8_encode.h"

extern "C" {

struct TrackerExtractInfo;
GFile* tracker_extract_info_get_file(TrackerExtractInfo* info);
const gchar* tracker_extract_info_get_mimetype(TrackerExtractInfo* info);
void tracker_extract_info_set_resource(TrackerExtractInfo* info, TrackerResource* resource);
#ifdef KELVRA_TRACKER_CONTENT_ID
char* tracker_extract_info_get_content_id(TrackerExtractInfo* info, const char* suffix);
#endif

G_MODULE_EXPORT gboolean tracker_extract_get_metadata(TrackerExtractInfo* info, GError** error);

}  // extern "C"

namespace {

struct g_free_deleter {
  void operator()(void* p) const noexcept { g_free(p); }
};
struct g_object_deleter {
  void operator()(void* p) const noexcept { g_object_unref(p); }
};

// The name of the resource the module gives: the miner's for the file's content where the
// extractor has one (g_free'd), else none (Tracker 3.4 names it itself).
char* content_id(TrackerExtractInfo* info) {
#ifdef KELVRA_TRACKER_CONTENT_ID
  return tracker_extract_info_get_content_id(info, nullptr);
#else
  (void)info;
  return nullptr;
#endif
}

}  // namespace

gboolean tracker_extract_get_metadata(TrackerExtractInfo* info, GError** error) {
  using namespace kelvra;
  try {
    const std::unique_ptr<char, g_free_deleter> path(
        g_file_get_path(tracker_extract_info_get_file(info)));
    if (!path) return TRUE;  // no local file: nothing of ours to read
    const desktop::desktop_log log = desktop::read_desktop_log(path.get());
    if (!log.refusal.empty()) {
      g_debug("kelvra: %s: %s", path.get(), log.refusal.c_str());
      return TRUE;
    }
    const std::unique_ptr<char, g_free_deleter> id(content_id(info));
    const std::unique_ptr<TrackerResource, g_object_deleter> resource(
        tracker_resource_new(id.get()));
    tracker_resource_add_uri(resource.get(), "rdf:type", "nfo:PlainTextDocument");
    if (!log.title.empty())
      tracker_resource_set_string(resource.get(), "nie:title", to_utf8(log.title).c_str());
    const std::unique_ptr<char, g_free_deleter> uri(
        g_file_get_uri(tracker_extract_info_get_file(info)));
    // The file as the further parts' store: it names them with nie:interpretedAs, as it names
    // the log's own resource, so that the miner deletes them with it when the file changes.
    const std::unique_ptr<TrackerResource, g_object_deleter> file(tracker_resource_new(uri.get()));
    bool first = true;
    for (const utf16_view part : desktop::text_parts(log.text, desktop::tracker_part_words)) {
      if (part.empty()) continue;
      if (first) {
        tracker_resource_set_string(resource.get(), "nie:plainTextContent", to_utf8(part).c_str());
        first = false;
        continue;
      }
      const std::unique_ptr<TrackerResource, g_object_deleter> more(tracker_resource_new(nullptr));
      tracker_resource_add_uri(more.get(), "rdf:type", "nfo:PlainTextDocument");
      tracker_resource_set_relation(more.get(), "nie:isStoredAs", file.get());
      tracker_resource_set_string(more.get(), "nie:plainTextContent", to_utf8(part).c_str());
      // As the log's own resource has it: searches that ask for a file's type find the part.
      if (const gchar* mime = tracker_extract_info_get_mimetype(info))
        tracker_resource_set_string(more.get(), "nie:mimeType", mime);
      tracker_resource_add_relation(file.get(), "nie:interpretedAs", more.get());
      tracker_resource_add_relation(resource.get(), "nie:hasLogicalPart", more.get());
    }
    tracker_extract_info_set_resource(info, resource.get());
    return TRUE;
  } catch (const std::bad_alloc&) {
    g_set_error_literal(error, G_IO_ERROR, G_IO_ERROR_FAILED, "kelvra: out of memory");
    return FALSE;
  }
}
