#pragma once
// The font family chooser: a card for each built-in family (both are the empty name, the default font:
// entered without a family, both are marked), a filter field, and every font family installed on this
// machine (fontconfig's families, in their own order), each name drawn in the family selected
// now. A click selects a family; a click on the selected one, or the back button, leaves the page and
// hands the selection to the caller (also when it did not change). The page stores nothing itself.

#include <gtkmm/box.h>
#include <gtkmm/entry.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "murmel/async/lifetime.h"
#include "murmel/state/container.h"
#include "murmel/state/state_notifier.h"
#include "murmel/theme/font_catalogue.h"
#include "ulo/sliver/lazy_sliver_view.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/theme/theme_data.h"
#include "ulo/widgets/controls.h"

namespace murmel {

// The catalogue part of the chooser: the families without the built-in ones, narrowed by a filter.
class FontSelectionNotifier : public state::StateNotifier<std::vector<std::string>> {
 public:
  explicit FontSelectionNotifier(std::vector<std::string> catalogue);
  // Keeps, in order, the families whose lower-case name contains the lower-case text; "" keeps all.
  // The text is not trimmed.
  void updateFilter(const std::string& text);

 private:
  std::vector<std::string> all_;
};

class FontSelectionPage : public Gtk::Box {
 public:
  FontSelectionPage(state::ProviderContainer& container, std::string title, std::string selectedFont,
                    std::function<void(std::string)> onChanged, const FontCatalogue& catalogue = installedFonts());
  ~FontSelectionPage() override;

  [[nodiscard]] const std::string& selected() const { return selected_; }
  [[nodiscard]] const std::vector<std::string>& shownFamilies() const { return fonts_.state(); }
  [[nodiscard]] Gtk::Entry& filter() { return filter_; }
  [[nodiscard]] ulo::LazySliverView& list() { return *list_; }
  [[nodiscard]] ulo::ScrollToTop& scrollToTop() { return *scrollToTop_; }
  // A click on the card of `family` ("" the default font).
  void tap(const std::string& family);
  // The back action: hands the selection over, then leaves.
  void leave();

 private:
  std::unique_ptr<Gtk::Widget> card(const std::string& family, bool catalogue);
  void refresh();

  state::ProviderContainer& container_;
  const ulo::ThemeData theme_;
  std::string selected_;
  std::function<void(std::string)> onChanged_;
  bool handed_ = false;
  FontSelectionNotifier fonts_;
  Gtk::Entry filter_;
  Gtk::Box builtIn_{Gtk::ORIENTATION_VERTICAL};
  ulo::LazySliverView* list_ = nullptr;
  std::unique_ptr<ulo::ScrollDirectionListener> direction_;
  std::unique_ptr<ulo::ScrollToTop> scrollToTop_;
  std::unique_ptr<ulo::FloatingAppBar> floating_;  // goes first: it holds the button and the list
  async::Lifetime lifetime_;
};

}  // namespace murmel
