/*
 * Turns provider life-cycle callbacks into log records with aligned columns. Each callback skips
 * unnamed providers, then joins a header line with an indented second line where there is a value
 * to show.
 */
#include "murmel/provider_logger/provider_logger.h"

#include "murmel/async/crash.h"

namespace murmel {
namespace {

// "disposed" has 8 letters, so 9 leaves one space after the longest event; "added" gets four.
constexpr std::size_t kEventWidth = 9;

std::string header(std::string event, const state::ProviderBase& provider) {
  // The max keeps resize from cutting an event name longer than the column.
  event.resize(std::max(event.size(), kEventWidth), ' ');
  return event + "\"" + provider.name() + "\" " + provider.typeName();
}

std::string secondLine(const std::string& text) { return "\n" + std::string(kEventWidth, ' ') + text; }

}  // namespace

void ProviderLogger::didAddProvider(const state::ProviderBase& provider, const state::ValueView& value,
                                    state::ProviderContainer&) {
  if (provider.name().empty()) return;
  logger_.info(header("added", provider) + secondLine(value.typeName()));
}

void ProviderLogger::didUpdateProvider(const state::ProviderBase& provider, const state::ValueView&,
                                       const state::ValueView& next, state::ProviderContainer&) {
  if (provider.name().empty()) return;
  // Only loaded asynchronous data shows its text; loading, failed and plain values show their type
  // name.
  const bool loaded = next.asyncKind() == state::AsyncKind::data;
  logger_.info(header("updated", provider) + secondLine(loaded ? next.asyncValueText() : next.typeName()));
  // A failed update writes two records: the info line above and this warning with the cause.
  if (next.asyncKind() == state::AsyncKind::error) {
    logger_.log(log::Level::warning, "async error", async::describe(next.asyncError()), next.asyncStackTrace());
  }
}

void ProviderLogger::didDisposeProvider(const state::ProviderBase& provider, state::ProviderContainer&) {
  if (provider.name().empty()) return;
  logger_.info(header("disposed", provider));
}

}  // namespace murmel
