#pragma once
// The archive's local site over HTTP (cpp-httplib): one handler per address, each a few lines
// over archive_pages.h. Bounded: a fixed number of worker threads, each with its own
// connection to the archive, a bounded queue of accepted connections behind them (the listener
// waits when it is full), short read, write and keep-alive timeouts, and requests of GET only
// with their address and headers held to cpp-httplib's line limits.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

namespace kelvra::archive_page {

// The port the site listens on when none is named.
inline constexpr int default_port = 8023;

struct server_options {
  std::string database_path;
  std::string address = "127.0.0.1";  // loopback unless the user names another
  int port = default_port;            // 0: one the system picks
  unsigned workers = 0;               // 0: the machine's cores, from 2 to 8
};

// The site could not listen (the port is taken, the address is not this machine's).
class listen_error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class archive_server {
 public:
  // Opens the archive (read only) and binds the address. Throws archive::archive_error when the
  // archive cannot be read (the file left as it is), listen_error.
  explicit archive_server(const server_options& options);
  ~archive_server();
  archive_server(const archive_server&) = delete;
  archive_server& operator=(const archive_server&) = delete;

  // "http://127.0.0.1:8023/", with the port bound.
  const std::string& address() const noexcept;
  // Answers requests until stop(); returns false when listening failed.
  bool run();
  // Makes run return, from any thread.
  void stop();

  struct state;

 private:
  std::unique_ptr<state> state_;
};

}  // namespace kelvra::archive_page
