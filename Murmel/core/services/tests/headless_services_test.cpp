// The window services before there is a window: messages and toasts are dropped quietly.

#include <gtest/gtest.h>

#include <stdexcept>

#include "murmel/services/message_service.h"
#include "murmel/services/root_view_handle.h"
#include "murmel/services/toast_utils.h"
#include "murmel/testing/main_loop.h"

namespace murmel {
namespace {

TEST(WindowServices, BeforeTheRootViewMessagesAreDroppedQuietly) {
  state::ProviderContainer container;
  // The handle is shared by the whole process, so this stops the test if a window is still
  // attached. The calls below then return null where a bar would be, which callers must allow for.
  ASSERT_EQ(rootViewHandle().overlay(), nullptr);
  EXPECT_EQ(container.read(messageServiceProvider)->showText("saved"), nullptr);
  EXPECT_EQ(container.read(messageServiceProvider)->showSnackbar(MessageBar("saved")), nullptr);
  ToastUtils::showInfoToast("copied");
  ToastUtils::showLoading("");
  testing::runSync(ToastUtils::closeShowLoading());
}

TEST(WindowServices, NamedRoutesNeedARouter) {
  // A handle of its own keeps the router set below away from the shared one. Without a router,
  // navigation throws, unlike messages, which are dropped.
  RootViewHandle handle;
  EXPECT_THROW(handle.pushNamed("webview"), std::logic_error);
  std::string opened;
  handle.setPushNamed([&opened](const std::string& name, const RouteQuery&) { opened = name; });
  handle.pushNamed("webview");
  EXPECT_EQ(opened, "webview");
}

}  // namespace
}  // namespace murmel
