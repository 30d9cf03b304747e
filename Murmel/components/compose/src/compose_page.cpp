// The compose page: the app bar, the compose card (author, text, media, actions) across the page, and for
// a reply or a quote the other tweet below it.

#include <cmath>

#include <glibmm/main.h>
#include <sigc++/adaptors/track_obj.h>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/authentication/authentication.h"
#include "murmel/compose/compose_widgets.h"
#include "murmel/l10n/s.h"
#include "murmel/services/dialog_service.h"
#include "murmel/startup/theme_providers.h"
#include "murmel/services/time_ticker.h"
#include "murmel/tweet/tweet_card.h"
#include "murmel/video_player/video_player_notifier.h"
#include "ulo/color/color.h"
#include "ulo/icons/icons.h"
#include "ulo/widgets/control_name.h"
#include "ulo/widgets/controls.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/widgets/page_frame.h"

namespace murmel::compose {

namespace {

// The signed-in user as a tweet card's top row shows an author: picture, name and "@handle · time", the
// time that of a tweet written now.
Gtk::Widget* authorRow(state::ProviderContainer& container, const ulo::ThemeData& theme) {
  data::LegacyTweetData placeholder;
  const UserData* user = container.read(authenticationStateProvider).user();
  placeholder.user = user != nullptr ? *user : UserData{};
  placeholder.createdAt = std::chrono::time_point_cast<std::chrono::milliseconds>(container.read(clockProvider)());
  tweet::TweetCardOptions options;
  options.theme = &theme;
  return tweet::tweetCardTopRow(container, placeholder, options);
}

// A flat button of the actions row: an icon or a short text.
Gtk::Button* actionButton(const ulo::ThemeData& theme, Gtk::Widget* icon, const std::string& label,
                          const std::string& name, std::function<void()> onTap) {
  auto* button = ulo::UloButton::transparent(theme, icon, label, std::move(onTap), 8.0);
  ulo::nameControl(*button, name);
  button->get_style_context()->add_class("compose-action");
  return button;
}

std::optional<data::LegacyTweetData> tweetFrom(const std::any& value) {
  if (const auto* tweet = std::any_cast<data::LegacyTweetData>(&value)) return *tweet;
  if (const auto* shared = std::any_cast<std::shared_ptr<const data::LegacyTweetData>>(&value)) {
    if (*shared) return **shared;
  }
  return std::nullopt;
}

// The replied-to or quoted tweet under its label; it offers no reply, quote or retweeters from here. The
// label's icon sits in a box as wide as a card's avatar column at the chosen text size.
Gtk::Widget* otherTweet(state::ProviderContainer& container, const BrindleTheme& brindle, const ComposePageOptions& o) {
  const ulo::ThemeData& theme = brindle.themeData();
  const bool reply = o.parentTweet.has_value();
  const data::LegacyTweetData& tweet = reply ? *o.parentTweet : *o.quotedTweet;
  auto* box = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8));
  auto* header = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 8));
  auto* icon = ulo::makeIcon(ulo::UloIcon::reply, 18);
  icon->set_name("compose-other-tweet-icon");
  icon->set_size_request(static_cast<int>(std::lround(2 * (20 + brindle.fontSizeDelta()))), -1);
  header->pack_start(*icon, Gtk::PACK_SHRINK);
  header->pack_start(*ulo::styledLabel(reply ? S::current().replyingTo() : S::current().quoting(), "title-medium", false),
                     Gtk::PACK_SHRINK);
  box->pack_start(*header, Gtk::PACK_SHRINK);
  tweet::TweetCardOptions options;
  options.theme = &theme;
  options.createDelegates = [](const data::LegacyTweetData& t) {
    tweet::TweetDelegates d = tweet::defaultTweetDelegates(t);
    d.onShowRetweeters = nullptr;
    d.onComposeQuote = nullptr;
    d.onComposeReply = nullptr;
    return d;
  };
  box->pack_start(*Gtk::manage(new tweet::TweetCard(container, tweet, options)), Gtk::PACK_SHRINK);
  return box;
}

}  // namespace

ComposePage::ComposePage(state::ProviderContainer& container, ComposePageOptions options)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      options_(std::move(options)),
      scope_(composeScope(container)),
      theme_(container.read(brindleThemeProvider)) {
  set_name("ComposePage");
  // The draft is seeded before anything shows: a page never shows another draft's state.
  scope_->read(composeProvider.notifier()).initialize(options_.parentTweet, options_.quotedTweet);
  build();
  draft_ = scope_->listen(composeProvider, [this](const ComposeState& s) {
    showMedia(s);
    updatePostButton();
  });
  themeWatch_ = container_.listen(brindleThemeProvider, [this](const BrindleTheme& theme) {
    theme_ = theme;
    field_->setSecondaryColor(theme_.themeData().colorScheme.secondary);
  });
}

ComposePage::~ComposePage() {
  draft_.close();
  themeWatch_.close();
}

void ComposePage::build() {
  const ulo::ThemeData& t = theme_.themeData();
  S& s = S::current();

  auto* column = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 16));
  column->set_border_width(16);
  column->set_valign(Gtk::ALIGN_START);  // the page reads from the top, however short it is

  // The card.
  auto* card = Gtk::manage(new Gtk::EventBox());
  card->get_style_context()->add_class("compose-card");
  auto* cardColumn = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL));
  card->add(*cardColumn);
  // The top row keeps its own margins, as in a card; the small gap under it is its own too.
  cardColumn->pack_start(*authorRow(container_, t), Gtk::PACK_SHRINK);
  auto* inside = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8));
  inside->set_margin_start(16);
  inside->set_margin_end(16);
  inside->set_margin_bottom(16);
  cardColumn->pack_start(*inside, Gtk::PACK_SHRINK);

  field_ = Gtk::manage(new ComposeTextField(t));
  field_->setHint(options_.parentTweet ? s.tweetYouReply() : s.whatisHappening());
  field_->signalChanged().connect([this] {
    updateCounter();
    updatePostButton();
  });
  inside->pack_start(*field_, Gtk::PACK_SHRINK);

  mediaSlot_ = Gtk::manage(new Gtk::Revealer());
  mediaSlot_->set_transition_type(Gtk::REVEALER_TRANSITION_TYPE_SLIDE_DOWN);
  mediaSlot_->set_transition_duration(250);
  inside->pack_start(*mediaSlot_, Gtk::PACK_SHRINK);

  auto* actions = Gtk::manage(new Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 4));
  actions->set_margin_top(4);
  picture_ = actionButton(t, ulo::makeIcon(ulo::UloIcon::image, 20), "", "Add pictures or a video", [this] {
    tasks_.fireAndForget(scope_->read(composeProvider.notifier()).pickMedia());
  });
  actions->pack_start(*picture_, Gtk::PACK_SHRINK);
  for (const char* sign : {"@", "#"}) {
    const std::string text = sign;
    actions->pack_start(*actionButton(t, nullptr, text, text == "@" ? "Mention someone" : "Add a hashtag",
                                      [this, text] {
                                        field_->insertString(text);
                                        field_->view().grab_focus();
                                      }),
                        Gtk::PACK_SHRINK);
  }
  actions->pack_start(*Gtk::manage(new Gtk::Box()), Gtk::PACK_EXPAND_WIDGET);
  counter_ = ulo::styledLabel("", "body-large", false);
  counter_->get_style_context()->add_class("compose-counter");
  counter_->set_margin_end(8);
  actions->pack_start(*counter_, Gtk::PACK_SHRINK);
  post_ = Gtk::manage(new Gtk::Button());
  post_->set_image(*ulo::makeIcon(ulo::UloIcon::send, 18));
  post_->get_style_context()->add_class("compose-post");
  // An icon alone: a screen reader would read the icon's own name.
  ulo::nameControl(*post_, s.tweet());
  post_->set_valign(Gtk::ALIGN_CENTER);
  post_->signal_clicked().connect([this] { postDraft(); });
  actions->pack_start(*post_, Gtk::PACK_SHRINK);
  inside->pack_start(*actions, Gtk::PACK_SHRINK);
  // A desktop has no on-screen keyboard whose hiding would take the focus from the text: nothing to follow.
  // A click anywhere on the card writes into the text.
  card->signal_button_release_event().connect([this](GdkEventButton*) {
    if (!field_->view().has_focus()) field_->view().grab_focus();
    return false;
  });
  column->pack_start(*card, Gtk::PACK_SHRINK);

  if (options_.parentTweet || options_.quotedTweet) {
    column->pack_start(*otherTweet(container_, theme_, options_), Gtk::PACK_SHRINK);
  }

  // The card spans the page, as wide as the window gives.
  auto* scroller = Gtk::manage(new Gtk::ScrolledWindow());
  scroller->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_AUTOMATIC);
  scroller->add(*column);
  scroller->set_vexpand(true);

  auto* appBar = Gtk::manage(new ulo::BrindleSliverAppBar(
      t, s.tweet(), {}, options_.goBack ? ulo::AppBarLeading::back : ulo::AppBarLeading::none, options_.goBack, S::current().back()));
  pack_start(*Gtk::manage(new ulo::BrindleScaffold(*Gtk::manage(new ulo::FloatingAppBar(*scroller, *appBar)))),
             Gtk::PACK_EXPAND_WIDGET);
  updateCounter();
  updatePostButton();
  show_all();
  mediaSlot_->set_reveal_child(false);
}

void ComposePage::updateCounter() {
  const std::string text = field_->text();
  if (counter_->get_text().size() > 0 && text == counted_) return;
  counted_ = text;
  const LengthCount count = lengthCount(text);
  counter_->set_text(count.text());
  if (count.over()) {
    counter_->get_style_context()->add_class("over-limit");
  } else {
    counter_->get_style_context()->remove_class("over-limit");
  }
}

void ComposePage::updatePostButton() { post_->set_sensitive(canPost(scope_->read(composeProvider), field_->text())); }

void ComposePage::showMedia(const ComposeState& state) {
  if (media_ != nullptr) {
    mediaSlot_->remove();
    // Destroyed here, not when the last reference goes: the click that removes it may still hold one,
    // and a video's player must stop with its preview.
    delete media_;
    media_ = nullptr;
  }
  if (!state.hasMedia()) {
    mediaSlot_->set_reveal_child(false);
    return;
  }
  ComposeMedia::VideoOpener openVideo = [this](const std::string& path) -> std::unique_ptr<VideoController> {
    const auto services = container_.read(videoPlayerServicesProvider);
    return services && services->createFileController ? services->createFileController(path) : nullptr;
  };
  media_ = Gtk::manage(new ComposeMedia(theme_.themeData(), state, [this] { scope_->read(composeProvider.notifier()).clear(); },
                                        openVideo));
  media_->set_margin_top(8);
  mediaSlot_->add(*media_);
  mediaSlot_->set_reveal_child(true);
}

void ComposePage::postDraft() {
  if (!canPost(scope_->read(composeProvider), field_->text())) return;
  if (auto* window = dynamic_cast<Gtk::Window*>(get_toplevel())) window->unset_focus();
  const ComposeState& draft = scope_->read(composeProvider);
  PostTweetArgs args;
  args.text = field_->text();
  if (draft.quotedTweet) args.attachmentUrl = draft.quotedTweet->tweetUrl();
  if (draft.parentTweet) args.inReplyToId = draft.parentTweet->id;
  args.media = draft.media;
  args.mediaType = draft.type;

  auto& notifier = container_.read(postTweetProvider.notifier());
  if (notifier.posting()) return;
  auto* dialog = Gtk::manage(new PostTweetDialog(container_, theme_.themeData()));
  DialogOptions options;
  options.barrierDismissible = false;
  std::shared_ptr<DialogRoute> route = container_.read(dialogServiceProvider)->open(*dialog, options);
  // Started in the same main-loop turn: the dialog never shows the previous post's outcome.
  notifier.start(std::move(args));
  auto closed = [](ComposePage* self, async::Future<std::any> result) -> async::Task<void> {
    std::any value = co_await result;
    const auto* tweet = std::any_cast<data::LegacyTweetData>(&value);
    if (!applyPostResult(*self->scope_, tweet)) co_return;  // an error: the draft stays for another try
    self->field_->setText("");
    if (self->options_.close) self->options_.close();
  };
  tasks_.fireAndForget(closed(this, route->result()));
}

void registerComposeScreen() {
  registerScreen("ComposePage", [](const ScreenRequest& request, router::BuildContext& context) -> Gtk::Widget* {
    ComposePageOptions options;
    std::optional<int> returnBranch;
    if (const auto* args = std::any_cast<ComposePageArgs>(&request.arguments)) {
      options.parentTweet = tweetFrom(args->replyTo);
      options.quotedTweet = tweetFrom(args->quoted);
      returnBranch = args->returnBranch;
    }
    // A reply or a quote is pushed into the compose branch from a tweet elsewhere. Leaving it (back, or
    // after the post) goes back where it was pushed from, that branch as it was left, and puts a plain
    // page first in the compose branch again, so the branch never shows the reply's page later.
    const bool answering = options.parentTweet || options.quotedTweet;
    state::ProviderContainer* container = request.container;
    auto leave = [container, returnBranch] {
      router::Router& r = *container->read(routerProvider());
      const int composeBranch = r.shell() != nullptr ? r.shell()->currentIndex() : -1;
      r.goNamed("compose");
      if (r.shell() == nullptr) return;
      const int branches = static_cast<int>(r.shell()->branchCount());
      const int back = returnBranch && *returnBranch >= 0 && *returnBranch < branches ? *returnBranch : 0;
      if (back != composeBranch) r.shell()->goBranch(back);
    };
    // After a post the page goes, and the pages under it down to the first of its navigator.
    options.close = [container, answering, leave] {
      router::Router& r = *container->read(routerProvider());
      if (answering) return leave();
      if (r.canPop()) r.pop();
      while (r.canPop()) r.pop();
    };
    if (answering) {
      options.goBack = leave;
    } else if (context.navigator != nullptr && context.navigator->history().size() > 1) {
      options.goBack = [container] { container->read(routerProvider())->pop(); };
    }
    return Gtk::manage(new ComposePage(*request.container, std::move(options)));
  });
}

}  // namespace murmel::compose
