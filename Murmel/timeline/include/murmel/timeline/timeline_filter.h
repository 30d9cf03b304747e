#pragma once
// User-made timeline filters and their assignments to timelines, with the JSON form in which both are
// stored (the preference lists "timelineFilters" and "activeTimelineFilters", shared by every account).
//
//   TimelineFilter f = TimelineFilter::empty();
//   f.name = "Pictures only"; f.includes.image = true;
//   std::string stored = boost::json::serialize(f.toJson());
//   TimelineFilter back = TimelineFilter::fromJson(boost::json::parse(stored).as_object());  // throws
//
// Reading is strict: every key is required with its JSON type (no default is filled in); keys a record
// does not declare are ignored.

#include <boost/json/object.hpp>

#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace murmel::timeline {

// A stored filter or assignment that cannot be read.
struct FilterDecodeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct TimelineFilterIncludes {
  bool image = false;
  bool gif = false;
  bool video = false;
  std::vector<std::string> phrases;
  std::vector<std::string> hashtags;
  std::vector<std::string> mentions;

  [[nodiscard]] boost::json::object toJson() const;
  [[nodiscard]] static TimelineFilterIncludes fromJson(const boost::json::object& json);
  bool operator==(const TimelineFilterIncludes&) const = default;
};

struct TimelineFilterExcludes {
  bool replies = false;  // stored and shown; pages are not filtered by it
  bool retweets = false;
  std::vector<std::string> phrases;
  std::vector<std::string> hashtags;
  std::vector<std::string> mentions;

  [[nodiscard]] boost::json::object toJson() const;
  [[nodiscard]] static TimelineFilterExcludes fromJson(const boost::json::object& json);
  bool operator==(const TimelineFilterExcludes&) const = default;
};

struct TimelineFilter {
  std::string uuid;  // random version-4 UUID, kept through every edit
  std::string name;
  TimelineFilterIncludes includes;
  TimelineFilterExcludes excludes;

  // A fresh UUID, the name "New filter", nothing set.
  [[nodiscard]] static TimelineFilter empty();

  [[nodiscard]] boost::json::object toJson() const;
  // Throws FilterDecodeError.
  [[nodiscard]] static TimelineFilter fromJson(const boost::json::object& json);
  bool operator==(const TimelineFilter&) const = default;
  [[nodiscard]] std::string toString() const;
};

enum class TimelineFilterType { home, following, user, list };

// "TimelineFilterType.home" and so on.
[[nodiscard]] std::string toString(TimelineFilterType type);

struct TimelineFilterUser {
  std::string screenName;  // without the at sign
  std::string id;
  bool operator==(const TimelineFilterUser&) const = default;
};

struct TimelineFilterList {
  std::string name;
  std::string id;
  bool operator==(const TimelineFilterList&) const = default;
};

// Narrows an assignment to one user or one list.
struct TimelineFilterData {
  std::variant<TimelineFilterUser, TimelineFilterList> value;

  [[nodiscard]] const TimelineFilterUser* user() const { return std::get_if<TimelineFilterUser>(&value); }
  [[nodiscard]] const TimelineFilterList* list() const { return std::get_if<TimelineFilterList>(&value); }
  [[nodiscard]] const std::string& id() const;

  template <class U, class L>
  auto map(U&& onUser, L&& onList) const {
    if (const auto* u = user()) return onUser(*u);
    return onList(*list());
  }

  [[nodiscard]] boost::json::object toJson() const;
  // Throws FilterDecodeError; an unknown or missing "runtimeType" fails with "Invalid union type \"...\"!".
  [[nodiscard]] static TimelineFilterData fromJson(const boost::json::object& json);
  bool operator==(const TimelineFilterData&) const = default;
};

struct ActiveTimelineFilter {
  std::string uuid;
  TimelineFilterType type = TimelineFilterType::home;
  std::optional<TimelineFilterData> data;  // none: every timeline of the kind

  [[nodiscard]] boost::json::object toJson() const;
  [[nodiscard]] static ActiveTimelineFilter fromJson(const boost::json::object& json);
  bool operator==(const ActiveTimelineFilter&) const = default;
};

}  // namespace murmel::timeline
