#pragma once
// The update notice: when the newest stored update record announces a Linux release newer than the
// running program, the home page shows it ("New Update Available": the release's descriptions, "update"
// to open its https download address, "cancel" unless the release is forced). After the check the
// running build is recorded as the one the notice last ran for.
//
//   co_await ChangelogDialog::maybeShow(container);   // the home page, about 28 s after it starts

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "murmel/async/task.h"
#include "murmel/db/changelog.h"
#include "murmel/services/device_info.h"
#include "murmel/services/overlay_rules.h"
#include "murmel/state/container.h"
#include "ulo/widgets/controls.h"

namespace murmel::changelog {

struct ChangelogDecision {
  bool show = false;
  bool forced = false;
  bool operator==(const ChangelogDecision&) const = default;
};

// The text the notice shows: a newline, then the general description and the Linux one, each followed by
// a newline; the parts the record lacks are left out (an empty one keeps its newline).
[[nodiscard]] std::string changelogText(const db::ChangelogData& record);

// The toolkit's dialog: at most 600 × 800, the text scrolled within it.
class ChangelogDialog : public ulo::UloDialog {
 public:
  ChangelogDialog(state::ProviderContainer& container, const db::ChangelogData& record, bool forced);
  // Opens the notice over the pages; a click outside it or Escape closes it, forced or not.
  static std::shared_ptr<DialogRoute> open(state::ProviderContainer& container, const db::ChangelogData& record,
                                           bool forced);

  // Show when the running version is lower than the record's Linux version, compared part by part as
  // db::compareVersions() orders them (no package information counts as lower than any release); forced
  // as the record says.
  [[nodiscard]] static ChangelogDecision shouldShowChangelogDialog(const DeviceInfo& device,
                                                                   const db::ChangelogData& record);
  // Reads the newest stored record; opens the notice when it should show (without waiting for it), and
  // then, on a later turn, records the running build. Nothing at all without a stored record.
  static async::Task<void> maybeShow(state::ProviderContainer& container);
};

}  // namespace murmel::changelog
