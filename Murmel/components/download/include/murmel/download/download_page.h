#pragma once
// The download manager page: one row per download record, each running its download on the download
// workers with its progress, pause and resume, retry after a failure, open or save when done, and delete.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/spinner.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "murmel/async/task.h"
#include "murmel/download/download_manager.h"
#include "murmel/download/download_task.h"

namespace murmel {

enum class DownloadRowState { initial, queued, failed, downloading, paused, downloaded };

// The row's state after `event`.
[[nodiscard]] DownloadRowState rowStateOf(const DownloadEvent& event);
// "Not started", "Queued", "Failed to download", "Downloading", "Downloading 46%", "Paused 46%", "Downloaded".
[[nodiscard]] std::string statusText(DownloadRowState state, std::optional<double> fraction);

struct DownloadPageServices {
  DownloadPageServices() = default;
  db::LocalDatabase database{nullptr};
  async::WorkerPool* workers = nullptr;
  std::filesystem::path downloadFolder;
  std::function<async::Task<std::optional<std::filesystem::path>>(std::string suggestedName)> chooseSavePath;
  std::function<void(const std::filesystem::path&)> openFile;
  std::function<void(const std::string&)> print;
};

// The application's: the open database, the three download workers, the downloads folder, the desktop's
// save dialog and default applications.
[[nodiscard]] DownloadPageServices applicationDownloadServices();

// The desktop's "Save File" dialog (the portal's where there is one) with `suggestedName`, opened in
// `folder` unless it is empty; none when the user cancels.
[[nodiscard]] async::Task<std::optional<std::filesystem::path>> chooseSavePathNatively(std::string suggestedName,
                                                                                       std::filesystem::path folder);

class DownloadItem : public Gtk::EventBox {
 public:
  DownloadItem(const db::Download& record, DownloadPageServices& services,
               std::function<void(const std::string&)> showBanner);

  [[nodiscard]] DownloadRowState state() const noexcept { return state_; }
  [[nodiscard]] std::string status() const;
  [[nodiscard]] const std::string& id() const noexcept { return record_.id; }
  [[nodiscard]] std::filesystem::path target() const;
  // What the row's action button does in its state.
  void act();
  // Asks, then pauses, deletes the record and the file.
  void askDelete();

 private:
  void start();
  void apply(const DownloadEvent& event);
  void render();
  void storeStatus(db::DownloadStatus status, std::int64_t size = 0);
  void openOrSave();

  db::Download record_;
  DownloadPageServices& services_;
  std::function<void(const std::string&)> showBanner_;
  std::shared_ptr<DownloadRequest> request_;
  DownloadRowState state_ = DownloadRowState::initial;
  std::optional<double> fraction_;
  std::string error_;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Label title_;
  Gtk::Box statusLine_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label status_;
  Gtk::Button action_;
  Gtk::Button delete_;
  async::TaskScope tasks_;
};

class DownloadPage : public Gtk::Box {
 public:
  explicit DownloadPage(DownloadPageServices services);
  [[nodiscard]] DownloadItem* item(const std::string& id) const;
  [[nodiscard]] std::size_t itemCount() const { return items_.size(); }
  [[nodiscard]] std::optional<std::string> bannerText() const;

 protected:
  void on_map() override;

 private:
  void showRecords(const std::vector<db::Download>& records);
  void showBanner(const std::string& text);

  DownloadPageServices services_;
  Gtk::Box banner_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label bannerText_;
  bool bannerPending_ = false;
  Gtk::ScrolledWindow scroller_;
  Gtk::Box list_{Gtk::ORIENTATION_VERTICAL, 8};
  Gtk::Label empty_;
  std::map<std::string, DownloadItem*> items_;
  objectdb::Watch watch_;
};

// Makes DownloadPage the view of the "DownloadPage" screen.
void registerDownloadScreen();

}  // namespace murmel
