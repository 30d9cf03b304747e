#pragma once
// The one table from the glyphs the views ask for to the desktop's symbolic icon theme (Adwaita), so
// no view spells an icon-theme name itself and a missing name shows up in one test.

#include <gtkmm/icontheme.h>
#include <gtkmm/image.h>

#include <array>
#include <string_view>

namespace ulo {

enum class UloIcon {
  close,           // cross
  back,            // left chevron
  expand,          // down chevron
  collapse,        // up chevron
  moreVertical,    // vertical ellipsis (menu buttons)
  arrowUp,         // scroll to top
  add,             // plus
  clear,           // clear a text field
  openExternal,    // arrow out of a square
  copy,            // two overlapping squares
  share,
  download,
  search,
  favorite,        // heart
  bookmark,
  retweet,         // two arrows in a loop
  reply,
  user,
  settings,
  home,
  list,
  refresh,
  info,
  error,
  image,
  check,
  dragHandle,
  play,
  pause,
  volumeMuted,
  volumeHigh,
  language,
  edit,
  delete_,
  filter,
  zoomIn,
  brokenImage,     // a picture that could not be loaded
  people,          // two persons (following)
  live,            // a recording dot
  notifications,   // a bell (mentions)
  myTweets,        // a person with a status dot
  bulletedList,    // lists of accounts
  block,           // a barred circle (block lists)
  menu,            // three bars (the home drawer)
  visible,         // an eye
  hidden,          // an eye with a slash
  grid,            // a media grid
  feed,            // a feed of posts
  send,            // post: an arrow up, as chat and post fields show it
  warning,
  sun,             // the light side (theme choice)
  moon,            // the dark side
  // The media views' controls.
  fullscreen,
  leaveFullscreen,
  seekBackward,
  seekForward,
  webBrowser,
  videoQuality,    // a display (the quality menu)
  next,            // right chevron
  // The settings pages.
  palette,         // themes
  media,           // pictures and videos
  font,            // text size and font families
  timeline,        // a clock: timelines and times
  actionButtons,   // a tweet's action buttons
  translate,
  clearCache,
  about,
  switchAccount,   // an arrow leaving a square
  speed,           // performance mode
  display,         // rendering
  selectText,
  vibration,
  database,
  crop,
  link,
  document,        // privacy policy, terms of use
  video,
  dragDrop,
  // The profile and list pages.
  lock,            // a padlock (protected accounts, private lists)
  verified,        // a seal with a check mark
  location,        // a map pin
  timer,           // the join date (a stopwatch)
  recent,          // a clock (an account's tweets)
  replyAll,        // an account's replies
  pin,             // a pinned list
  // The like's and the bookmark's off (outline) and on (filled) states where the desktop theme has no
  // such pair, drawn for this program; the like's on state is `favorite`.
  favoriteOutline,  // a heart's outline (not liked)
  bookmarkOutline,  // a bookmark's outline (not bookmarked)
  bookmarkFilled,   // a filled bookmark (bookmarked)
  comment,          // a speech bubble's outline (a tweet's replies), drawn for this program
  pinOutline,       // a pin's outline (a list not pinned; `pin` is the pinned one), drawn for this program
  personOutline,    // a person's outline (the account signed in), drawn for this program
  // The home tabs' icon keys beside those above (the murmel- ones drawn for this program).
  at,  // an at sign
  suitClub,
  suitDiamond,
  suitSpade,
  cloud,
  drop,  // a drop of water
  hurricane,  // a storm's vortex
  snow,
  brightness,  // a sun with long rays
  umbrella,
  wind,
  compass,
  exclamationMark,
  flag,
  flame,
  gift,
  hammer,
  thumbsUp,
  headphones,
  hourglass,
  lightbulb,
  microphone,
  musicNote,
  musicNotes,  // a double music note
  questionMark,
  scissors,
  sparkles,
  waveform,  // a sound wave
  zzz,  // sleep
  dollar,
  euro,
  pound,
  rouble,
  yen,
  divide,
  minus,
  circle,  // the shapes are outlines
  hexagon,
  square,
  triangle,
  gif,  // the letters GIF (an animated picture's badge), drawn for this program
};

struct UloIconName {
  UloIcon icon;
  std::string_view name;  // symbolic icon of the desktop theme
};

// Every icon with its theme name, in enumeration order.
extern const std::array<UloIconName, 132> kUloIconNames;

// The name to ask the icon theme for; the program's own glyphs are added to the default theme first.
[[nodiscard]] std::string_view iconName(UloIcon icon);

// The name alone, touching no toolkit object: for names kept in constants, which are made while a library
// loads, off the main thread and before the toolkit's C++ layer is set up. Whoever shows such a name calls
// `installUloIcons` first.
[[nodiscard]] std::string_view iconTableName(UloIcon icon);

// Adds the program's own glyphs to the default screen's icon theme, once (nothing while there is no
// display yet). Main thread only.
void installUloIcons();

// Adds the program's own glyphs to `theme` (the default theme gets them on the first icon asked for).
void addUloIcons(const Glib::RefPtr<Gtk::IconTheme>& theme);

// A new managed image of the icon at `pixelSize` (the icon theme's size for most views).
[[nodiscard]] Gtk::Image* makeIcon(UloIcon icon, int pixelSize);

}  // namespace ulo
