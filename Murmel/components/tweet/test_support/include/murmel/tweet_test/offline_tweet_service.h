#pragma once
// A tweet service and a translator for display tests, where no service is reached: every action and
// every translation fails, as when offline.

#include <stdexcept>
#include <string>

#include "murmel/tweet/tweet_service.h"

namespace murmel::tweet_test {

class OfflineTweetService final : public tweet::TweetService {
  static async::Task<void> fail() {
    throw std::runtime_error("offline");
    co_return;
  }

 public:
  async::Task<void> favorite(std::string) override { return fail(); }
  async::Task<void> unfavorite(std::string) override { return fail(); }
  async::Task<void> retweet(std::string) override { return fail(); }
  async::Task<void> unretweet(std::string) override { return fail(); }
  async::Task<void> bookmark(std::string) override { return fail(); }
  async::Task<void> unbookmark(std::string) override { return fail(); }
  async::Task<void> deleteTweet(std::string) override { return fail(); }
};

class OfflineTranslator final : public tweet::TweetTranslator {
 public:
  std::string targetLanguage(const std::string&) const override { return "en"; }
  async::Task<data::Translation> translate(std::string, std::string) override {
    throw std::runtime_error("offline");
    co_return data::Translation{};
  }
};

}  // namespace murmel::tweet_test
