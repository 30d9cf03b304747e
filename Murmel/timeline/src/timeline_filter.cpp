/*
 * Turns timeline filters and their assignments into JSON objects and back. The toJson methods
 * write the keys that fromJson of the same type looks up, so the two must change together.
 * TimelineFilter hands its nested objects to the include and exclude types, and
 * ActiveTimelineFilter hands its optional data to TimelineFilterData, which marks itself as user
 * or list through runtimeType. Reading goes through small typed helpers that throw
 * FilterDecodeError, naming the record and the key, as soon as a field does not fit.
 */
#include "murmel/timeline/timeline_filter.h"

#include <boost/json.hpp>
#include <glib.h>

namespace murmel::timeline {

namespace {

// A JSON null counts as missing, so both give the same error. The result refers into o and is
// valid only as long as that object is.
const boost::json::value& need(const boost::json::object& o, std::string_view record, std::string_view key) {
  const auto* v = o.if_contains(key);
  if (v == nullptr || v->is_null()) {
    throw FilterDecodeError(std::string(record) + ": missing \"" + std::string(key) + "\"");
  }
  return *v;
}

bool readBool(const boost::json::object& o, std::string_view record, std::string_view key) {
  const auto& v = need(o, record, key);
  if (!v.is_bool()) throw FilterDecodeError(std::string(record) + ": \"" + std::string(key) + "\" is not a boolean");
  return v.get_bool();
}

std::string readString(const boost::json::object& o, std::string_view record, std::string_view key) {
  const auto& v = need(o, record, key);
  if (!v.is_string()) throw FilterDecodeError(std::string(record) + ": \"" + std::string(key) + "\" is not a text");
  return std::string(v.get_string());
}

// One element that is not text fails the whole list, since dropping it would silently change what
// the filter matches. An empty array is accepted and gives an empty vector.
std::vector<std::string> readStrings(const boost::json::object& o, std::string_view record, std::string_view key) {
  const auto& v = need(o, record, key);
  if (!v.is_array()) throw FilterDecodeError(std::string(record) + ": \"" + std::string(key) + "\" is not a list");
  std::vector<std::string> out;
  for (const auto& element : v.get_array()) {
    if (!element.is_string()) {
      throw FilterDecodeError(std::string(record) + ": \"" + std::string(key) + "\" holds a non-text");
    }
    out.emplace_back(element.get_string());
  }
  return out;
}

// Like need, this returns a reference into o rather than a copy.
const boost::json::object& readObject(const boost::json::object& o, std::string_view record, std::string_view key) {
  const auto& v = need(o, record, key);
  if (!v.is_object()) throw FilterDecodeError(std::string(record) + ": \"" + std::string(key) + "\" is not an object");
  return v.get_object();
}

boost::json::array strings(const std::vector<std::string>& list) {
  boost::json::array a;
  for (const auto& s : list) a.emplace_back(s);
  return a;
}

// These words are part of the stored form: ActiveTimelineFilter::fromJson compares against the
// same four. Changing one here alone makes saved assignments of that type fail to decode.
const char* typeName(TimelineFilterType type) {
  switch (type) {
    case TimelineFilterType::home:
      return "home";
    case TimelineFilterType::following:
      return "following";
    case TimelineFilterType::user:
      return "user";
    case TimelineFilterType::list:
      return "list";
  }
  // Reached only when type holds a value outside the four enumerators. With no default label, a
  // compiler can warn when a new enumerator is not handled above.
  return "home";
}

}  // namespace

boost::json::object TimelineFilterIncludes::toJson() const {
  boost::json::object o;
  o["image"] = image;
  o["gif"] = gif;
  o["video"] = video;
  o["phrases"] = strings(phrases);
  o["hashtags"] = strings(hashtags);
  o["mentions"] = strings(mentions);
  return o;
}

TimelineFilterIncludes TimelineFilterIncludes::fromJson(const boost::json::object& o) {
  constexpr std::string_view r = "TimelineFilterIncludes";
  // The values are matched to members by position, so the order here must follow the declaration.
  // Swapping two of the booleans would still compile. Braces also evaluate from left to right, so
  // with several bad fields the first one listed is reported.
  return TimelineFilterIncludes{readBool(o, r, "image"),       readBool(o, r, "gif"),
                                readBool(o, r, "video"),       readStrings(o, r, "phrases"),
                                readStrings(o, r, "hashtags"), readStrings(o, r, "mentions")};
}

boost::json::object TimelineFilterExcludes::toJson() const {
  boost::json::object o;
  o["replies"] = replies;
  o["retweets"] = retweets;
  o["phrases"] = strings(phrases);
  o["hashtags"] = strings(hashtags);
  o["mentions"] = strings(mentions);
  return o;
}

TimelineFilterExcludes TimelineFilterExcludes::fromJson(const boost::json::object& o) {
  constexpr std::string_view r = "TimelineFilterExcludes";
  // Filled by position as in the includes: two booleans, then three lists, where a swap within
  // either group would go unnoticed by the compiler.
  return TimelineFilterExcludes{readBool(o, r, "replies"), readBool(o, r, "retweets"), readStrings(o, r, "phrases"),
                                readStrings(o, r, "hashtags"), readStrings(o, r, "mentions")};
}

// Starts a new filter with a fresh random uuid and a placeholder name; the remaining fields keep
// their defaults. duplicateTimelineFilter also calls this just to obtain a uuid.
TimelineFilter TimelineFilter::empty() {
  gchar* uuid = g_uuid_string_random();
  TimelineFilter f;
  f.uuid = uuid;
  // GLib allocates the string for the caller, so it is released here, after the assignment above
  // has copied it.
  g_free(uuid);
  f.name = "New filter";
  return f;
}

boost::json::object TimelineFilter::toJson() const {
  boost::json::object o;
  o["uuid"] = uuid;
  o["name"] = name;
  o["includes"] = includes.toJson();
  o["excludes"] = excludes.toJson();
  return o;
}

TimelineFilter TimelineFilter::fromJson(const boost::json::object& o) {
  constexpr std::string_view r = "TimelineFilter";
  // All four keys are required, and an error inside the includes or excludes fails the whole
  // filter.
  return TimelineFilter{readString(o, r, "uuid"), readString(o, r, "name"),
                        TimelineFilterIncludes::fromJson(readObject(o, r, "includes")),
                        TimelineFilterExcludes::fromJson(readObject(o, r, "excludes"))};
}

std::string TimelineFilter::toString() const {
  return "TimelineFilter(uuid: " + uuid + ", name: " + name + ", includes: " + boost::json::serialize(includes.toJson()) +
         ", excludes: " + boost::json::serialize(excludes.toJson()) + ")";
}

std::string toString(TimelineFilterType type) { return std::string("TimelineFilterType.") + typeName(type); }

const std::string& TimelineFilterData::id() const {
  if (const auto* u = user()) return u->id;
  // The data holds either a user or a list, so once user() gives null, list() is dereferenced
  // without a check.
  return list()->id;
}

boost::json::object TimelineFilterData::toJson() const {
  boost::json::object o;
  if (const auto* u = user()) {
    o["screenName"] = u->screenName;
    o["id"] = u->id;
    // The tag tells fromJson which alternative to build. The id key is common to both, while the
    // label is screenName for a user and name for a list.
    o["runtimeType"] = "user";
  } else {
    o["name"] = list()->name;
    o["id"] = list()->id;
    o["runtimeType"] = "list";
  }
  return o;
}

TimelineFilterData TimelineFilterData::fromJson(const boost::json::object& o) {
  const auto* kind = o.if_contains("runtimeType");
  // A tag that is absent or not text becomes the word null, which matches neither branch and so
  // ends in the throw below with that word in its message.
  const std::string value = kind && kind->is_string() ? std::string(kind->get_string()) : "null";
  if (value == "user") {
    return TimelineFilterData{TimelineFilterUser{readString(o, "TimelineFilterData", "screenName"),
                                                 readString(o, "TimelineFilterData", "id")}};
  }
  if (value == "list") {
    return TimelineFilterData{
        TimelineFilterList{readString(o, "TimelineFilterData", "name"), readString(o, "TimelineFilterData", "id")}};
  }
  throw FilterDecodeError("runtimeType of TimelineFilterData: Invalid union type \"" + value + "\"!");
}

boost::json::object ActiveTimelineFilter::toJson() const {
  boost::json::object o;
  o["uuid"] = uuid;
  o["type"] = typeName(type);
  // An assignment without data covers its whole kind of timeline. It is written as an explicit
  // null, which fromJson treats the same as an absent key.
  o["data"] = data ? boost::json::value(data->toJson()) : boost::json::value(nullptr);
  return o;
}

ActiveTimelineFilter ActiveTimelineFilter::fromJson(const boost::json::object& o) {
  constexpr std::string_view r = "ActiveTimelineFilter";
  ActiveTimelineFilter out;
  out.uuid = readString(o, r, "uuid");
  const std::string type = readString(o, r, "type");
  // The match is exact, so "Home" is rejected. An unknown word throws instead of falling back to
  // home, which would apply the filter to the wrong timeline.
  if (type == "home") {
    out.type = TimelineFilterType::home;
  } else if (type == "following") {
    out.type = TimelineFilterType::following;
  } else if (type == "user") {
    out.type = TimelineFilterType::user;
  } else if (type == "list") {
    out.type = TimelineFilterType::list;
  } else {
    throw FilterDecodeError("ActiveTimelineFilter: unknown type \"" + type + "\"");
  }
  // Looked up directly and not through need, because here a missing or null value is allowed and
  // leaves out.data empty.
  const auto* data = o.if_contains("data");
  if (data != nullptr && !data->is_null()) {
    if (!data->is_object()) throw FilterDecodeError("ActiveTimelineFilter: \"data\" is not an object");
    out.data = TimelineFilterData::fromJson(data->get_object());
  }
  return out;
}

}  // namespace murmel::timeline
