/*
 * Defines the Note record, its schema and the functions that turn a note into numbered cells and
 * back. Property numbers start at 1 and follow the order of the list in noteSchema();
 * serializeNote, deserializeNote and the NoteQuery methods repeat them as literals. Adding,
 * removing or moving a property therefore means changing all of these together.
 */
#pragma once
// A small record kind with one property of every type, for the database's own tests.

#include <optional>
#include <string>

#include "murmel/objectdb/collection.h"

namespace murmel::objectdb {

// These numbers are what the store holds, and the schema repeats them beside the names.
enum class Kind : std::uint8_t { plain = 0, pinned = 1 };

struct Note {
  std::optional<std::string> title;
  std::optional<std::int64_t> count;
  std::optional<DateTime> when;
  std::optional<double> score;
  Kind kind = Kind::plain;
  std::optional<bool> flag;
  std::optional<std::string> body;

  // All untitled notes share the id "null", as does a note titled "null", so putting one replaces
  // another.
  [[nodiscard]] std::string id() const { return title.value_or("null"); }
  bool operator==(const Note&) const = default;
};

inline std::int64_t serializeNote(const Note& n, Writer& w) {
  w.writeString(1, n.title);
  w.writeLong(2, n.count);
  w.writeDateTime(3, n.when);
  w.writeDouble(4, n.score);
  w.writeByte(5, static_cast<std::uint8_t>(n.kind));
  w.writeBool(6, n.flag);
  w.writeString(7, n.body);
  // The id is stored as a property of its own because the schema names it as the id;
  // deserializeNote leaves it out, since id() works it out from the title.
  w.writeString(8, n.id());
  return recordKey(n.id());
}

inline Note deserializeNote(const Reader& r) {
  Note n;
  n.title = r.readStringOrNull(1);
  n.count = r.readLongOrNull(2);
  n.when = r.readDateTimeOrNull(3);
  n.score = r.readDoubleOrNull(4);
  const auto kind = r.readByteOrNull(5);
  // An absent byte, or one other than 1, reads as plain instead of failing.
  n.kind = kind == std::uint8_t{1} ? Kind::pinned : Kind::plain;
  n.flag = r.readBoolOrNull(6);
  n.body = r.readStringOrNull(7);
  return n;
}

// Declared early because deserializeNoteProp calls it, while its definition needs that function's
// address.
const CollectionSchema<Note>& noteSchema();

inline PropertyValue deserializeNoteProp(const Reader& r, int property) {
  return readProperty(noteSchema().schema, r, property);
}

inline const CollectionSchema<Note>& noteSchema() {
  // Built at the first call and shared from then on, so the returned reference stays valid.
  static const CollectionSchema<Note> schema{
      Schema{"Note",
             "id",
             {{"title", PropertyType::string},
              {"count", PropertyType::long_},
              {"when", PropertyType::dateTime},
              {"score", PropertyType::double_},
              {"kind", PropertyType::byte, {{"plain", 0}, {"pinned", 1}}},
              {"flag", PropertyType::bool_},
              {"body", PropertyType::string},
              {"id", PropertyType::string}},
             {"title", "count"}},
      {serializeNote, deserializeNote, deserializeNoteProp}};
  return schema;
}

class NoteQuery : public BasicQuery<Note, NoteQuery> {
 public:
  using BasicQuery::BasicQuery;
  NoteQuery& titleEqualTo(const std::optional<std::string>& t) { return equalTo(1, t); }
  NoteQuery& bodyContains(std::string text) { return contains(7, std::move(text)); }
  NoteQuery& sortByTitle(Sort order = Sort::asc) { return sortBy(1, order); }
};

using Notes = Collection<Note, NoteQuery>;

inline Note note(std::string title, std::optional<std::string> body = std::nullopt) {
  Note n;
  n.title = std::move(title);
  n.body = std::move(body);
  return n;
}

}  // namespace murmel::objectdb
