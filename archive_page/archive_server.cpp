#include "archive_server.h"

#include <httplib.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "archive.h"
#include "archive_pages.h"
#include "page_labels.h"

namespace kelvra::archive_page {

namespace {

// Accepted connections waiting for a worker, at most this many; the listener waits beyond.
constexpr std::size_t queued_connections = 64;

// cpp-httplib's task queue with a fixed number of workers and a bounded queue: enqueue waits
// while it is full, so the listener stops accepting and the system's backlog holds the rest.
class bounded_task_queue final : public httplib::TaskQueue {
 public:
  explicit bounded_task_queue(unsigned workers) {
    for (unsigned k = 0; k < workers; ++k) threads_.emplace_back([this] { work(); });
  }

  // cpp-httplib's enqueue returns nothing up to 0.14 (Debian 12's 0.11) and from 0.15 on (Debian
  // 13's 0.18) whether it took the job; this one always takes it, waiting for room.
  using enqueue_result =
      decltype(std::declval<httplib::TaskQueue&>().enqueue(std::function<void()>()));

  enqueue_result enqueue(std::function<void()> job) override {
    std::unique_lock lock(mutex_);
    room_.wait(lock, [&] { return jobs_.size() < queued_connections || stopping_; });
    jobs_.push_back(std::move(job));
    ready_.notify_one();
    return static_cast<enqueue_result>(true);
  }

  // Runs the jobs queued (each closes its connection), then ends the workers.
  void shutdown() override {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    ready_.notify_all();
    room_.notify_all();
    for (std::thread& t : threads_) t.join();
  }

 private:
  void work() {
    for (;;) {
      std::function<void()> job;
      {
        std::unique_lock lock(mutex_);
        ready_.wait(lock, [&] { return !jobs_.empty() || stopping_; });
        if (jobs_.empty()) return;
        job = std::move(jobs_.front());
        jobs_.pop_front();
      }
      room_.notify_one();
      job();
    }
  }

  std::mutex mutex_;
  std::condition_variable ready_, room_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// Connections to the archive for the workers, one each while it answers a request: a database
// object belongs to one thread at a time. At most as many as workers are ever opened.
class database_pool {
 public:
  database_pool(std::string path, std::unique_ptr<archive::database> first)
      : path_(std::move(path)) {
    free_.push_back(std::move(first));
  }

  struct lease {
    lease(database_pool* p, std::unique_ptr<archive::database> d) : pool(p), db(std::move(d)) {}
    lease(lease&&) = default;
    database_pool* pool;
    std::unique_ptr<archive::database> db;
    ~lease() {
      if (db) pool->give_back(std::move(db));
    }
  };

  // Throws archive::archive_error when a new connection cannot be opened.
  lease borrow() {
    {
      std::lock_guard lock(mutex_);
      if (!free_.empty()) {
        lease l{this, std::move(free_.back())};
        free_.pop_back();
        return l;
      }
    }
    return {this, archive::database::open(path_, archive::open_mode::read)};
  }

 private:
  void give_back(std::unique_ptr<archive::database> db) {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(db));
  }

  std::string path_;
  std::mutex mutex_;
  std::vector<std::unique_ptr<archive::database>> free_;
};

const std::string* param(const httplib::Request& req, const char* key) {
  const auto found = req.params.find(key);
  return found == req.params.end() ? nullptr : &found->second;
}

page_language language_of(const httplib::Request& req) {
  return preferred_language(req.get_header_value("Accept-Language"));
}

void send(httplib::Response& res, const page_answer& answer) {
  res.status = answer.status;
  res.set_content(answer.html, "text/html; charset=utf-8");
}

}  // namespace

struct archive_server::state {
  httplib::Server http;
  database_pool databases;
  std::string address;
  unsigned workers;

  state(const server_options& options, std::unique_ptr<archive::database> db)
      : databases(options.database_path, std::move(db)),
        workers(options.workers > 0 ? options.workers
                                    : std::clamp(std::thread::hardware_concurrency(), 2u, 8u)) {}

  // Answers with the page of a handler over a connection of the pool; a failing archive
  // gives the failure's page.
  template <typename make_page>
  void answer(const httplib::Request& req, httplib::Response& res, const make_page& make) {
    const page_language language = language_of(req);
    try {
      database_pool::lease l = databases.borrow();
      send(res, make(*l.db, language));
    } catch (const archive::archive_error& e) {
      send(res, failed_page(e.what(), language));
    }
  }

  void add_routes() {
    http.Get("/", [this](const httplib::Request& req, httplib::Response& res) {
      answer(req, res, [](archive::database& db, page_language l) { return home_page(db, l); });
    });
    http.Get("/search", [this](const httplib::Request& req, httplib::Response& res) {
      answer(req, res, [&](archive::database& db, page_language l) {
        return search_page(db, param(req, "q"), param(req, "page"), l);
      });
    });
    http.Get(R"(/thread/([^/]*))", [this](const httplib::Request& req, httplib::Response& res) {
      answer(req, res, [&](archive::database& db, page_language l) {
        return thread_page(db, req.matches[1].str(), l);
      });
    });
    http.Get(R"(/thread/([^/]*)/([^/]*))",
             [this](const httplib::Request& req, httplib::Response& res) {
               answer(req, res, [&](archive::database& db, page_language l) {
                 return post_page(db, req.matches[1].str(), req.matches[2].str(), l);
               });
             });
    http.Get("/board", [this](const httplib::Request& req, httplib::Response& res) {
      answer(req, res, [&](archive::database& db, page_language l) {
        return board_page(db, param(req, "b"), param(req, "page"), l);
      });
    });
    http.Get("/days", [this](const httplib::Request& req, httplib::Response& res) {
      answer(req, res, [&](archive::database& db, page_language l) {
        return days_page(db, param(req, "b"), l);
      });
    });
    http.Get("/day", [this](const httplib::Request& req, httplib::Response& res) {
      answer(req, res, [&](archive::database& db, page_language l) {
        return day_page(db, param(req, "d"), param(req, "page"), l);
      });
    });
    http.Get("/page.css", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(page_stylesheet(), "text/css; charset=utf-8");
    });
    http.Get("/page.js", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(page_script()), "text/javascript; charset=utf-8");
    });
  }

  void add_limits() {
    http.new_task_queue = [this] { return new bounded_task_queue(workers); };
    http.set_read_timeout(5);
    http.set_write_timeout(5);
    http.set_keep_alive_timeout(2);
    http.set_keep_alive_max_count(100);
    http.set_payload_max_length(64 * 1024);
    // A page goes out as headers and body in two writes: without this, a kept-alive
    // connection waits for the delayed acknowledgement of the first.
    http.set_tcp_nodelay(true);
    // SO_REUSEADDR only: cpp-httplib's default adds SO_REUSEPORT, with which a second server
    // would share a port that one already listens on instead of being told it is taken.
    http.set_socket_options([](socket_t sock) {
      int yes = 1;
      setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    // Every answer: nothing but the site's own style and script, no frames, no referrer.
    http.set_pre_routing_handler([](const httplib::Request& req, httplib::Response& res) {
      res.set_header("Content-Security-Policy",
                     "default-src 'none'; style-src 'self'; script-src 'self'; "
                     "form-action 'self'; base-uri 'none'; frame-ancestors 'none'");
      res.set_header("X-Content-Type-Options", "nosniff");
      res.set_header("Referrer-Policy", "no-referrer");
      res.set_header("Vary", "Accept-Language");
      if (req.method == "GET" || req.method == "HEAD")
        return httplib::Server::HandlerResponse::Unhandled;
      send(res, error_page(405, language_of(req)));
      res.set_header("Allow", "GET, HEAD");
      return httplib::Server::HandlerResponse::Handled;
    });
    // An error cpp-httplib found itself (no such address, a request line too long): our page.
    http.set_error_handler(httplib::Server::HandlerWithResponse(
        [](const httplib::Request& req, httplib::Response& res) {
          if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
          const int status = res.status;
          send(res, error_page(status, language_of(req)));
          return httplib::Server::HandlerResponse::Handled;
        }));
    http.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, const std::exception_ptr& e) {
          std::string reason = "internal error";
          try {
            std::rethrow_exception(e);
          } catch (const std::exception& x) {
            reason = x.what();
          } catch (...) {
          }
          send(res, failed_page(reason, language_of(req)));
        });
  }
};

archive_server::archive_server(const server_options& options) {
  std::unique_ptr<archive::database> db =
      archive::database::open(options.database_path, archive::open_mode::read);
  state_ = std::make_unique<state>(options, std::move(db));
  state_->add_limits();
  state_->add_routes();
  int port = options.port;
  errno = 0;
  if (port == 0) {
    port = state_->http.bind_to_any_port(options.address);
    if (port <= 0) port = -1;
  } else if (!state_->http.bind_to_port(options.address, port)) {
    port = -1;
  }
  if (port < 0) {
    const int error = errno;
    std::string message =
        "cannot listen on " + options.address + " port " + std::to_string(options.port);
    if (error != 0) message += std::string(": ") + std::strerror(error);
    throw listen_error(message);
  }
  const bool v6 = options.address.find(':') != std::string::npos;
  state_->address = "http://" + (v6 ? "[" + options.address + "]" : options.address) + ":" +
                    std::to_string(port) + "/";
}

archive_server::~archive_server() = default;

const std::string& archive_server::address() const noexcept { return state_->address; }

bool archive_server::run() { return state_->http.listen_after_bind(); }

void archive_server::stop() { state_->http.stop(); }

}  // namespace kelvra::archive_page
