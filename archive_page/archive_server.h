#pragma once
// kelvra archive serve: the archive's pages over HTTP (cpp-httplib), each handler a few lines
// over the archive's functions. It serves nothing but what the archive holds: no part of a
// request names a file.
#include <functional>
#include <string>

namespace kelvra::archive_page {

struct server_options {
  std::string database;               // the archive's file
  std::string address = "127.0.0.1";  // loopback unless the user names another
  int port = 8080;                    // 0: any free port
};

// Serves until the process ends. listening is called with the port once the socket listens.
// Returns false, with why in error, when the archive cannot be read or the address not bound.
bool serve_archive(const server_options& options, const std::function<void(int port)>& listening,
                   std::string& error);

}  // namespace kelvra::archive_page
