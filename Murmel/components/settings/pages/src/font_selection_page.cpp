#include "murmel/settings/font_selection_page.h"

#include <glibmm/main.h>
#include <pangomm/attrlist.h>

#include <algorithm>

#include "murmel/app_router/routes.h"
#include "murmel/app_router/screens.h"
#include "murmel/l10n/s.h"
#include "murmel/router/router.h"
#include "murmel/settings/theme_providers.h"
#include "ulo/sliver/scroll_helpers.h"
#include "ulo/widgets/control_name.h"
#include "ulo/theme/theme_extensions.h"
#include "ulo/widgets/page_frame.h"
#include "ulo/widgets/control_name.h"

namespace murmel {
namespace {

std::string lower(std::string text) {
  // Family names are mostly ASCII; other letters compare as they are.
  std::transform(text.begin(), text.end(), text.begin(),
                 [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
  return text;
}

std::vector<std::string> withoutBuiltIn(std::vector<std::string> families) {
  std::erase_if(families, [](const std::string& f) {
    return std::find(builtInFontFamilies.begin(), builtInFontFamilies.end(), f) != builtInFontFamilies.end();
  });
  return families;
}

}  // namespace

FontSelectionNotifier::FontSelectionNotifier(std::vector<std::string> catalogue)
    : StateNotifier(withoutBuiltIn(catalogue)), all_(withoutBuiltIn(std::move(catalogue))) {}

void FontSelectionNotifier::updateFilter(const std::string& text) {
  if (text.empty()) {
    setState(all_);
    return;
  }
  const std::string wanted = lower(text);
  std::vector<std::string> kept;
  for (const std::string& family : all_) {
    if (lower(family).find(wanted) != std::string::npos) kept.push_back(family);
  }
  setState(std::move(kept));
}

FontSelectionPage::FontSelectionPage(state::ProviderContainer& container, std::string title, std::string selectedFont,
                                     std::function<void(std::string)> onChanged, const FontCatalogue& catalogue)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL),
      container_(container),
      theme_(container.read(brindleThemeProvider).themeData()),
      selected_(std::move(selectedFont)),
      onChanged_(std::move(onChanged)),
      fonts_([&catalogue] {
        try {
          return catalogue.families();
        } catch (const std::exception&) {
          return std::vector<std::string>{};  // no catalogue: the default font alone
        }
      }()) {
  set_name("FontSelectionPage");
  const double base = ulo::UloSpacingThemeExtension::spacing(theme_).base;
  const int gap = static_cast<int>(base);

  list_ = Gtk::make_managed<ulo::LazySliverView>([this](std::size_t i) { return card(fonts_.state().at(i), true); });
  builtIn_.set_margin_top(gap);  // its cards carry their own side margins
  list_->addLeadingSliver(builtIn_);
  filter_.set_placeholder_text("search");  // the page's own word in every interface language
  filter_.set_name("font-filter");
  ulo::nameForScreenReader(filter_, S::current().search());
  filter_.set_margin_start(gap);
  filter_.set_margin_end(gap);
  filter_.set_margin_top(gap);
  filter_.set_margin_bottom(gap);
  filter_.signal_changed().connect([this] {
    fonts_.updateFilter(filter_.get_text());
    list_->reset(fonts_.state().size());
  });
  list_->addLeadingSliver(filter_);
  list_->setCount(fonts_.state().size());
  list_->set_vexpand(true);

  auto* appBar = Gtk::make_managed<ulo::BrindleSliverAppBar>(theme_, title, std::vector<Gtk::Widget*>{},
                                                             ulo::AppBarLeading::back, [this] { leave(); }, S::current().back());
  direction_ = std::make_unique<ulo::ScrollDirectionListener>(*list_);
  scrollToTop_ = std::make_unique<ulo::ScrollToTop>(*list_, direction_.get(), gap, 16);
  floating_ = std::make_unique<ulo::FloatingAppBar>(*list_, *appBar, scrollToTop_.get());
  pack_start(*Gtk::make_managed<ulo::BrindleScaffold>(*floating_), Gtk::PACK_EXPAND_WIDGET);
  refresh();
  show_all();
}

FontSelectionPage::~FontSelectionPage() {
  // Left some other way (another branch, the page replaced): the caller still hears the selection, on a
  // later turn, once this page is gone.
  if (!handed_ && onChanged_) {
    Glib::signal_idle().connect_once([onChanged = onChanged_, family = selected_] { onChanged(family); });
  }
}

std::unique_ptr<Gtk::Widget> FontSelectionPage::card(const std::string& family, bool catalogue) {
  ulo::UloListTileOptions options;
  // A label even for the empty name, so that a built-in card keeps a row's height.
  options.title = ulo::styledLabel(family, "title-small", false);
  options.onTap = [this, family] { tap(family); };
  auto box = std::make_unique<ulo::RowBox>();
  auto* tile = Gtk::make_managed<ulo::UloListCard>(theme_, std::move(options));
  tile->set_name("font:" + family);
  // A built-in card shows no text of its own: a screen reader reads it as the default font.
  if (family.empty()) ulo::nameForScreenReader(tile->tile(), S::current().defaultFont());
  if (family == selected_) tile->get_style_context()->add_class("selected-card");
  // A built-in card shows its own family; catalogue names preview the family selected now.
  const std::string shownIn = catalogue ? selected_ : family;
  if (Gtk::Label* label = tile->tile().titleLabel(); label != nullptr && !shownIn.empty()) {
    Pango::AttrList attributes;
    auto attribute = Pango::Attribute::create_attr_family(
        applyFontFamily(ulo::TextStyle{}, shownIn).fontFamily.value_or(std::string()));
    attributes.insert(attribute);
    label->set_attributes(attributes);
  }
  tile->set_margin_start(static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme_).base));
  tile->set_margin_end(static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme_).base));
  // Built-in cards of the empty name (the default font) follow one another without a gap.
  if (catalogue || !family.empty()) {
    tile->set_margin_bottom(static_cast<int>(ulo::UloSpacingThemeExtension::spacing(theme_).small));
  }
  box->pack_start(*tile, Gtk::PACK_SHRINK);
  box->show_all();
  return box;
}

void FontSelectionPage::tap(const std::string& family) {
  if (family == selected_) {
    leave();
    return;
  }
  selected_ = family;
  // Rebuilt after this click's handler has returned: the clicked card is one of them.
  Glib::signal_idle().connect_once([this, alive = lifetime_.weak()] {
    if (!alive.expired()) refresh();
  });
}

void FontSelectionPage::refresh() {
  for (Gtk::Widget* child : builtIn_.get_children()) {
    builtIn_.remove(*child);
    delete child;
  }
  for (const std::string_view family : builtInFontFamilies) {
    std::unique_ptr<Gtk::Widget> builtIn = card(std::string(family), false);
    builtIn_.pack_start(*builtIn.release(), Gtk::PACK_SHRINK);
  }
  builtIn_.show_all();
  for (std::size_t i = 0; i < fonts_.state().size(); ++i) list_->rebuildItem(i);
}

void FontSelectionPage::leave() {
  if (!handed_) {
    handed_ = true;
    if (onChanged_) onChanged_(selected_);
  }
  (void)container_.read(routerProvider())->pop();
}

}  // namespace murmel
