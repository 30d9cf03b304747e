// Every entry of the icon table names an icon the installed desktop theme has (or one of the program's
// own, added to it), and the table is in enumeration order (iconName indexes it).

#include <gtest/gtest.h>
#include <gtkmm.h>

#include "ulo/icons/icons.h"

namespace ulo {
namespace {

TEST(IconTable, EveryNameResolvesInTheDesktopThemeAndTheOrderMatches) {
  gtk_init_check(nullptr, nullptr);
  auto theme = Gtk::IconTheme::create();
  theme->set_custom_theme("Adwaita");
  addUloIcons(theme);
  for (std::size_t i = 0; i < kUloIconNames.size(); ++i) {
    EXPECT_EQ(static_cast<std::size_t>(kUloIconNames[i].icon), i) << kUloIconNames[i].name;
    EXPECT_TRUE(theme->has_icon(std::string(kUloIconNames[i].name))) << kUloIconNames[i].name;
    EXPECT_EQ(iconName(kUloIconNames[i].icon), kUloIconNames[i].name);
  }
}

}  // namespace
}  // namespace ulo
