// The posting dialog: rebuilt from the posting state on every change. While a post runs nothing closes it
// (no "ok", no Escape, no click beside it), so one post runs at a time.

#include "murmel/compose/compose_widgets.h"
#include "murmel/services/overlay_host.h"
#include "ulo/icons/icons.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/controls.h"

namespace murmel::compose {

// Builds the widgets once; afterwards show only changes their texts, visibility and state. The
// subscription comes last because its callback runs show, which uses ok_ and the fade set up
// before it.
PostTweetDialog::PostTweetDialog(state::ProviderContainer& container, const ulo::ThemeData& theme)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12), container_(container) {
  get_style_context()->add_class("post-tweet-dialog");
  set_size_request(360, -1);
  set_can_focus(true);

  auto* warning = ulo::makeIcon(ulo::UloIcon::warning, 20);
  warning->get_style_context()->add_class("compose-error");
  errorRow_.pack_start(*warning, Gtk::PACK_SHRINK);
  auto* errorText = ulo::styledLabel("error while tweeting", "title-small", false);
  errorText->get_style_context()->add_class("compose-error");
  errorRow_.pack_start(*errorText, Gtk::PACK_SHRINK);
  errorRow_.set_halign(Gtk::ALIGN_CENTER);
  errorRow_.set_no_show_all(true);
  // The show_all below skips this row together with its children. They are shown here, so that
  // making the row visible later does not reveal an empty box.
  errorRow_.show_all_children();

  message_.get_style_context()->add_class("title-medium");
  message_.set_justify(Gtk::JUSTIFY_CENTER);
  message_.set_line_wrap(true);
  message_.set_max_width_chars(36);
  info_.get_style_context()->add_class("body-large");
  info_.set_justify(Gtk::JUSTIFY_CENTER);
  info_.set_line_wrap(true);
  info_.set_max_width_chars(36);
  info_.set_no_show_all(true);
  spinner_.set_size_request(32, 32);
  spinner_.set_no_show_all(true);

  auto* content = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 12));
  content->set_margin_top(8);
  content->pack_start(errorRow_, Gtk::PACK_SHRINK);
  messageFrame_.add(message_);
  outgoing_.get_style_context()->add_class("title-medium");
  outgoing_.set_justify(Gtk::JUSTIFY_CENTER);
  outgoing_.set_line_wrap(true);
  outgoing_.set_max_width_chars(36);
  outgoing_.set_valign(Gtk::ALIGN_START);
  outgoing_.set_no_show_all(true);
  // The outgoing message lies over the current one in the same place, so both can be seen during a
  // fade. An overlay takes its size from its main child, so message_ alone decides the height.
  messageFrame_.add_overlay(outgoing_);
  messageFrame_.set_overlay_pass_through(outgoing_, true);
  content->pack_start(messageFrame_, Gtk::PACK_SHRINK);
  content->pack_start(info_, Gtk::PACK_SHRINK);
  content->pack_start(spinner_, Gtk::PACK_SHRINK);
  // Half the theme's short duration: 250 ms there gives a fade of 125 ms.
  fadeDuration_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                      ulo::UloAnimationThemeExtension::animation(theme).short_) /
                  2;
  fade_.setWidget(&message_);
  ok_ = ulo::UloButton::text(theme, nullptr, "ok", [this] { close(); });

  ulo::UloDialogOptions options;
  options.content = content;
  options.actions = {ok_};
  pack_start(*Gtk::manage(new ulo::UloDialog(theme, options)), Gtk::PACK_EXPAND_WIDGET);
  show_all();

  subscription_ = container_.listen(postTweetProvider, [this](const PostTweetState& s) { show(s); }, true);
}

void PostTweetDialog::show(const PostTweetState& state) {
  const bool running = isInProgress(state);
  errorRow_.set_visible(isError(state));
  const auto& message = messageOf(state);
  // Read before set_text replaces it, as the fade needs the old words.
  const std::string before = message_.get_text();
  message_.set_text(message.value_or(""));
  message_.set_visible(message.has_value());
  // Fades only when the words changed and the label is on screen; a message set before the dialog
  // appears simply stands there.
  if (message && before != *message && message_.get_mapped()) fadeMessage(before);
  const auto info = additionalInfoOf(state);
  info_.set_text(info.value_or(""));
  info_.set_visible(message.has_value() && info.has_value());
  spinner_.set_visible(running);
  if (running) {
    spinner_.start();
  } else {
    spinner_.stop();
  }
  ok_->set_sensitive(!running);
  // The focus goes to the button after it became sensitive, since an insensitive widget cannot
  // take it. Return then closes the dialog.
  if (!running) ok_->grab_focus();
}

void PostTweetDialog::fadeMessage(const std::string& before) {
  // The message that goes fades out over the one that comes, which fades in.
  outgoing_.set_text(before);
  // With no earlier text there is nothing to fade out, and only the new message fades in.
  outgoing_.set_visible(!before.empty());
  outgoing_.set_opacity(1);  // the last fade left it at 0: it would vanish for a frame
  message_.set_opacity(0);
  // The two opacities add up to 1: at 0.25 the new message has 0.25 and the old one 0.75.
  fade_.run(0, 1, fadeDuration_,
            [this](double v) {
              message_.set_opacity(v);
              outgoing_.set_opacity(1 - v);
            },
            [this] { outgoing_.hide(); });
}

// Serves both the button and Escape. The button is insensitive during a post, but Escape still
// gets here, hence the check. The route's result is a copy of the posted tweet, or an empty any
// after an error, so whoever receives it must test for a value before casting.
void PostTweetDialog::close() {
  const PostTweetState& state = container_.read(postTweetProvider);
  if (isInProgress(state)) return;
  auto route = DialogRoute::of(*this);
  if (!route) return;
  const data::LegacyTweetData* tweet = tweetOf(state);
  route->close(tweet ? std::any(*tweet) : std::any());
}

bool PostTweetDialog::on_key_press_event(GdkEventKey* event) {
  if (event->keyval == GDK_KEY_Escape) {
    close();
    // Escape counts as handled even when close refused, so it does not travel on to another
    // handler while a post runs.
    return true;
  }
  return Gtk::Box::on_key_press_event(event);
}

}  // namespace murmel::compose
