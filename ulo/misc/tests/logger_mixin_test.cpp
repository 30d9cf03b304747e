/*
 * Checks the logger name of a plain class, of a derived class seen through its base and of a
 * template, and that a record written through log() arrives at that logger. The sample classes
 * have a namespace of their own, so that its removal shows.
 */
#include "ulo/misc/logger_mixin.h"

#include <gtest/gtest.h>

#include <map>

namespace murmel::sample {

class TimelineNotifier : public ulo::LoggerMixin {};
class HomeTimelineNotifier : public TimelineNotifier {};
template <typename T>
class Holder : public ulo::LoggerMixin {};
struct Item {};

}  // namespace murmel::sample

namespace ulo {
namespace {

TEST(LoggerMixin, NamesTheLoggerAfterTheRunTimeTypeWithoutNamespaces) {
  murmel::sample::TimelineNotifier notifier;
  EXPECT_EQ(notifier.log().name(), "TimelineNotifier");
  EXPECT_EQ(&notifier.log(), &murmel::log::Logger::get("TimelineNotifier"));

  murmel::sample::HomeTimelineNotifier home;
  const LoggerMixin& asBase = home;
  // typeid looks at the object behind the reference because LoggerMixin has a virtual function,
  // its destructor.
  EXPECT_EQ(asBase.log().name(), "HomeTimelineNotifier");

  murmel::sample::Holder<murmel::sample::Item> holder;
  // The namespace goes from the template argument as well.
  EXPECT_EQ(holder.log().name(), "Holder<Item>");
}

TEST(LoggerMixin, RecordsReachTheNamedLogger) {
  murmel::sample::TimelineNotifier notifier;
  murmel::log::Capture capture("TimelineNotifier");
  notifier.log().info("loaded");
  EXPECT_TRUE(capture.contains("loaded"));
}

}  // namespace
}  // namespace ulo
