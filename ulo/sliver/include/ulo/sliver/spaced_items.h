#pragma once
// Lists whose entries stand apart (tweets, accounts, lists, broadcasts): n entries are 2n − 1 items of a
// LazySliverView, the entries at even items and a gap at each odd one.
//
//   list.setCount(ulo::spacedItemCount(users.size()));
//   std::unique_ptr<Gtk::Widget> item(std::size_t index) {
//     const auto entry = ulo::entryOfItem(index);
//     if (!entry) return ulo::gapItem(base);
//     return ulo::insetItem(*Gtk::manage(new UserCard(users[*entry])), base);
//   }

#include <gtkmm/widget.h>

#include <cstddef>
#include <memory>
#include <optional>

namespace ulo {

[[nodiscard]] constexpr std::size_t spacedItemCount(std::size_t entries) { return entries == 0 ? 0 : 2 * entries - 1; }
// The entry an item shows; none for a gap.
[[nodiscard]] constexpr std::optional<std::size_t> entryOfItem(std::size_t item) {
  if (item % 2 != 0) return std::nullopt;
  return item / 2;
}
[[nodiscard]] constexpr std::size_t itemOfEntry(std::size_t entry) { return 2 * entry; }

// Marks an item as a gap between entries: a screen reader counts the entries, not the gaps, as the
// list's items (LazySliverView gives its row the gap's role).
void markAsGap(Gtk::Widget& gap);
// An empty item `height` pixels high, marked as a gap.
[[nodiscard]] std::unique_ptr<Gtk::Widget> gapItem(int height);
// `entry` (managed) as an item, `margin` pixels in from both sides of the list; everything is shown.
[[nodiscard]] std::unique_ptr<Gtk::Widget> insetItem(Gtk::Widget& entry, int margin);

}  // namespace ulo
