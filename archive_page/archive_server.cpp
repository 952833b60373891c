#include "archive_server.h"

#include <httplib.h>

#include <memory>
#include <optional>

#include "archive.h"
#include "archive_pages.h"
#include "html_text.h"
#include "page_labels.h"
#include "utf8_text.h"

namespace kelvra::archive_page {

namespace {

constexpr std::size_t page_size = 20;
constexpr std::size_t longest_query = 1000;  // characters
constexpr std::size_t last_page = 100'000;

// A request that cannot be answered: its status and the reason shown.
struct refused_request {
  int status;
  std::string reason;
};

// Each of the server's threads reads through an archive of its own (an archive object belongs
// to one thread).
archive::database& thread_database(const std::string& path) {
  thread_local std::unique_ptr<archive::database> db;
  if (!db) db = archive::database::open(path, archive::open_mode::read);
  return *db;
}

// A query parameter that must be well-formed UTF-8 text; empty when absent.
std::string text_parameter(const httplib::Request& r, const char* name) {
  std::string value = r.get_param_value(name);
  if (!archive::utf16_from_utf8(value)) {
    throw refused_request{400, std::string(name) + " is not UTF-8 text"};
  }
  return value;
}

// The page asked for: 1 when absent, else a number from 1 to last_page.
std::size_t page_parameter(const httplib::Request& r) {
  if (!r.has_param("page")) return 1;
  const std::string value = r.get_param_value("page");
  std::size_t page = 0;
  if (value.empty() || value.size() > 6)
    throw refused_request{400, "bad page number: " + value.substr(0, 20)};
  for (const char c : value) {
    if (c < '0' || c > '9') throw refused_request{400, "bad page number: " + value};
    page = page * 10 + static_cast<std::size_t>(c - '0');
  }
  if (page < 1 || page > last_page) throw refused_request{400, "bad page number: " + value};
  return page;
}

archive::page_request page_of(std::size_t page) { return {(page - 1) * page_size, page_size}; }

class archive_site {
 public:
  explicit archive_site(std::string database) : database_(std::move(database)) {}

  void route(httplib::Server& server) {
    get(server, "/", [this](const httplib::Request& r, const page_labels& l) {
      const std::string q = text_parameter(r, "q");
      return q.empty() ? search_page(l, "", nullptr, 1) : results(r, l, q);
    });
    get(server, "/search", [this](const httplib::Request& r, const page_labels& l) {
      return results(r, l, text_parameter(r, "q"));
    });
    get(server, R"(/thread/(\d{1,15}))", [this](const httplib::Request& r, const page_labels& l) {
      archive::database& db = this->db();
      const std::int64_t id = std::stoll(r.matches[1]);
      const std::optional<archive::thread_summary> t = archive::thread_of(db, id);
      if (!t) throw refused_request{404, "no thread " + std::to_string(id) + " in the archive"};
      return thread_page(l, *t, archive::thread_posts(db, id), archive::thread_quotes(db, id));
    });
    get(server, "/boards", [this](const httplib::Request&, const page_labels& l) {
      return boards_page(l, archive::boards(db()));
    });
    get(server, "/board", [this](const httplib::Request& r, const page_labels& l) {
      const std::string board = text_parameter(r, "b");
      const std::size_t page = page_parameter(r);
      const archive::thread_page threads = archive::board_threads(db(), board, page_of(page));
      if (threads.threads.empty() && page == 1) throw refused_request{404, "no board " + board};
      return board_page(l, board, threads, page);
    });
    get(server, "/days", [this](const httplib::Request& r, const page_labels& l) {
      return days_page(l, archive::days(db(), text_parameter(r, "b")));
    });
    get(server, "/day", [this](const httplib::Request& r, const page_labels& l) {
      const std::string day = text_parameter(r, "d");
      const std::size_t page = page_parameter(r);
      if (!archive::query_day(day))
        throw refused_request{400, "bad date: " + day + " (YYYY-MM-DD)"};
      return posts_page(l, day, archive::posts_of_day(db(), day, page_of(page)), page,
                        "/day?d=" + day + "&");
    });
    get(server, "/id", [this](const httplib::Request& r, const page_labels& l) {
      const std::string id = text_parameter(r, "id");
      const std::size_t page = page_parameter(r);
      if (id.empty()) throw refused_request{400, "no ID given"};
      return posts_page(l, "ID:" + id, archive::posts_with_id(db(), id, page_of(page)), page,
                        "/id?id=" + url_encoded(id) + "&");
    });
    // Anything else is no page of the archive.
    server.set_error_handler([](const httplib::Request& r, httplib::Response& response) {
      if (!response.body.empty()) return;
      const page_labels& l = labels_for(r.get_header_value("Accept-Language"));
      response.set_content(message_page(l, l.not_found, "no such page", ""),
                           "text/html; charset=utf-8");
    });
  }

 private:
  using handler = std::function<std::string(const httplib::Request&, const page_labels&)>;

  archive::database& db() { return thread_database(database_); }

  std::string results(const httplib::Request& r, const page_labels& l, const std::string& q) {
    const std::size_t page = page_parameter(r);
    if (archive::utf16_from_stored_utf8(q).size() > longest_query) {
      throw refused_request{400, "the query is longer than 1000 characters"};
    }
    archive::search_query query;
    try {
      query = archive::parse_query(q);
    } catch (const archive::query_error& e) {
      throw refused_request{400, e.what()};
    }
    const archive::found_page found = archive::search(db(), query, page_of(page));
    return search_page(l, q, &found, page);
  }

  // Registers a page: its handler's page, or the page of why the request was refused.
  static void get(httplib::Server& server, const char* pattern, handler make) {
    server.Get(pattern, [make = std::move(make)](const httplib::Request& r,
                                                 httplib::Response& response) {
      const page_labels& l = labels_for(r.get_header_value("Accept-Language"));
      try {
        response.set_content(make(r, l), "text/html; charset=utf-8");
      } catch (const refused_request& refusal) {
        response.status = refusal.status;
        response.set_content(message_page(l, refusal.status == 404 ? l.not_found : l.bad_request,
                                          refusal.reason, ""),
                             "text/html; charset=utf-8");
      } catch (const archive::archive_error& e) {
        response.status = 500;
        response.set_content(message_page(l, l.failed, e.what(), ""), "text/html; charset=utf-8");
      } catch (const std::bad_alloc&) {
        response.status = 503;
        response.set_content("out of memory", "text/plain");
      }
    });
  }

  std::string database_;
};

}  // namespace

bool serve_archive(const server_options& options, const std::function<void(int port)>& listening,
                   std::string& error) {
  try {
    // The archive is checked once before anything listens: a file that is no archive stops here.
    thread_database(options.database);
  } catch (const archive::archive_error& e) {
    error = e.what();
    return false;
  }
  httplib::Server server;
  archive_site site(options.database);
  site.route(server);
  server.set_payload_max_length(64 * 1024);
  server.set_read_timeout(10, 0);
  server.set_write_timeout(10, 0);
  const int port = options.port == 0
                       ? server.bind_to_any_port(options.address)
                       : (server.bind_to_port(options.address, options.port) ? options.port : -1);
  if (port < 0) {
    error = "cannot listen on " + options.address + ":" + std::to_string(options.port);
    return false;
  }
  listening(port);
  if (!server.listen_after_bind()) {
    error = "the server stopped";
    return false;
  }
  return true;
}

}  // namespace kelvra::archive_page
