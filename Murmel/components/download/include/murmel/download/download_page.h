#pragma once
// The download manager page: one row per download record, each running its download on the download
// workers with its progress, pause and resume, retry after a failure, open or save when done, and delete.

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/popover.h>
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
#include "ulo/image/image_loader.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/swipe_to_dismiss.h"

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
  // The picture layer that loads a record's preview from its address (none: only file previews show).
  std::shared_ptr<ulo::ImageLoader> pictures;
};

// The application's: the open database, the three download workers, the downloads folder, the desktop's
// save dialog and default applications.
[[nodiscard]] DownloadPageServices applicationDownloadServices();

// The desktop's "Save File" dialog (the portal's where there is one) with `suggestedName`, opened in
// `folder` unless it is empty; none when the user cancels.
[[nodiscard]] async::Task<std::optional<std::filesystem::path>> chooseSavePathNatively(std::string suggestedName,
                                                                                       std::filesystem::path folder);
// Shows `chooser` and waits for its answer: the chosen file, or none. The chooser is let go once it has
// answered (its own handler holds no reference to it).
[[nodiscard]] async::Task<std::optional<std::filesystem::path>> awaitChosenFile(
    Glib::RefPtr<Gtk::FileChooserNative> chooser);

// One record's download as the page keeps it: the request on the download workers, the row state its
// events lead to, and the record's stored status. The page keeps it for as long as the record exists; each
// row made for the record hands the download to the workers again (a file already there is done at once).
class DownloadItemState {
 public:
  DownloadItemState(db::Download record, DownloadPageServices& services,
                    std::function<void(const std::string&)> showBanner);

  [[nodiscard]] DownloadRowState state() const noexcept { return state_; }
  [[nodiscard]] std::optional<double> fraction() const noexcept { return fraction_; }
  [[nodiscard]] const std::string& error() const noexcept { return error_; }
  [[nodiscard]] std::string status() const;
  [[nodiscard]] const db::Download& record() const noexcept { return record_; }
  [[nodiscard]] const std::string& id() const noexcept { return record_.id; }
  [[nodiscard]] std::filesystem::path target() const;
  [[nodiscard]] DownloadPageServices& services() const noexcept { return services_; }
  // The record as the database holds it now (its status changed).
  void setRecord(const db::Download& record) { record_ = record; }

  // Hands the download to the workers (again).
  void start();
  // What a newly made row does: hands the download to the workers, unless they still run it.
  void queueForRow();
  // What the row's action button does in this state (other than open or save, which needs the row).
  void act();
  // Stops the download for good; what arrived goes.
  void cancel();

  sigc::signal<void()>& signalChanged() { return changed_; }

 private:
  void apply(const DownloadEvent& event);
  void storeStatus(db::DownloadStatus status, std::int64_t size = 0);

  db::Download record_;
  DownloadPageServices& services_;
  std::function<void(const std::string&)> showBanner_;
  std::shared_ptr<DownloadRequest> request_;
  DownloadRowState state_ = DownloadRowState::initial;
  std::optional<double> fraction_;
  std::string error_;
  sigc::signal<void()> changed_;
};

// One row of the page: the record's picture, title and status line, and the action button of its state.
// The row is swiped towards the start to delete it; Delete on the focused row and its context menu
// (right click, the Menu key or Shift+F10) ask the same.
class DownloadItem : public Gtk::Box {
 public:
  // The theme of the moment, read each time the row uses one (its menu, the swipe's icon).
  using ThemeSource = ulo::SwipeToDismiss::ThemeSource;
  DownloadItem(ThemeSource theme, std::shared_ptr<DownloadItemState> state);
  ~DownloadItem() override;

  [[nodiscard]] DownloadRowState state() const noexcept { return state_->state(); }
  [[nodiscard]] std::string status() const;
  [[nodiscard]] const std::string& id() const noexcept { return state_->id(); }
  [[nodiscard]] std::filesystem::path target() const { return state_->target(); }
  [[nodiscard]] ulo::SwipeToDismiss& swipe() { return *swipe_; }
  [[nodiscard]] Gtk::EventBox& card() { return card_; }
  // What the row's action button does in its state.
  void act();
  // Asks, then pauses, deletes the record and the file.
  void askDelete();

 private:
  void render();
  void openOrSave();

  ThemeSource theme_;
  std::shared_ptr<DownloadItemState> state_;
  Gtk::EventBox card_;
  ulo::SwipeToDismiss* swipe_ = nullptr;
  Gtk::Box row_{Gtk::ORIENTATION_HORIZONTAL, 12};
  Gtk::Label title_;
  Gtk::Box statusLine_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label status_;
  Gtk::Button action_;
  sigc::connection changed_;
  async::TaskScope tasks_;
};

class DownloadPage : public Gtk::Box {
 public:
  DownloadPage(DownloadItem::ThemeSource theme, DownloadPageServices services);
  ~DownloadPage() override;
  // The row of the record, while it is built (the list builds the rows in and near the view).
  [[nodiscard]] DownloadItem* item(const std::string& id) const;
  [[nodiscard]] std::size_t itemCount() const { return order_.size(); }
  [[nodiscard]] std::optional<std::string> bannerText() const;
  [[nodiscard]] Gtk::Box& banner() { return banner_; }
  [[nodiscard]] ulo::LazySliverView& list() { return *list_; }

 protected:
  void on_map() override;

 private:
  void showRecords(const std::vector<db::Download>& records);
  void showBanner(const std::string& text);

  DownloadItem::ThemeSource theme_;
  DownloadPageServices services_;
  Gtk::Box banner_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Label bannerText_;
  bool bannerPending_ = false;
  ulo::LazySliverView* list_ = nullptr;
  Gtk::Box top_, bottom_{Gtk::ORIENTATION_VERTICAL};
  std::vector<std::string> order_;
  std::map<std::string, std::shared_ptr<DownloadItemState>> states_;
  objectdb::Watch watch_;
};

// Makes DownloadPage the view of the "DownloadPage" screen.
void registerDownloadScreen();

}  // namespace murmel
