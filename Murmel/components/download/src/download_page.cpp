/*
 * Shows the download records as a list of rows and runs their transfers. The page watches the
 * database and keeps one state object per record id; a row draws that state and passes clicks on
 * to it, so the state can outlast the row. Events of a transfer go through the state, which stores
 * changes of status in the database and then signals the row to draw itself anew. Those writes
 * come back through the watch as a fresh list, so an unchanged record is not written and an
 * unchanged order leaves the rows alone. Dialogs and copies run as coroutines started by the row.
 */
#include "murmel/download/download_page.h"

#include <glibmm/convert.h>
#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/dialog.h>
#include <gtkmm/filechoosernative.h>
#include <gtkmm/image.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/window.h>

#include <algorithm>
#include <cmath>

#include "murmel/app_router/screens.h"
#include "murmel/download/file_names.h"
#include "murmel/download/private_files.h"
#include "murmel/l10n/s.h"
#include "murmel/l10n/toolkit_language.h"
#include "murmel/services/overlay_host.h"
#include "murmel/services/picture_loader.h"
#include "murmel/startup/app_globals.h"
#include "murmel/startup/download_setup.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/video_player/media_views.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/focus_row.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/shared_views.h"

namespace murmel {

namespace fs = std::filesystem;
using Kind = DownloadEvent::Kind;

// The row needs less detail than the events give: started and progress look the same, and a
// cancelled download returns to initial, so that its button offers the download again.
DownloadRowState rowStateOf(const DownloadEvent& event) {
  switch (event.kind) {
    case Kind::queued:
      return DownloadRowState::queued;
    case Kind::started:
    case Kind::progress:
      return DownloadRowState::downloading;
    case Kind::paused:
      return DownloadRowState::paused;
    case Kind::finished:
      return DownloadRowState::downloaded;
    case Kind::failed:
      return DownloadRowState::failed;
    case Kind::cancelled:
      return DownloadRowState::initial;
  }
  // Reached only by a value outside the enumeration, as the switch covers each named kind.
  return DownloadRowState::initial;
}

// The percentage is rounded, so 0.426 gives "43%". Without a fraction a running download shows no
// percentage, while a paused one shows "Paused 0%".
std::string statusText(DownloadRowState state, std::optional<double> fraction) {
  const auto percent = [&] { return std::to_string(static_cast<int>(std::lround(fraction.value_or(0) * 100))) + "%"; };
  switch (state) {
    case DownloadRowState::initial:
      return "Not started";
    case DownloadRowState::queued:
      return "Queued";
    case DownloadRowState::failed:
      return "Failed to download";
    case DownloadRowState::downloading:
      return fraction ? "Downloading " + percent() : "Downloading";
    case DownloadRowState::paused:
      return "Paused " + percent();
    case DownloadRowState::downloaded:
      return "Downloaded";
  }
  return {};
}

namespace {

// A download's ring, 12 high: grey filled clockwise from the top to the fraction, over the whole ring in
// the same grey at 20 %.
class ProgressRing : public Gtk::DrawingArea {
 public:
  // The clamp keeps the filled arc within one full turn, whatever fraction is reported.
  explicit ProgressRing(double fraction) : fraction_(std::clamp(fraction, 0.0, 1.0)) {
    set_name("download-progress-ring");
    set_size_request(12, 12);
    set_valign(Gtk::ALIGN_CENTER);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    // The grey of the ring is the same in every theme, as the spinner beside it.
    constexpr double kGrey = 0x9E / 255.0;
    constexpr double kStroke = 2;
    const double side = std::min(get_allocated_width(), get_allocated_height());
    const double cx = get_allocated_width() / 2.0, cy = get_allocated_height() / 2.0;
    // A stroke lies half on each side of its path, so the radius is shortened by half the stroke:
    // a side of 12 with a stroke of 2 gives radius 5, and the outer edge at 6 just fits.
    const double radius = (side - kStroke) / 2;
    // Cairo measures angles from three o'clock and, with y pointing down, clockwise. A quarter
    // turn back is the top; a fraction of 0.25 therefore ends at angle 0, on the right.
    const double top = -M_PI / 2;
    cr->set_line_width(kStroke);
    cr->set_source_rgba(kGrey, kGrey, kGrey, 0.2);
    cr->arc(cx, cy, radius, 0, 2 * M_PI);
    cr->stroke();
    if (fraction_ > 0) {
      cr->set_source_rgb(kGrey, kGrey, kGrey);
      cr->arc(cx, cy, radius, top, top + 2 * M_PI * fraction_);
      cr->stroke();
    }
    return true;
  }

 private:
  double fraction_;
};


// A small dialog of a title and buttons; completes with the index of the button pressed (none when closed).
async::Task<std::optional<int>> ask(OverlayHost& host, std::string title, std::vector<std::string> buttons) {
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16));
  auto* label = Gtk::manage(new Gtk::Label());
  // The title is escaped because set_markup parses it: a "&" or "<" in it would otherwise break
  // the markup.
  label->set_markup("<b>" + Glib::Markup::escape_text(title) + "</b>");
  label->set_xalign(0);
  box->pack_start(*label, Gtk::PACK_SHRINK);
  auto* row = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8));
  row->set_halign(Gtk::ALIGN_END);
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    auto* button = Gtk::manage(new Gtk::Button(buttons[i]));
    // The index is captured by value because the loop is long over when a click comes. The route
    // is looked up from the button at that time, since it does not exist until pushDialog below.
    button->signal_clicked().connect([button, i] {
      // The index is stored as an int because the any_cast below asks for exactly that type; a
      // std::size_t in the std::any would make it throw.
      if (auto route = DialogRoute::of(*button)) route->close(std::any(static_cast<int>(i)));
    });
    row->pack_start(*button, Gtk::PACK_SHRINK);
  }
  box->pack_start(*row, Gtk::PACK_SHRINK);
  box->show_all();
  auto route = host.pushDialog(*box);
  std::any result = co_await route->result();
  // An empty result means that the dialog was closed without a button.
  if (!result.has_value()) co_return std::nullopt;
  co_return std::any_cast<int>(result);
}

}  // namespace

async::Task<std::optional<fs::path>> chooseSavePathNatively(std::string suggestedName, fs::path folder) {
  auto chooser = Gtk::FileChooserNative::create("Save File", Gtk::FILE_CHOOSER_ACTION_SAVE);
  // With an empty folder the dialog opens wherever the toolkit chooses.
  if (!folder.empty()) chooser->set_current_folder(folder.string());
  chooser->set_current_name(suggestedName);
  // saveCopy replaces an existing file without asking, so the question has to come from the
  // dialog.
  chooser->set_do_overwrite_confirmation(true);
  co_return co_await awaitChosenFile(std::move(chooser));
}

async::Task<std::optional<fs::path>> awaitChosenFile(Glib::RefPtr<Gtk::FileChooserNative> chooser) {
  async::Promise<std::optional<fs::path>> chosen;
  // The frame holds the chooser until it answers; a handler holding it too would keep it for ever.
  Gtk::FileChooserNative* raw = chooser.get();
  chooser->signal_response().connect([raw, chosen](int response) mutable {
    // Any response other than accept, closing the dialog included, counts as no choice. The
    // promise is settled either way, so the waiting coroutine goes on.
    chosen.setValue(response == Gtk::RESPONSE_ACCEPT ? std::optional<fs::path>(raw->get_filename()) : std::nullopt);
  });
  chooser->show();
  co_return co_await chosen.future();
}

DownloadPageServices applicationDownloadServices() {
  DownloadPageServices services;
  // Without a local database the member stays unset, which is why its users test shared() before
  // they touch it.
  if (const auto& database = appGlobals().localDatabase()) services.database = *database;
  services.workers = &DownloadQueue::instance().workers();
  services.downloadFolder = DownloadGlobals::downloadFolder();
  services.chooseSavePath = [](std::string suggested) {
    const fs::path chooserDefault;
    return chooseSavePathNatively(std::move(suggested), chooserDefault);
  };
  services.openFile = [](const fs::path& file) {
    const std::string uri = Glib::filename_to_uri(file.string());
    // Without a display the context stays null, and the file is opened without one.
    GAppLaunchContext* context = nullptr;
    if (GdkDisplay* display = gdk_display_get_default()) {
      context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
      l10n::keepDesktopLanguage(context);
    }
    // The asynchronous form returns at once, so the window does not stand still while the other
    // program starts.
    g_app_info_launch_default_for_uri_async(uri.c_str(), context, nullptr, nullptr, nullptr);
    // gdk_display_get_app_launch_context returned a new reference, which is given up here.
    if (context != nullptr) g_object_unref(context);
  };
  services.print = [](const std::string& line) { g_print("%s\n", line.c_str()); };
  return services;
}

// ---- DownloadItemState

DownloadItemState::DownloadItemState(db::Download record, DownloadPageServices& services,
                                     std::function<void(const std::string&)> showBanner)
    : record_(std::move(record)), services_(services), showBanner_(std::move(showBanner)) {}

// Worked out anew on each call from the title, or from the id when there is none, so a title
// changed by start() moves the path at once.
fs::path DownloadItemState::target() const {
  // The title is checked again: a record written by anything else must not reach outside the folder.
  return services_.downloadFolder / safeFileName(record_.title.value_or(record_.id));
}

std::string DownloadItemState::status() const {
  // An unknown fraction stays unknown only while downloading, where it drops the percentage from
  // the text; in the other states it becomes 0.
  return statusText(state_, state_ == DownloadRowState::downloading ? fraction_ : fraction_.value_or(0));
}

void DownloadItemState::start() {
  if (!services_.workers) return;
  // A file of that name that this record never finished is someone else's (the user's own, say): it
  // stays as it is, and the medium comes under a free name.
  std::error_code ec;
  // symlink_status does not follow links, so even a dangling link counts as a file in the way. A
  // record already downloaded skips the check, because the file under its name is its own.
  // Otherwise, with "clip.mp4" there, the title becomes "clip (2).mp4".
  if (record_.status != db::DownloadStatus::downloaded && state_ != DownloadRowState::downloaded &&
      fs::exists(fs::symlink_status(target(), ec))) {
    const std::string free = uniqueFileName(target().filename().string(), [&](const std::string& candidate) {
      const fs::path path = services_.downloadFolder / candidate;
      return fs::exists(fs::symlink_status(path, ec)) || fs::exists(fs::symlink_status(partialPath(path), ec));
    });
    // Only the title changes: the id is the record's key in the database and in the page's map,
    // and must stay.
    record_.title = free;
    if (services_.database.shared()) {
      auto downloads = services_.database.downloads();
      // The stored record is read again and only its title replaced, so its other fields stay as
      // the database has them, and a record deleted meanwhile is not brought back.
      if (auto stored = downloads.get(record_.id)) {
        stored->title = free;
        services_.database.write([&] { downloads.put(*stored); });
      }
    }
  }
  // target() is asked only now, after the title may have changed, so the request writes under the
  // free name.
  request_ = DownloadRequest::start(*services_.workers, {record_.url.value_or(""), target()});
  request_->addListener([this](const DownloadEvent& event) { apply(event); });
  // A listener is not given earlier events, so the latest one is applied by hand; otherwise the
  // row would miss that it is queued.
  apply(request_->last());
}

void DownloadItemState::queueForRow() {
  // A run the workers still have is the one the new row shows: a second run would write the same file.
  using Kind = DownloadEvent::Kind;
  if (request_) {
    const Kind last = request_->last().kind;
    // Only a run that is waiting or moving is kept. After any other last event, paused included,
    // start() makes a new request.
    if (last == Kind::queued || last == Kind::started || last == Kind::progress) return;
  }
  start();
}

// The row's one button means something different in each state. A request that exists is resumed
// rather than replaced, which keeps the listener attached to it.
void DownloadItemState::act() {
  switch (state_) {
    case DownloadRowState::initial:
    case DownloadRowState::failed:
      if (request_) {
        request_->resume();
      } else {
        start();
      }
      break;
    case DownloadRowState::downloading:
      if (request_) request_->pause();
      break;
    case DownloadRowState::paused:
      if (request_) request_->resume();
      break;
    // Opening or saving a downloaded file is dealt with in DownloadItem::act before it gets here,
    // and a queued row has no button.
    case DownloadRowState::downloaded:
    case DownloadRowState::queued:
      break;
  }
}

void DownloadItemState::cancel() {
  if (request_) request_->cancel();
}

// Takes in one event: the state and fraction first, then the database, and the signal last, so
// that the row draws from finished values.
void DownloadItemState::apply(const DownloadEvent& event) {
  const DownloadRowState before = state_;
  state_ = rowStateOf(event);
  // An event without a fraction leaves the last one standing: after progress at 0.42, a pause that
  // carries none still reads "Paused 42%".
  if (event.fraction) fraction_ = event.fraction;
  if (event.kind == Kind::failed) {
    error_ = event.error;
    if (showBanner_ && !error_.empty()) showBanner_(error_);
  }
  // Progress events repeat the same state many times over; writing only when it changes keeps them
  // from reaching the database.
  if (state_ != before) {
    if (state_ == DownloadRowState::downloading) storeStatus(db::DownloadStatus::downloading);
    // The database gets init for a failure; the failed state and its reason are kept in this
    // object only.
    if (state_ == DownloadRowState::failed) storeStatus(db::DownloadStatus::init);
    if (state_ == DownloadRowState::downloaded) {
      std::error_code ec;
      const auto size = fs::file_size(target(), ec);
      // A size that cannot be read is passed as 0, which storeStatus takes as "leave the stored
      // size alone".
      storeStatus(db::DownloadStatus::downloaded, ec ? 0 : static_cast<std::int64_t>(size));
    }
  }
  // Sent for each event, not only for a new state, because the ring and the percentage move within
  // one state.
  changed_.emit();
}

void DownloadItemState::storeStatus(db::DownloadStatus status, std::int64_t size) {
  if (!services_.database.shared()) return;
  auto downloads = services_.database.downloads();
  // The record is read afresh instead of writing record_ back, which could undo a change made in
  // the database since.
  auto stored = downloads.get(record_.id);
  if (!stored) return;  // deleted meanwhile
  stored->status = status;
  if (size > 0) stored->size = size;
  // Nothing new means no write, and so no needless round through the page's watch.
  if (*stored == record_) return;
  record_ = *stored;
  services_.database.write([&] { downloads.put(*stored); });
}

// ---- DownloadItem

DownloadItem::DownloadItem(ThemeSource theme, std::shared_ptr<DownloadItemState> state)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL), theme_(std::move(theme)), state_(std::move(state)) {
  card_.get_style_context()->add_class("download-item");
  card_.set_visible_window(false);
  card_.set_can_focus(true);
  // The false connects this ahead of the default handler, so focusRow gets to decide first where
  // the focus goes.
  card_.signal_focus().connect([this](Gtk::DirectionType direction) { return ulo::focusRow(card_, direction); }, false);
  card_.add_events(Gdk::BUTTON_PRESS_MASK | Gdk::KEY_PRESS_MASK);
  row_.set_border_width(10);
  auto* picture = Gtk::manage(new CoverPicture());
  picture->set_size_request(64, 64);
  picture->load(state_->services().pictures.get(), state_->record().image.value_or(""));
  row_.pack_start(*picture, Gtk::PACK_SHRINK);
  auto* text = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 4));
  text->set_valign(Gtk::ALIGN_CENTER);
  // The name the file has (made safe), not the raw title a record may carry.
  title_.set_text(state_->target().filename().string());
  title_.set_xalign(0);
  // Shortening in the middle keeps both the start and the extension of a long name in view.
  title_.set_ellipsize(Pango::ELLIPSIZE_MIDDLE);
  text->pack_start(title_, Gtk::PACK_SHRINK);
  status_.set_xalign(0);
  status_.get_style_context()->add_class("dim-label");
  statusLine_.pack_end(status_, Gtk::PACK_EXPAND_WIDGET);
  text->pack_start(statusLine_, Gtk::PACK_SHRINK);
  row_.pack_start(*text, Gtk::PACK_EXPAND_WIDGET);
  action_.set_relief(Gtk::RELIEF_NONE);
  action_.set_size_request(64, -1);
  action_.set_valign(Gtk::ALIGN_CENTER);
  action_.signal_clicked().connect([this] { act(); });
  row_.pack_end(action_, Gtk::PACK_SHRINK);
  // A box draws the card's background, so that it moves with the swipe (the event box has no window).
  auto* surface = Gtk::manage(new Gtk::Box());
  surface->get_style_context()->add_class("card");
  surface->pack_start(row_, Gtk::PACK_EXPAND_WIDGET);
  card_.add(*surface);

  card_.signal_button_press_event().connect([this](GdkEventButton*) {
    card_.grab_focus();
    // Returning false passes the press on, so that taking the focus does not swallow it.
    return false;
  });
  // The swipe's keys: Delete, and the Menu key (or Shift+F10), ask as the swipe does.
  card_.signal_key_press_event().connect([this](GdkEventKey* event) {
    const bool shift = (event->state & GDK_SHIFT_MASK) != 0;
    if (event->keyval == GDK_KEY_Delete || event->keyval == GDK_KEY_KP_Delete || event->keyval == GDK_KEY_Menu ||
        (shift && event->keyval == GDK_KEY_F10)) {
      askDelete();
      return true;
    }
    return false;
  });

  // A completed swipe only asks; askDelete puts the card back unless Delete is pressed.
  swipe_ = Gtk::manage(new ulo::SwipeToDismiss(theme_, card_, [this] { askDelete(); }));
  pack_start(*swipe_, Gtk::PACK_EXPAND_WIDGET);
  // Connected before queueForRow at the end, so the events which that call brings about are drawn.
  // The render below is for a state kept from an earlier row, which may already be well under way.
  changed_ = state_->signalChanged().connect([this] { render(); });
  render();
  show_all();
  // A row that is made hands its download to the workers, also one that was downloaded before.
  state_->queueForRow();
}

// The state is shared with the page and can outlive this row, so the handler holding `this` must
// be cut off.
DownloadItem::~DownloadItem() { changed_.disconnect(); }

std::string DownloadItem::status() const { return status_.get_text(); }

// Draws the row from the state alone and can run any number of times.
void DownloadItem::render() {
  // Only the status label is permanent. The icon, ring or spinner of the last drawing is removed
  // first, or they would pile up with each progress event.
  for (auto* child : statusLine_.get_children()) {
    if (child != &status_) statusLine_.remove(*child);
  }
  const auto icon = [this](const char* name) {
    auto* image = Gtk::manage(new Gtk::Image());
    image->set_from_icon_name(name, Gtk::ICON_SIZE_MENU);
    image->set_pixel_size(18);
    statusLine_.pack_start(*image, Gtk::PACK_SHRINK);
    // Shown singly, because the constructor's show_all does not cover widgets added later.
    image->show();
  };
  // Stays null for a queued download, which hides the button below.
  const char* button = nullptr;
  const std::optional<double> fraction = state_->fraction();
  switch (state_->state()) {
    case DownloadRowState::initial:
      button = "folder-download-symbolic";
      break;
    case DownloadRowState::queued:
      icon("open-menu-symbolic");
      break;
    case DownloadRowState::failed:
      icon("dialog-error-symbolic");
      button = "view-refresh-symbolic";
      break;
    case DownloadRowState::downloading: {
      if (fraction) {
        auto* ring = Gtk::manage(new ProgressRing(*fraction));
        statusLine_.pack_start(*ring, Gtk::PACK_SHRINK);
        ring->show();
      } else {
        auto* spinner = Gtk::manage(new Gtk::Spinner());
        spinner->set_size_request(12, 12);
        spinner->start();
        statusLine_.pack_start(*spinner, Gtk::PACK_SHRINK);
        spinner->show();
      }
      button = "media-playback-pause-symbolic";
      break;
    }
    case DownloadRowState::paused:
      icon("media-playback-pause-symbolic");
      button = "media-playback-start-symbolic";
      break;
    case DownloadRowState::downloaded:
      icon("object-select-symbolic");
      button = "document-open-symbolic";
      break;
  }
  // Read again because start() may have given the record a free name since the row was built.
  title_.set_text(state_->target().filename().string());
  status_.set_text(state_->status());
  action_.set_visible(button != nullptr);
  if (button != nullptr) {
    action_.set_image_from_icon_name(button, Gtk::ICON_SIZE_DND);
    // set_image_from_icon_name makes a new image, so the pixel size has to be set again after it.
    if (auto* image = dynamic_cast<Gtk::Image*>(action_.get_image())) image->set_pixel_size(32);
  }
}

void DownloadItem::act() {
  if (state_->state() == DownloadRowState::downloaded) {
    openOrSave();
  } else {
    state_->act();
  }
}

void DownloadItem::openOrSave() {
  OverlayHost* host = overlayHostOf(*this);
  if (host == nullptr) return;
  // The lambda captures nothing on purpose: a coroutine keeps its parameters in its frame, but
  // captures would go with the lambda when this method returns. The shared pointer also keeps the
  // state alive while the dialog is open.
  auto flow = [](std::shared_ptr<DownloadItemState> item, OverlayHost* on) -> async::Task<void> {
    std::vector<std::string> buttons{"Open", "Save"};
    std::string title = "Choose";
    const auto choice = co_await ask(*on, std::move(title), std::move(buttons));
    if (!choice) co_return;
    DownloadPageServices& services = item->services();
    if (*choice == 0) {
      if (services.openFile) services.openFile(item->target());
      co_return;
    }
    // The name the file has in the folder, never the record's title as it came.
    auto picked = co_await services.chooseSavePath(item->target().filename().string());
    if (!picked) {
      if (services.print) services.print("User canceled the save operation");
      co_return;
    }
    // A video's copy takes longer than a frame: on the workers.
    std::string failure;
    try {
      // Both paths are worked out here and copied into the job, so the worker never touches the
      // state, which belongs to the main thread.
      auto copying = services.workers->run([from = item->target(), to = *picked] { saveCopy(from, to); });
      co_await std::move(copying);
    } catch (const PrivateFileError& error) {
      // The message is only noted here, and one place below prints either outcome.
      failure = error.what();
    }
    if (services.print) services.print(failure.empty() ? "File saved successfully." : failure);
  };
  tasks_.start(flow(state_, host), std::function<void(async::Outcome<void>)>([](async::Outcome<void>) {}));
}

void DownloadItem::askDelete() {
  OverlayHost* host = overlayHostOf(*this);
  if (host == nullptr) {
    // With nowhere to show the question, the card would stay swiped aside, so it is put back.
    swipe_->restore();
    return;
  }
  auto flow = [](DownloadItem* self, OverlayHost* on) -> async::Task<void> {
    std::vector<std::string> buttons{"Cancel", "Delete"};
    std::string title = "Delete";
    const auto choice = co_await ask(*on, std::move(title), std::move(buttons));
    // Closing the dialog and pressing Cancel (index 0) both end here; only Delete (index 1) goes
    // on.
    if (!choice || *choice != 1) {
      self->swipe_->restore();  // the swipe is not the deletion
      co_return;
    }
    // The transfer is stopped before the files are removed below, so that it is not left running
    // for a record that is going.
    self->state_->cancel();
    // The record goes on a later turn: its removal takes this row (and this task) with it.
    const DownloadPageServices& services = self->state_->services();
    // The database, id and path are copied into the handler, because the row may be gone when it
    // runs.
    Glib::signal_idle().connect_once([database = services.database, id = self->id(), file = self->target()] {
      if (database.shared()) {
        auto downloads = database.downloads();
        database.write([&] { downloads.delete_(id); });  // the page drops the row when the list comes
      }
      std::error_code ec;
      // With an error code, a file that is not there, as for a download that never finished,
      // raises nothing.
      fs::remove(file, ec);
      fs::remove(partialPath(file), ec);
    });
  };
  tasks_.start(flow(this, host), std::function<void(async::Outcome<void>)>([](async::Outcome<void>) {}));
}

// ---- DownloadPage

DownloadPage::DownloadPage(DownloadItem::ThemeSource theme, DownloadPageServices services)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), theme_(std::move(theme)), services_(std::move(services)) {
  auto* body = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  banner_.get_style_context()->add_class("error-banner");
  banner_.set_border_width(8);
  banner_.set_margin_start(8);
  banner_.set_margin_end(8);
  banner_.set_margin_top(8);
  bannerText_.set_xalign(0);
  bannerText_.set_line_wrap(true);
  banner_.pack_start(bannerText_, Gtk::PACK_EXPAND_WIDGET);
  auto* closeBanner = Gtk::manage(new Gtk::Button());
  closeBanner->set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_BUTTON);
  closeBanner->set_relief(Gtk::RELIEF_NONE);
  closeBanner->signal_clicked().connect([this] { banner_.hide(); });
  banner_.pack_end(*closeBanner, Gtk::PACK_SHRINK);
  bannerText_.show();
  closeBanner->show();
  // Keeps the page's show_all from revealing an empty banner. It also stops show_all from reaching
  // the banner's children, which is why those are shown one by one above.
  banner_.set_no_show_all(true);
  body->pack_start(banner_, Gtk::PACK_SHRINK);

  list_ = Gtk::manage(new ulo::LazySliverView(
      [this](std::size_t index) -> std::unique_ptr<Gtk::Widget> {
        // A row is found by index through order_ and then states_, and at() throws on a mismatch;
        // showRecords therefore fills both before it tells the list of new rows.
        auto item = std::make_unique<DownloadItem>(theme_, states_.at(order_.at(index)));
        item->set_margin_start(8);
        item->set_margin_end(8);
        item->set_margin_top(4);
        item->set_margin_bottom(4);
        return item;
      },
      96));
  list_->set_name("download_listView");
  top_.set_size_request(-1, 8);  // with the rows' own 4: 12 above the first
  bottom_.set_size_request(-1, 8);
  list_->addLeadingSliver(top_);
  list_->addTrailingSliver(bottom_, true);
  body->pack_start(*list_, Gtk::PACK_EXPAND_WIDGET);

  auto* bar = Gtk::manage(new ulo::BrindleSliverAppBar(theme_(), S::current().downloadManager(), {},
                                                      ulo::AppBarLeading::none, {}));
  pack_start(*Gtk::manage(new ulo::BrindleScaffold(*body, bar)), Gtk::PACK_EXPAND_WIDGET);
  show_all();
  if (services_.database.shared()) {
    // The watch is set up last, as its listener works on list_ and may only run once that exists.
    watch_ = DownloadDBManager(services_.database).getDBDownloadFiles(
        [this](std::vector<db::Download> records) { showRecords(records); });
  }
}

DownloadPage::~DownloadPage() {
  // Dropped first, so that no new list of records arrives while the rows are being taken down.
  watch_ = {};
  list_->setCount(0);  // the rows go before the states they show
}

// Brings states, order and rows in line with the records, in that order. A state that exists only
// takes the new record and keeps its running request.
void DownloadPage::showRecords(const std::vector<db::Download>& records) {
  std::vector<std::string> ids;
  ids.reserve(records.size());
  for (const auto& record : records) ids.push_back(record.id);
  for (const auto& record : records) {
    // For an unknown id the map inserts a null pointer, which the test below takes as "new".
    auto& state = states_[record.id];
    if (state) {
      state->setRecord(record);
    } else {
      state = std::make_shared<DownloadItemState>(record, services_, [this](const std::string& text) { showBanner(text); });
    }
  }
  if (ids != order_) {
    // Rows whose record is gone leave without disturbing the others; records added at the end follow
    // the rows there; any other change lays the list out anew.
    const bool appended = ids.size() >= order_.size() && std::equal(order_.begin(), order_.end(), ids.begin());
    std::vector<std::size_t> gone;
    std::size_t next = 0;
    // Walks the old order once, matching the new one in step. From a b c d to a c, the indexes 1
    // and 3 are noted as gone and both new ids are matched, so rows were only removed. From a b c
    // d to c a, only c is matched, so the list is laid out anew.
    for (std::size_t i = 0; i < order_.size(); ++i) {
      if (next < ids.size() && ids[next] == order_[i]) {
        ++next;
      } else {
        gone.push_back(i);
      }
    }
    const bool onlyRemoved = next == ids.size();
    if (appended) {
      // The order is replaced before the count, since rows built for the new count look themselves
      // up in it.
      order_ = ids;
      list_->setCount(order_.size());
    } else if (onlyRemoved) {
      // Goes from the back so that the indexes still to come stay right: removing 3 leaves 1 where
      // it was, but removing 1 first would shift 3 to 2.
      for (auto it = gone.rbegin(); it != gone.rend(); ++it) {
        order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(*it));
        list_->removeItems(*it, 1);
      }
    } else {
      order_ = ids;
      list_->reset(order_.size());
    }
  }
  // States without a record go last, after the rows that showed them. erase returns the next
  // iterator, so the loop itself does not step on.
  for (auto it = states_.begin(); it != states_.end();) {
    it = std::find(order_.begin(), order_.end(), it->first) == order_.end() ? states_.erase(it) : std::next(it);
  }
}

void DownloadPage::showBanner(const std::string& text) {
  bannerText_.set_text(text);
  // Shown once the page is on screen: a failure that comes before that still gets its banner.
  if (get_mapped()) {
    banner_.show();
  } else {
    bannerPending_ = true;
  }
}

void DownloadPage::on_map() {
  Gtk::Box::on_map();
  // Shows a banner held back by showBanner; the flag is then cleared, so one closed by the user
  // does not return when the page is mapped again.
  if (bannerPending_) banner_.show();
  bannerPending_ = false;
}

void registerDownloadScreen() {
  registerScreen("DownloadPage", [](const ScreenRequest& request, router::BuildContext&) -> Gtk::Widget* {
    DownloadPageServices services = applicationDownloadServices();
    // The picture loader comes from the screen's container, as applicationDownloadServices does
    // not set one. The theme is read from it on each call below, so it is not fixed at the time
    // the page is made.
    services.pictures = request.container->read(pictureLoaderProvider);
    return Gtk::manage(
        new DownloadPage([container = request.container]() -> const ulo::ThemeData& {
          return container->read(brindleThemeProvider).themeData();
        }, std::move(services)));
  });
}

// Null for an id that is not in the list, and also when the view has no row widget to give for it.
DownloadItem* DownloadPage::item(const std::string& id) const {
  const auto found = std::find(order_.begin(), order_.end(), id);
  if (found == order_.end()) return nullptr;
  return dynamic_cast<DownloadItem*>(list_->itemWidget(static_cast<std::size_t>(found - order_.begin())));
}

std::optional<std::string> DownloadPage::bannerText() const {
  // The label keeps its text after the banner is closed, so visibility decides whether there is a
  // message.
  if (!banner_.get_visible()) return std::nullopt;
  return bannerText_.get_text();
}

}  // namespace murmel
