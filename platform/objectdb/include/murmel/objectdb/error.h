#pragma once

#include <stdexcept>
#include <string>

namespace murmel::objectdb {

// Every failure of the database: open, statement, constraint, size limit, misuse (a write outside a
// write transaction, a nested write).
class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A stored record whose properties do not have the types its schema gives. Readers skip such a record
// (and log it) instead of failing the whole query. The message names the property, never its content.
class CorruptRecord : public Error {
 public:
  using Error::Error;
};

// The store's file is not a database, or its structure is damaged: open fails with this. The caller
// may set the file aside and start afresh.
class CorruptDatabase : public Error {
 public:
  using Error::Error;
};

}  // namespace murmel::objectdb
