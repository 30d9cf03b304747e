/*
 * Fetches a URL into a partial file beside its target and renames it into place once complete, as
 * a request that can be paused, resumed and cancelled. DownloadRequest queues a job on the worker
 * pool; the job calls runDownload, whose progress is posted back through the request's context and
 * sent to the listeners. Each run has its own Control, shared by the request, the job and the
 * callbacks, and a callback whose Control is no longer the current one is dropped. A paused run
 * leaves its partial file, and the size of that file is where the next run starts.
 */
#include "murmel/download/download_task.h"

#include "murmel/download/private_files.h"

#include <fcntl.h>
#include <libsoup/soup.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "murmel/download/file_names.h"
#include "murmel/prefs/atomic_file.h"

namespace murmel {

namespace fs = std::filesystem;

namespace {

// Reads errno, so call it straight after the failing call, before anything else can change it.
std::string errnoText(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

// A file descriptor that is closed when it goes out of scope (a failed write path closes it too).
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// write() may take less than it was given: of 65536 bytes it may take 40000, and the next pass
// sends the other 25536. A signal before any byte was written (EINTR) is simply tried again.
void writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error(errnoText("cannot write the file"));
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
}

}  // namespace

// Returns true when the target is in place and false when stop ended the run with the partial file
// kept; everything else is thrown. It blocks, so it belongs on a worker.
bool runDownload(const DownloadSpec& spec, const std::function<void(std::optional<double>)>& progress,
                 const std::atomic<bool>& stop, void* cancellableHandle) {
  auto* cancellable = static_cast<GCancellable*>(cancellableHandle);
  const fs::path partial = partialPath(spec.target);
  std::error_code ec;
  if (fs::exists(spec.target, ec)) return true;  // done before: the file is complete by construction
  // Only a partial file of our own is continued; anything else under its name (a link) is replaced.
  std::uintmax_t offset = fs::is_regular_file(fs::symlink_status(partial, ec)) ? fs::file_size(partial, ec) : 0;
  // On failure file_size returns the largest uintmax_t value, which must not be used as an offset.
  if (ec) offset = 0;

  SoupMessage* message = soup_message_new("GET", spec.url.c_str());
  if (message == nullptr) throw std::runtime_error("not a download address: " + spec.url);
  SoupSession* session = soup_session_new_with_options("timeout", 30, "idle-timeout", 30, nullptr);
  // Declared before the body stream, so on every way out the stream is released first, then
  // message and session.
  struct Release {
    SoupSession* s;
    SoupMessage* m;
    ~Release() {
      g_object_unref(m);
      g_object_unref(s);
    }
  } release{session, message};

  SoupMessageHeaders* headers = soup_message_get_request_headers(message);
  for (const auto& [name, value] : spec.headers) soup_message_headers_replace(headers, name.c_str(), value.c_str());
  // The end -1 leaves the range open: with 1000 bytes on disk the header asks for "bytes=1000-".
  if (offset > 0) soup_message_headers_set_range(headers, static_cast<goffset>(offset), -1);

  GError* error = nullptr;
  GInputStream* body = soup_session_send(session, message, cancellable, &error);
  if (body == nullptr) {
    // Cancelling makes the send fail like a network error; the stop flag is what tells a pause
    // from a real failure.
    if (stop) {
      g_clear_error(&error);
      return false;
    }
    std::string text = error ? error->message : "the download could not start";
    g_clear_error(&error);
    throw std::runtime_error(text);
  }
  struct Stream {
    GInputStream* s;
    ~Stream() { g_object_unref(s); }
  } stream{body};

  const guint status = soup_message_get_status(message);
  SoupMessageHeaders* reply = soup_message_get_response_headers(message);
  const goffset length = soup_message_headers_get_content_length(reply);
  std::optional<std::uintmax_t> total;
  if (status == SOUP_STATUS_PARTIAL_CONTENT && offset > 0) {
    // A partial reply gives the length of the rest only: offset 1000 and length 4000 make a total
    // of 5000. Without a length, total stays empty, progress has no fraction and the size check at
    // the end is skipped.
    if (length > 0) total = offset + static_cast<std::uintmax_t>(length);
  } else if (status == SOUP_STATUS_OK) {
    offset = 0;  // the host sends the whole file again
    if (length > 0) total = static_cast<std::uintmax_t>(length);
  } else if (status == SOUP_STATUS_REQUESTED_RANGE_NOT_SATISFIABLE && offset > 0) {
    total = offset;  // everything had arrived before the pause
  } else {
    const char* reason = soup_message_get_reason_phrase(message);
    throw std::runtime_error("HTTP " + std::to_string(status) +
                             (reason != nullptr && *reason != '\0' ? std::string(" ") + reason : std::string()));
  }

  // Never through a link planted under the name, never another's file: a fresh start makes the partial
  // file anew (only the user may see it), a resume appends to the one this program made.
  ensurePrivateFolder(partial.parent_path());
  Fd file;
  if (offset > 0) {
    // O_NOFOLLOW makes the open fail if a link took the name after the check above, and O_APPEND
    // puts new bytes behind those already there.
    file.fd = ::open(partial.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW | O_CLOEXEC);
  } else {
    // The old partial file has to go before a new one can be created under its name; ENOENT only
    // means there was none.
    if (::unlink(partial.c_str()) != 0 && errno != ENOENT) throw std::runtime_error(errnoText("cannot start the file"));
    file.fd = prefs::createPrivateFile(partial);
  }
  if (file.fd < 0) throw std::runtime_error(errnoText("cannot create the file"));

  // Starts at the offset, so a resumed download with 1000 of 5000 bytes first reports 0.2, not 0.
  std::uintmax_t received = offset;
  const auto report = [&] {
    progress(total && *total > 0 ? std::optional<double>(static_cast<double>(received) / *total) : std::nullopt);
  };
  report();
  auto lastReport = std::chrono::steady_clock::now();
  std::vector<char> buffer(64 * 1024);
  // The body of a 416 reply is not file data and must not be appended.
  if (status != SOUP_STATUS_REQUESTED_RANGE_NOT_SATISFIABLE) {
    for (;;) {
      const gssize n = g_input_stream_read(body, buffer.data(), buffer.size(), cancellable, &error);
      if (n < 0) {
        if (stop) {
          g_clear_error(&error);
          return false;
        }
        std::string text = error ? error->message : "the connection failed";
        g_clear_error(&error);
        throw std::runtime_error(text);
      }
      if (n == 0) break;
      writeAll(file.fd, buffer.data(), static_cast<std::size_t>(n));
      received += static_cast<std::uintmax_t>(n);
      const auto now = std::chrono::steady_clock::now();
      // Each report becomes an event posted to the request's context, so they are kept more than
      // 100 ms apart.
      if (now - lastReport > std::chrono::milliseconds(100)) {
        lastReport = now;
        report();
      }
      // Checked after the write, so the bytes just read are in the partial file and count towards
      // the next offset.
      if (stop) return false;
    }
  }
  // A body that ends early can look like a normal end of stream; this keeps a short file from
  // getting the final name.
  if (total && received != *total) {
    throw std::runtime_error("the connection closed before the download was complete");
  }
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (::fsync(file.fd) != 0) throw std::runtime_error(errnoText("cannot write the file"));
  const int fd = file.fd;
  // Taken out of the guard so that the result of close() can be checked and the descriptor is not
  // closed twice.
  file.fd = -1;
  if (::close(fd) != 0) throw std::runtime_error(errnoText("cannot write the file"));
  // A file that took the name meanwhile is the user's: it stays as it is.
  renameNoReplace(partial, spec.target);
  report();
  return true;
}

// The state of one run. A set stop flag and a cancelled GCancellable stay that way, so queue()
// makes a new Control for each run. Shared ownership keeps it valid for a worker that outlasts the
// request.
struct DownloadRequest::Control {
  std::atomic<bool> stop{false};
  std::atomic<bool> cancelled{false};
  GCancellable* cancellable = g_cancellable_new();
  ~Control() { g_object_unref(cancellable); }
};

std::shared_ptr<DownloadRequest> DownloadRequest::start(async::WorkerPool& workers, DownloadSpec spec) {
  // queue() uses weak_from_this(), which works only once a shared_ptr owns the object, so it
  // cannot be called from the constructor.
  auto request = std::shared_ptr<DownloadRequest>(new DownloadRequest(workers, std::move(spec)));
  request->queue();
  return request;
}

DownloadRequest::DownloadRequest(async::WorkerPool& workers, DownloadSpec spec)
    : workers_(workers), spec_(std::move(spec)), context_(async::ContextRef::current()) {}

DownloadRequest::~DownloadRequest() {
  // A request nobody holds stops; what arrived stays for a later request of the same file.
  if (control_) {
    control_->stop = true;
    g_cancellable_cancel(control_->cancellable);
  }
}

void DownloadRequest::addListener(std::function<void(const DownloadEvent&)> listener) {
  listeners_.push_back(std::move(listener));
}

// last_ is set first, so a listener that calls resume() or cancel() acts on the new state. The
// loop runs over a copy because a listener may add another, which then hears the next event.
void DownloadRequest::emit(DownloadEvent event) {
  last_ = event;
  auto listeners = listeners_;
  for (const auto& listener : listeners) listener(event);
}

void DownloadRequest::queue() {
  auto control = std::make_shared<Control>();
  control_ = control;
  // Keeps the last fraction, so a resumed download does not fall back to nothing while it waits.
  emit({DownloadEvent::Kind::queued, last_.fraction, {}});
  // Weak, so a running job does not keep the request alive and the destructor can stop it.
  std::weak_ptr<DownloadRequest> weak = weak_from_this();
  async::ContextRef context = context_;
  DownloadSpec spec = spec_;
  auto post = [weak, context, control](DownloadEvent event) {
    context.post([weak, control, event] {
      auto self = weak.lock();
      if (!self || self->control_ != control) return;  // a newer run replaced this one
      self->emit(event);
    });
  };
  auto job = [spec, control, post] {
    // Stopped while still waiting for a worker: nothing is fetched, and the false result ends as
    // paused or cancelled below.
    if (control->stop) return false;
    post({DownloadEvent::Kind::started, std::nullopt, {}});
    return runDownload(
        spec, [&post](std::optional<double> f) { post({DownloadEvent::Kind::progress, f, {}}); }, control->stop,
        control->cancellable);
  };
  workers_.post(
      control, std::move(job),
      [weak, control](bool finished) {
        auto self = weak.lock();
        if (!self || self->control_ != control) return;
        // Tested before cancelled: if the file was completed before the stop was noticed, it
        // exists and the run counts as finished.
        if (finished) {
          self->emit({DownloadEvent::Kind::finished, 1.0, {}});
        } else if (control->cancelled) {
          std::error_code ec;
          std::filesystem::remove(partialPath(self->spec_.target), ec);
          self->emit({DownloadEvent::Kind::cancelled, std::nullopt, {}});
        } else {
          self->emit({DownloadEvent::Kind::paused, self->last_.fraction, {}});
        }
      },
      [weak, control](std::exception_ptr error) {
        auto self = weak.lock();
        if (!self || self->control_ != control) return;
        std::error_code ec;
        std::filesystem::remove(partialPath(self->spec_.target), ec);  // a retry starts afresh
        std::string text = "unknown error";
        try {
          std::rethrow_exception(error);
        } catch (const std::exception& e) {
          text = e.what();
        } catch (...) {
        }
        self->emit({DownloadEvent::Kind::failed, self->last_.fraction, text});
      });
}

void DownloadRequest::pause() {
  if (!control_ || control_->stop) return;
  // Set before the cancel, so that a read woken by it already sees stop and returns false instead
  // of throwing. The paused event follows when the job has ended.
  control_->stop = true;
  g_cancellable_cancel(control_->cancellable);
}

void DownloadRequest::resume() {
  using Kind = DownloadEvent::Kind;
  // A paused run continues its partial file; a failed or cancelled one had it removed and starts
  // at 0. In the other states nothing is queued, so a second run does not write to the same
  // partial file.
  if (last_.kind == Kind::paused || last_.kind == Kind::failed || last_.kind == Kind::cancelled) queue();
}

void DownloadRequest::cancel() {
  if (!control_) return;
  // Must be set before pause(), or the job could end in between and be reported as paused.
  control_->cancelled = true;
  pause();
  // No job is left to report the end here, so the partial file is removed and the event sent
  // directly.
  if (last_.kind == DownloadEvent::Kind::paused || last_.kind == DownloadEvent::Kind::failed) {
    std::error_code ec;
    std::filesystem::remove(partialPath(spec_.target), ec);
    emit({DownloadEvent::Kind::cancelled, std::nullopt, {}});
  }
}

}  // namespace murmel
