#pragma once
// The compose page and its parts: the text field that colours hashtags and mentions, the length counter,
// the preview of the attached media, the card that holds them with the actions row, and the dialog that
// shows a post's steps.
//
//   registerComposeScreen();   // at start-up: the router's "compose" route builds a ComposePage
//   // a reply: router.pushNamed("compose", {}, {}, std::any(ExtraMap{{"parentTweet", std::any(tweet)}}));
//
// Each page keeps its draft in a scope of its own (composeScope), created with the page and gone with it.

#include <gtkmm.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "murmel/compose/compose_state.h"
#include "murmel/compose/post_tweet.h"
#include "murmel/data/legacy_tweet_data.h"
#include "murmel/state/container.h"
#include "murmel/theme/brindle_theme.h"
#include "ulo/widgets/value_animation.h"

namespace murmel {
class VideoController;
}

namespace murmel::compose {

// The multi-line text field: at least 220 px high, growing with its text, hashtags and mentions in the
// theme's secondary colour, a hint while it is empty.
class ComposeTextField : public Gtk::Overlay {
 public:
  explicit ComposeTextField(const ulo::ThemeData& theme);
  ~ComposeTextField() override;
  ComposeTextField(const ComposeTextField&) = delete;
  ComposeTextField& operator=(const ComposeTextField&) = delete;

  [[nodiscard]] std::string text() const;
  void setText(const std::string& text);
  void setHint(const std::string& hint);
  [[nodiscard]] std::string hint() const { return hint_.get_text(); }
  // Inserts at the cursor (at the end when the field never had one); nothing while a range is selected.
  // The cursor ends after the inserted text.
  void insertString(const std::string& text);
  void setSecondaryColor(const ulo::Color& color);
  // The [start, end) character ranges now shown in the secondary colour.
  [[nodiscard]] std::vector<std::pair<int, int>> styledRanges() const;

  [[nodiscard]] Gtk::TextView& view() { return view_; }
  sigc::signal<void()>& signalChanged() { return changed_; }

 private:
  void restyle();
  void alignEmptyLine();

  Gtk::TextView view_;
  Gtk::Label hint_;
  Glib::RefPtr<Gtk::TextTag> entityTag_;
  bool hadCursor_ = false;
  bool settingText_ = false;
  // The keyboard's direction decides where GTK puts the caret of an empty line.
  GdkKeymap* keymap_ = nullptr;
  gulong keymapChanged_ = 0;
  sigc::signal<void()> changed_;
};

// The attached video: a player on the file, opened at once and paused on its first picture. A centred
// progress indicator shows until the player has opened, then the picture at the video's aspect ratio
// (1:1 until its size is known). A click pauses a playing video and plays a paused one. The player goes
// with the preview.
class ComposeVideo : public Gtk::EventBox {
 public:
  explicit ComposeVideo(std::unique_ptr<VideoController> controller);
  ~ComposeVideo() override;

  [[nodiscard]] bool initialized() const;
  [[nodiscard]] bool playing() const;
  // Width over height of what shows: the video's once known, else 1.
  [[nodiscard]] double aspectRatio() const;
  [[nodiscard]] Gtk::Spinner& progress() { return progress_; }
  [[nodiscard]] VideoController* player() const { return controller_.get(); }
  // The player's picture; null until the player has opened.
  [[nodiscard]] Gtk::Widget* picture() const { return surface_; }

 protected:
  Gtk::SizeRequestMode get_request_mode_vfunc() const override;
  void get_preferred_width_vfunc(int& minimum, int& natural) const override;
  void get_preferred_height_for_width_vfunc(int width, int& minimum, int& natural) const override;
  void get_preferred_height_vfunc(int& minimum, int& natural) const override;
  bool on_button_press_event(GdkEventButton* event) override;
  bool on_button_release_event(GdkEventButton* event) override;

 private:
  void update();

  std::unique_ptr<VideoController> controller_;
  int listener_ = -1;
  Gtk::Overlay layers_;
  Gtk::AspectFrame frame_{"", 0.5f, 0.5f, 1.0f, false};
  Gtk::Spinner progress_;
  Gtk::Widget* surface_ = nullptr;
  double shownRatio_ = 1.0;
  async::TaskScope tasks_;
};

// The preview of the attached media with its remove button. `openVideo` makes the player of an attached
// video's file.
class ComposeMedia : public Gtk::Overlay {
 public:
  using VideoOpener = std::function<std::unique_ptr<VideoController>(const std::string& path)>;
  ComposeMedia(const ulo::ThemeData& theme, const ComposeState& state, std::function<void()> onRemove,
               const VideoOpener& openVideo = {});
  [[nodiscard]] Gtk::Button& removeButton() { return *remove_; }
  // Every picture is decoded (or failed to): what the preview shows is final.
  [[nodiscard]] bool ready() const { return !ready_ || ready_(); }
  // The attached video's preview, or null.
  [[nodiscard]] ComposeVideo* video() const { return video_; }

 private:
  Gtk::Button* remove_ = nullptr;
  ComposeVideo* video_ = nullptr;
  std::function<bool()> ready_;
};

// The posting dialog: the steps of the post, an error line, and "ok" once it is over. Closes with the new
// tweet (a LegacyTweetData) after a success, without a value after an error.
class PostTweetDialog : public Gtk::Box {
 public:
  PostTweetDialog(state::ProviderContainer& container, const ulo::ThemeData& theme);
  [[nodiscard]] Gtk::Button& okButton() { return *ok_; }
  [[nodiscard]] std::string shownMessage() const { return message_.get_text(); }
  [[nodiscard]] Gtk::Label& messageLabel() { return message_; }
  [[nodiscard]] Gtk::Label& additionalInfoLabel() { return info_; }
  // The message that a change replaced, while it fades out.
  [[nodiscard]] Gtk::Label& outgoingMessage() { return outgoing_; }

 protected:
  bool on_key_press_event(GdkEventKey* event) override;

 private:
  void show(const PostTweetState& state);
  void fadeMessage(const std::string& before);
  void close();

  state::ProviderContainer& container_;
  Gtk::Box errorRow_{Gtk::ORIENTATION_HORIZONTAL, 8};
  Gtk::Overlay messageFrame_;
  Gtk::Label message_;
  Gtk::Label outgoing_;
  ulo::ValueAnimation fade_;
  std::chrono::milliseconds fadeDuration_{125};
  Gtk::Label info_;
  Gtk::Spinner spinner_;
  Gtk::Button* ok_ = nullptr;
  state::Subscription subscription_;
};

struct ComposePageOptions {
  ComposePageOptions() = default;
  std::optional<data::LegacyTweetData> parentTweet;
  std::optional<data::LegacyTweetData> quotedTweet;
  // After a post: closes the page (and the pages under it, down to the first of its navigator).
  std::function<void()> close;
  // The app bar's back button; none: no back button (the first page of the compose branch).
  std::function<void()> goBack;
};

class ComposePage : public Gtk::Box {
 public:
  ComposePage(state::ProviderContainer& container, ComposePageOptions options);
  ~ComposePage() override;

  [[nodiscard]] ComposeTextField& textField() { return *field_; }
  [[nodiscard]] Gtk::Button& postButton() { return *post_; }
  [[nodiscard]] Gtk::Button& pictureButton() { return *picture_; }
  [[nodiscard]] Gtk::Label& counter() { return *counter_; }
  [[nodiscard]] ComposeMedia* media() { return media_; }
  [[nodiscard]] state::ProviderContainer& scope() { return *scope_; }
  // Opens the posting dialog (what the post button does).
  void postDraft();

 private:
  void build();
  void updateCounter();
  void updatePostButton();
  void showMedia(const ComposeState& state);

  state::ProviderContainer& container_;
  ComposePageOptions options_;
  std::unique_ptr<state::ProviderContainer> scope_;
  BrindleTheme theme_;
  ComposeTextField* field_ = nullptr;
  Gtk::Button* post_ = nullptr;
  Gtk::Button* picture_ = nullptr;
  Gtk::Label* counter_ = nullptr;
  Gtk::Revealer* mediaSlot_ = nullptr;
  ComposeMedia* media_ = nullptr;
  std::string counted_;
  state::Subscription draft_;
  state::Subscription themeWatch_;
  async::TaskScope tasks_;
};

// Makes the router's "ComposePage" screen this page.
void registerComposeScreen();

}  // namespace murmel::compose
