/*
 * Checks the logger tree, the way records travel up it, and the level threshold. The tests share
 * the process-wide loggers, so each uses names of its own and captures that detach at the end of
 * their scope.
 */
#include "murmel/log/logger.h"

#include <gtest/gtest.h>

namespace murmel::log {
namespace {

TEST(Logger, OneInstancePerNameAndDottedNamesFormATree) {
  Logger& a = Logger::get("Alpha.Beta");
  EXPECT_EQ(&a, &Logger::get("Alpha.Beta"));
  ASSERT_NE(a.parent(), nullptr);
  EXPECT_EQ(a.parent()->name(), "Alpha");
  EXPECT_EQ(a.parent()->parent(), &Logger::root());
  EXPECT_EQ(Logger::root().parent(), nullptr);
}

TEST(Logger, RecordsReachOwnAndAncestorSinksOnly) {
  Capture all;  // root
  Capture parent("Net");
  Capture sibling("Db");
  Logger::get("Net.Http").warning("slow reply", "timeout");
  ASSERT_EQ(all.records().size(), 1u);
  EXPECT_EQ(all.records()[0].loggerName, "Net.Http");
  EXPECT_EQ(all.records()[0].level, Level::warning);
  EXPECT_EQ(all.records()[0].error, "timeout");
  EXPECT_TRUE(parent.contains("slow reply"));
  EXPECT_TRUE(sibling.records().empty());
}

TEST(Logger, LevelThresholdAndRemovedSinks) {
  Logger& logger = Logger::get("Threshold");
  {
    Capture capture;
    Logger::root().setLevel(Level::warning);
    logger.info("dropped");
    logger.severe("kept");
    // The threshold belongs to all loggers, not just this one, so it is put back here; left at
    // warning, it would drop the fine record below and lower records in later tests.
    Logger::root().setLevel(Level::all);
    logger.fine("fine passes by default");
    EXPECT_EQ(capture.messages(), (std::vector<std::string>{"kept", "fine passes by default"}));
  }
  Capture later;
  logger.info("after the first capture ended");
  EXPECT_EQ(later.records().size(), 1u);
}

}  // namespace
}  // namespace murmel::log
