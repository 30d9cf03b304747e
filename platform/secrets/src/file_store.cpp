/*
 * Keeps key/secret pairs in a map that mirrors one JSON file. The public coroutines do their work
 * in the matching Now methods, which call load() first, so the file is read at first use. A change
 * rewrites the whole file through save(), and if that throws, the old entry is put back before the
 * error goes on to the caller.
 */
#include <simdjson.h>

#include <boost/json.hpp>

#include "murmel/log/logger.h"
#include "murmel/prefs/atomic_file.h"
#include "murmel/secrets/secret_store.h"

namespace murmel::secrets {

void FileSecretStore::load() {
  if (loaded_) return;
  prefs::removeStaleTemporaries(file_);
  std::optional<std::string> contents;
  try {
    contents = prefs::readFileIfExists(file_);
  } catch (const std::exception& error) {
    throw Error(std::string("cannot read the secret file: ") + error.what());
  }
  // Set only after the read worked: if reading throws, loaded_ stays false and the next call tries
  // again. A missing file counts as loaded and empty.
  loaded_ = true;
  if (!contents) return;
  prefs::restrictToOwner(file_);
  simdjson::dom::parser parser;
  simdjson::padded_string padded(*contents);
  simdjson::dom::object object;
  bool readable = !parser.parse(padded).get_object().get(object);
  if (readable) {
    for (auto field : object) {
      std::string_view value;
      if (field.value.get_string().get(value)) {
        readable = false;
        break;
      }
      entries_.insert_or_assign(std::string(field.key), std::string(value));
    }
  }
  if (!readable) {
    // Drops the pairs read before the bad one: with {"a":"x","b":1}, a is already in entries_ when
    // b turns out not to be a string.
    entries_.clear();
    if (const auto aside = prefs::setAside(file_)) {
      log::Logger::get("SecretStore").severe("the secret file cannot be read; it was kept as " + aside->string());
    } else {
      log::Logger::get("SecretStore").severe("the secret file cannot be read, nor moved aside; starting empty");
    }
  }
}

void FileSecretStore::save() {
  if (entries_.empty()) {
    std::error_code error;
    // A file that is already gone sets no error here, so saving an empty store twice works.
    std::filesystem::remove(file_, error);
    if (error) throw Error("cannot remove the secret file: " + error.message());
    return;
  }
  boost::json::object object;
  for (const auto& [key, secret] : entries_) object[key] = boost::json::string(secret);
  try {
    prefs::writeFileAtomically(file_, boost::json::serialize(object), 0600);
  } catch (const std::exception& error) {
    // A plain Error, not Unavailable, so FallbackSecretStore does not take a failed write for a
    // missing keyring.
    throw Error(std::string("cannot write the secret file: ") + error.what());
  }
}

std::optional<std::string> FileSecretStore::lookupNow(std::string_view key) {
  load();
  auto found = entries_.find(key);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

void FileSecretStore::storeNow(std::string_view key, std::string_view secret) {
  load();
  auto previous = entries_.find(key);
  std::optional<std::string> old;
  if (previous != entries_.end()) old = previous->second;
  entries_.insert_or_assign(std::string(key), std::string(secret));
  try {
    save();
  } catch (...) {
    // Memory must not claim what the file does not hold.
    if (old) {
      entries_.insert_or_assign(std::string(key), *old);
    } else {
      entries_.erase(std::string(key));
    }
    throw;
  }
}

void FileSecretStore::clearNow(std::string_view key) {
  load();
  auto found = entries_.find(key);
  if (found == entries_.end()) return;
  // Copied before the erase, which invalidates found.
  std::string old = found->second;
  entries_.erase(found);
  try {
    save();
  } catch (...) {
    entries_.insert_or_assign(std::string(key), std::move(old));
    throw;
  }
}

// Returns copies, so moveFileIntoPrimary can clear entries while it walks the list.
std::vector<std::string> FileSecretStore::keys() {
  load();
  std::vector<std::string> out;
  for (const auto& [key, secret] : entries_) out.push_back(key);
  return out;
}

async::Task<std::optional<std::string>> FileSecretStore::lookup(std::string key) {
  co_return lookupNow(key);
}

async::Task<void> FileSecretStore::store(std::string key, std::string secret) {
  storeNow(key, secret);
  co_return;
}

async::Task<void> FileSecretStore::clear(std::string key) {
  clearNow(key);
  co_return;
}

}  // namespace murmel::secrets
