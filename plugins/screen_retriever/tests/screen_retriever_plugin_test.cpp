/*
 * Checks the retriever against the one virtual screen of a known size, including that the primary
 * screen it reports is that same one.
 */
#include "plugins/screen_retriever.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "engine/plugin_registry.h"

namespace plugins {
namespace {

// The test runs under xvfb-run with one 1920 x 1080 screen.
TEST(ScreenRetriever, ReportsTheXvfbScreenAsThePrimaryOne) {
  // The retriever uses GDK's default display, which this call opens; without it the list would be
  // empty.
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr));
  engine::PluginRegistry registry;
  registerScreenRetrieverPlugin(registry.registrarFor(kScreenRetrieverPluginName));
  auto retriever = registry.get<ScreenRetriever>();
  ASSERT_NE(retriever, nullptr);

  const auto screens = retriever->getAllScreens();
  ASSERT_EQ(screens.size(), 1u);
  EXPECT_EQ(screens[0].id, "0");
  EXPECT_EQ(screens[0].bounds, (ScreenRect{0, 0, 1920, 1080}));
  // No panel reserves space here, so the work area equals the full bounds.
  EXPECT_EQ(screens[0].visibleArea, (ScreenRect{0, 0, 1920, 1080}));
  EXPECT_EQ(screens[0].scaleFactor, 1);

  const auto primary = retriever->getPrimaryScreen();
  ASSERT_TRUE(primary.has_value());
  EXPECT_TRUE(primary->primary);
  EXPECT_EQ(primary->bounds, screens[0].bounds);
}

}  // namespace
}  // namespace plugins
