/*
 * Turns an icon enumerator into a freedesktop icon name and, on request, into a GTK image of that
 * name. One fixed table holds the names, and the enumerator's value is the index into it. Some
 * names come from the desktop's icon theme; the others are the program's own glyphs, which GTK can
 * find once their resource path has been added to the theme. The path to an image therefore runs
 * from the builder through the name lookup, which first tries that one-time addition to the
 * default theme and then reads the table. A lookup made before a display exists still yields the
 * name and leaves the addition to a later call.
 */
#include "ulo/icons/icons.h"

#include <gdkmm/screen.h>
#include <gio/gio.h>

// The bundle of the program's own glyphs (generated).
extern "C" GResource* ulo_icons_get_resource(void);

namespace ulo {

// The position of a row matters, not just its enumerator: lookups index the array and never search
// the first column, so a row inserted or moved out of enumeration order shifts the names of the
// icons after it without a compile error. Change the enumeration, the rows and the 132 together: a
// surplus row does not compile, while a missing one leaves a value-initialised entry at the end.
// Two icons may share a name, as arrowUp and send both do with "go-up-symbolic".
const std::array<UloIconName, 132> kUloIconNames = {{
    {UloIcon::close, "window-close-symbolic"},
    {UloIcon::back, "go-previous-symbolic"},
    {UloIcon::expand, "pan-down-symbolic"},
    {UloIcon::collapse, "pan-up-symbolic"},
    {UloIcon::moreVertical, "view-more-symbolic"},
    {UloIcon::arrowUp, "go-up-symbolic"},
    {UloIcon::add, "list-add-symbolic"},
    {UloIcon::clear, "edit-clear-symbolic"},
    {UloIcon::openExternal, "send-to-symbolic"},
    {UloIcon::copy, "edit-copy-symbolic"},
    {UloIcon::share, "emblem-shared-symbolic"},
    {UloIcon::download, "folder-download-symbolic"},
    {UloIcon::search, "system-search-symbolic"},
    {UloIcon::favorite, "emblem-favorite-symbolic"},
    {UloIcon::bookmark, "bookmark-new-symbolic"},
    {UloIcon::retweet, "media-playlist-repeat-symbolic"},
    {UloIcon::reply, "mail-reply-sender-symbolic"},
    {UloIcon::user, "avatar-default-symbolic"},
    {UloIcon::settings, "preferences-system-symbolic"},
    {UloIcon::home, "go-home-symbolic"},
    {UloIcon::list, "view-list-symbolic"},
    {UloIcon::refresh, "view-refresh-symbolic"},
    {UloIcon::info, "dialog-information-symbolic"},
    {UloIcon::error, "dialog-error-symbolic"},
    {UloIcon::image, "image-x-generic-symbolic"},
    {UloIcon::check, "object-select-symbolic"},
    {UloIcon::dragHandle, "list-drag-handle-symbolic"},
    {UloIcon::play, "media-playback-start-symbolic"},
    {UloIcon::pause, "media-playback-pause-symbolic"},
    {UloIcon::volumeMuted, "audio-volume-muted-symbolic"},
    {UloIcon::volumeHigh, "audio-volume-high-symbolic"},
    {UloIcon::language, "preferences-desktop-locale-symbolic"},
    {UloIcon::edit, "document-edit-symbolic"},
    {UloIcon::delete_, "user-trash-symbolic"},
    {UloIcon::filter, "edit-find-replace-symbolic"},
    {UloIcon::zoomIn, "zoom-in-symbolic"},
    {UloIcon::brokenImage, "image-missing-symbolic"},
    {UloIcon::people, "system-users-symbolic"},
    {UloIcon::live, "media-record-symbolic"},
    {UloIcon::notifications, "preferences-system-notifications-symbolic"},
    {UloIcon::myTweets, "user-available-symbolic"},
    {UloIcon::bulletedList, "view-list-bullet-symbolic"},
    {UloIcon::block, "action-unavailable-symbolic"},
    {UloIcon::menu, "open-menu-symbolic"},
    {UloIcon::visible, "view-reveal-symbolic"},
    {UloIcon::hidden, "view-conceal-symbolic"},
    {UloIcon::grid, "view-grid-symbolic"},
    {UloIcon::feed, "application-rss+xml-symbolic"},
    {UloIcon::send, "go-up-symbolic"},
    {UloIcon::warning, "dialog-warning-symbolic"},
    {UloIcon::sun, "weather-clear-symbolic"},
    {UloIcon::moon, "weather-clear-night-symbolic"},
    {UloIcon::fullscreen, "view-fullscreen-symbolic"},
    {UloIcon::leaveFullscreen, "view-restore-symbolic"},
    {UloIcon::seekBackward, "media-seek-backward-symbolic"},
    {UloIcon::seekForward, "media-seek-forward-symbolic"},
    {UloIcon::webBrowser, "web-browser-symbolic"},
    {UloIcon::videoQuality, "video-display-symbolic"},
    {UloIcon::next, "go-next-symbolic"},
    {UloIcon::palette, "preferences-desktop-appearance-symbolic"},
    {UloIcon::media, "applications-multimedia-symbolic"},
    {UloIcon::font, "preferences-desktop-font-symbolic"},
    {UloIcon::timeline, "preferences-system-time-symbolic"},
    {UloIcon::actionButtons, "input-touchpad-symbolic"},
    {UloIcon::translate, "accessories-dictionary-symbolic"},
    {UloIcon::clearCache, "edit-clear-all-symbolic"},
    {UloIcon::about, "help-about-symbolic"},
    {UloIcon::switchAccount, "system-log-out-symbolic"},
    {UloIcon::speed, "power-profile-performance-symbolic"},
    {UloIcon::display, "preferences-desktop-display-symbolic"},
    {UloIcon::selectText, "edit-select-all-symbolic"},
    {UloIcon::vibration, "phone-symbolic"},
    {UloIcon::database, "drive-harddisk-symbolic"},
    {UloIcon::crop, "object-rotate-right-symbolic"},
    {UloIcon::link, "insert-link-symbolic"},
    {UloIcon::document, "x-office-document-symbolic"},
    {UloIcon::video, "camera-video-symbolic"},
    {UloIcon::dragDrop, "document-send-symbolic"},
    {UloIcon::lock, "changes-prevent-symbolic"},
    {UloIcon::verified, "emblem-ok-symbolic"},
    {UloIcon::location, "mark-location-symbolic"},
    {UloIcon::timer, "murmel-timer-symbolic"},
    {UloIcon::recent, "document-open-recent-symbolic"},
    {UloIcon::replyAll, "mail-reply-all-symbolic"},
    {UloIcon::pin, "view-pin-symbolic"},
    {UloIcon::favoriteOutline, "murmel-heart-outline-symbolic"},
    {UloIcon::bookmarkOutline, "user-bookmarks-symbolic"},
    {UloIcon::bookmarkFilled, "murmel-bookmark-symbolic"},
    {UloIcon::comment, "murmel-comment-symbolic"},
    {UloIcon::pinOutline, "murmel-pin-outline-symbolic"},
    {UloIcon::personOutline, "murmel-person-outline-symbolic"},    {UloIcon::at, "murmel-at-symbolic"},
    {UloIcon::suitClub, "murmel-suit-club-symbolic"},
    {UloIcon::suitDiamond, "murmel-suit-diamond-symbolic"},
    {UloIcon::suitSpade, "murmel-suit-spade-symbolic"},
    {UloIcon::cloud, "weather-overcast-symbolic"},
    {UloIcon::drop, "murmel-drop-symbolic"},
    {UloIcon::hurricane, "weather-tornado-symbolic"},
    {UloIcon::snow, "weather-snow-symbolic"},
    {UloIcon::brightness, "display-brightness-symbolic"},
    {UloIcon::umbrella, "murmel-umbrella-symbolic"},
    {UloIcon::wind, "weather-windy-symbolic"},
    {UloIcon::compass, "murmel-compass-symbolic"},
    {UloIcon::exclamationMark, "murmel-exclamation-mark-symbolic"},
    {UloIcon::flag, "emoji-flags-symbolic"},
    {UloIcon::flame, "murmel-flame-symbolic"},
    {UloIcon::gift, "murmel-gift-symbolic"},
    {UloIcon::hammer, "murmel-hammer-symbolic"},
    {UloIcon::thumbsUp, "murmel-thumbs-up-symbolic"},
    {UloIcon::headphones, "audio-headphones-symbolic"},
    {UloIcon::hourglass, "murmel-hourglass-symbolic"},
    {UloIcon::lightbulb, "murmel-lightbulb-symbolic"},
    {UloIcon::microphone, "audio-input-microphone-symbolic"},
    {UloIcon::musicNote, "murmel-music-note-symbolic"},
    {UloIcon::musicNotes, "murmel-music-notes-symbolic"},
    {UloIcon::questionMark, "murmel-question-mark-symbolic"},
    {UloIcon::scissors, "edit-cut-symbolic"},
    {UloIcon::sparkles, "murmel-sparkles-symbolic"},
    {UloIcon::waveform, "murmel-waveform-symbolic"},
    {UloIcon::zzz, "murmel-zzz-symbolic"},
    {UloIcon::dollar, "murmel-dollar-symbolic"},
    {UloIcon::euro, "murmel-euro-symbolic"},
    {UloIcon::pound, "murmel-pound-symbolic"},
    {UloIcon::rouble, "murmel-rouble-symbolic"},
    {UloIcon::yen, "murmel-yen-symbolic"},
    {UloIcon::divide, "murmel-divide-symbolic"},
    {UloIcon::minus, "list-remove-symbolic"},
    {UloIcon::circle, "murmel-circle-symbolic"},
    {UloIcon::hexagon, "murmel-hexagon-symbolic"},
    {UloIcon::square, "murmel-square-symbolic"},
    {UloIcon::triangle, "murmel-triangle-symbolic"},
    {UloIcon::gif, "murmel-gif-symbolic"},
}};

namespace {

// Where the bundle keeps the program's glyphs, in the layout an icon theme searches.
constexpr const char* kResourcePath = "/org/murmel/ulo/icons";

}  // namespace

// Cheap enough to run on each name lookup: after the first success it returns at the flag. The
// flag has no lock, so calls belong on the GTK thread, like the theme calls it makes.
void installUloIcons() {
  static bool added = false;
  if (added || !Gdk::Screen::get_default()) return;  // no display yet: asked again with the next icon
  // Set after the display check, so an early call without a display does not use up the single
  // attempt.
  added = true;
  // The default theme is the one of the default screen, which is why a screen has to exist by this
  // point.
  addUloIcons(Gtk::IconTheme::get_default());
}

// Keeps no record of the themes it has served, so it works for a separately created theme as well
// as the default one; avoiding a repeated addition to the same theme is left to the caller.
void addUloIcons(const Glib::RefPtr<Gtk::IconTheme>& theme) {
  // Asked for by name so the linker keeps the bundle, which registers itself when loaded.
  (void)ulo_icons_get_resource();
  // A null theme is passed over without an error, and its lookups then go without the added
  // glyphs.
  if (theme) theme->add_resource_path(kResourcePath);
}

// Reads the table without touching GTK, so it works with no display. For example, UloIcon::expand
// is the third row, index 2, and gives "pan-down-symbolic". A value beyond the table makes at()
// throw std::out_of_range instead of reading past the end. The view refers to the table's own
// text, which lives as long as the program, so callers may keep it.
std::string_view iconTableName(UloIcon icon) { return kUloIconNames.at(static_cast<std::size_t>(icon)).name; }

std::string_view iconName(UloIcon icon) {
  // Runs before the name is handed out, so that a "murmel-" name can already be found in the
  // default theme when the caller passes it to GTK.
  installUloIcons();
  return iconTableName(icon);
}

// The image is managed: the container it is added to takes ownership and destroys it, so callers
// add it to one and do not delete it.
Gtk::Image* makeIcon(UloIcon icon, int pixelSize) {
  auto* image = Gtk::manage(new Gtk::Image());
  // The view is copied into a std::string because the GTK call takes a Glib::ustring, which is
  // built from that and not from a view.
  image->set_from_icon_name(std::string(iconName(icon)), Gtk::ICON_SIZE_BUTTON);
  // A pixel size other than -1 takes precedence over the button size given above; with -1 the
  // button size applies.
  image->set_pixel_size(pixelSize);
  return image;
}

}  // namespace ulo
