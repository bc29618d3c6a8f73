#pragma once

// A local stand-in of the logo services for the icon loader's tests, view tests and benchmark:
// cpp-httplib on 127.0.0.1 serving pictures and the ways a logo address fails, counting the requests
// of every path. Header-only: it draws its pictures with QtGui, which only its users link.
//
//   /png/<name>.png       200, a 64 × 64 PNG of a colour taken from the name (max-age=0)
//   /assets/icons/<t>@2x.png  the same, as the coin-icon service; /image-stock/<T>.png 404
//   /big.png              200, a 300 × 150 PNG
//   /oriented.jpg         200, a 64 × 32 JPEG (red left half, blue right) marked "rotate 90° clockwise"
//   /nostore.png          200, a PNG with Cache-Control: no-store
//   /missing.png 404, /empty.png 204, /error.png 500, /page.png 200 text/html
//   /slow.png             holds the request until released (release()) or 20 s, then 200
//   /redirect.png         302 to /png/redirected.png; /redirect-https.png 302 to https on this port;
//   /redirect-away.png    302 to http://192.0.2.1/a.png (plain http off this computer)
//   /large.png            200 with a body of 8 MiB (Content-Length); /large-chunked.png the same chunked

#include "support/LocalServer.h"

#include <QBuffer>
#include <QColor>
#include <QCryptographicHash>
#include <QImage>
#include <QPainter>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace brisel::test {

class IconServer {
 public:
  IconServer() {
    server_ = LocalServer::plain([this](httplib::Server& server) {
      server.set_keep_alive_max_count(1000);
      server.Get(R"(/png/(.+))", [this](const httplib::Request& request, httplib::Response& response) {
        count(request.path);
        response.set_header("Cache-Control", "max-age=0");
        response.set_content(png(colourOf(request.matches[1].str()), 64, 64), "image/png");
      });
      server.Get(R"(/assets/icons/(.+))",
                 [this](const httplib::Request& request, httplib::Response& response) {
                   count(request.path);
                   response.set_content(png(colourOf(request.matches[1].str()), 64, 64), "image/png");
                 });
      server.Get(R"(/image-stock/(.+))",
                 [this](const httplib::Request& request, httplib::Response& response) {
                   count(request.path);
                   response.status = 404;
                 });
      server.Get("/big.png", [this](const httplib::Request& request, httplib::Response& response) {
        count(request.path);
        response.set_content(png(QColor(30, 160, 90), 300, 150), "image/png");
      });
      server.Get("/oriented.jpg", [this](const httplib::Request& request, httplib::Response& response) {
        count(request.path);
        response.set_content(orientedJpeg(), "image/jpeg");
      });
      server.Get("/nostore.png", [this](const httplib::Request& request, httplib::Response& response) {
        count(request.path);
        response.set_header("Cache-Control", "no-store");
        response.set_content(png(QColor(200, 200, 40), 16, 16), "image/png");
      });
      for (const auto& [path, status] :
           std::map<std::string, int>{{"/missing.png", 404}, {"/empty.png", 204}, {"/error.png", 500}}) {
        server.Get(path, [this, status](const httplib::Request& request, httplib::Response& response) {
          count(request.path);
          response.status = status;
        });
      }
      server.Get("/page.png", [this](const httplib::Request& request, httplib::Response& response) {
        count(request.path);
        response.set_content("<html><body>Not here</body></html>", "text/html");
      });
      server.Get("/slow.png", [this](const httplib::Request& request, httplib::Response& response) {
        count(request.path);
        std::unique_lock guard(lock_);
        released_.wait_for(guard, std::chrono::seconds(20), [this] { return release_; });
        response.set_content(png(QColor(10, 10, 10), 8, 8), "image/png");
      });
      server.Get("/redirect.png", [this](const httplib::Request& request, httplib::Response& response) {
        count(request.path);
        response.set_redirect("/png/redirected.png");
      });
      server.Get("/redirect-https.png", [this](const httplib::Request& request, httplib::Response& response) {
        count(request.path);
        response.set_redirect("https://127.0.0.1:" + std::to_string(server_->port()) + "/png/a.png");
      });
      server.Get("/redirect-away.png", [this](const httplib::Request& request, httplib::Response& response) {
        count(request.path);
        response.set_redirect("http://192.0.2.1/a.png");
      });
      server.Get("/large.png", [this](const httplib::Request& request, httplib::Response& response) {
        count(request.path);
        response.set_content(std::string(8 * 1024 * 1024, 'x'), "image/png");
      });
      server.Get("/large-chunked.png", [this](const httplib::Request& request, httplib::Response& response) {
        count(request.path);
        response.set_chunked_content_provider("image/png", [](std::size_t offset, httplib::DataSink& sink) {
          if (offset >= 8 * 1024 * 1024) {
            sink.done();
            return true;
          }
          const std::string piece(64 * 1024, 'x');
          return sink.write(piece.data(), piece.size());
        });
      });
    });
  }
  ~IconServer() {
    release();
    server_->stop();
  }

  std::string url(const std::string& path) const { return server_->url(path); }
  int port() const { return server_->port(); }
  int requests(const std::string& path) const {
    const std::lock_guard guard(lock_);
    const auto at = counts_.find(path);
    return at == counts_.end() ? 0 : at->second;
  }
  int total() const {
    const std::lock_guard guard(lock_);
    int sum = 0;
    for (const auto& [path, n] : counts_) sum += n;
    return sum;
  }
  // Lets /slow.png answer.
  void release() {
    {
      const std::lock_guard guard(lock_);
      release_ = true;
    }
    released_.notify_all();
  }
  // Waits until `path` has been asked at least `n` times (at most 10 s).
  bool waitForRequests(const std::string& path, int n) const {
    std::unique_lock guard(lock_);
    return asked_.wait_for(guard, std::chrono::seconds(10), [&] {
      const auto at = counts_.find(path);
      return at != counts_.end() && at->second >= n;
    });
  }

  static QColor colourOf(const std::string& name) {
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromStdString(name), QCryptographicHash::Sha256);
    return QColor(static_cast<unsigned char>(digest[0]), static_cast<unsigned char>(digest[1]),
                  static_cast<unsigned char>(digest[2]));
  }
  static std::string encoded(const QImage& image, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes.toStdString();
  }
  static std::string png(const QColor& colour, int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(colour);
    return encoded(image, "PNG");
  }
  // Red left half, blue right half, stored as is, with an EXIF orientation of 6: shown upright it is
  // turned a quarter clockwise, red on top.
  static std::string orientedJpeg() {
    QImage image(64, 32, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QPainter(&image).fillRect(0, 0, 32, 32, Qt::red);
    std::string jpeg = encoded(image, "JPG");
    static const unsigned char exif[] = {
        0xFF, 0xE1, 0x00, 0x22, 'E',  'x',  'i',  'f',  0,    0,  // APP1, length 34, "Exif\0\0"
        'I',  'I',  0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,           // little-endian TIFF, first IFD at 8
        0x01, 0x00,                                               // one entry
        0x12, 0x01, 0x03, 0x00, 0x01, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00,  // Orientation = 6
        0x00, 0x00, 0x00, 0x00};                                                 // no next IFD
    jpeg.insert(2, reinterpret_cast<const char*>(exif), sizeof exif);
    return jpeg;
  }

 private:
  void count(const std::string& path) {
    {
      const std::lock_guard guard(lock_);
      ++counts_[path];
    }
    asked_.notify_all();
  }

  mutable std::mutex lock_;
  mutable std::condition_variable asked_;
  std::condition_variable released_;
  bool release_ = false;
  std::map<std::string, int> counts_;
  std::unique_ptr<LocalServer> server_;
};

}  // namespace brisel::test
