#pragma once
// For tests only: a loopback HTTP server that serves pictures (or any bytes) by
// path and counts the requests each path received. Header-only; a test target
// that includes it links cpp-httplib. Runs on its own thread; safe to call from
// the test's thread.
#include <httplib.h>

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "kit/net/ListenSocket.h"

namespace kit::image::testing {

class TestPictureServer {
 public:
  TestPictureServer() {
    m_server.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard lock(m_lock);
      ++m_hits[request.path];
      auto found = m_files.find(request.path);
      if (found == m_files.end()) {
        response.status = 404;
        response.set_content("not found", "text/plain");
        return;
      }
      response.status = found->second.status;
      response.set_content(found->second.bytes, found->second.contentType);
    });
    // One request per connection, so stopping never waits for an idle keep-alive.
    m_server.set_keep_alive_max_count(1);
    m_server.set_socket_options(kit::net::exclusiveListenSocket);
    m_port = m_server.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server.listen_after_bind(); });
    kit::net::waitUntilListening(m_server);
  }
  ~TestPictureServer() {
    m_server.stop();
    if (m_thread.joinable()) m_thread.join();
  }
  TestPictureServer(const TestPictureServer&) = delete;
  TestPictureServer& operator=(const TestPictureServer&) = delete;

  void serve(const std::string& path, std::string bytes, std::string contentType = "image/jpeg", int status = 200) {
    std::lock_guard lock(m_lock);
    m_files[path] = {std::move(bytes), std::move(contentType), status};
  }
  void remove(const std::string& path) {
    std::lock_guard lock(m_lock);
    m_files.erase(path);
  }
  int hits(const std::string& path) const {
    std::lock_guard lock(m_lock);
    auto found = m_hits.find(path);
    return found == m_hits.end() ? 0 : found->second;
  }
  std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(m_port) + path; }
  int port() const { return m_port; }

 private:
  struct File {
    std::string bytes;
    std::string contentType;
    int status = 200;
  };
  httplib::Server m_server;
  int m_port = 0;
  std::thread m_thread;
  mutable std::mutex m_lock;
  std::map<std::string, File> m_files;
  std::map<std::string, int> m_hits;
};

}  // namespace kit::image::testing
