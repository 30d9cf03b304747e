#pragma once
// Request bodies: JSON text, raw bytes, URL-encoded forms and multipart forms. A body is encoded when it is
// made, so a retried request sends the very same bytes.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "murmel/http/url.h"

namespace murmel::http {

struct FormFile {
  std::string filename;
  std::string contentType;  // "application/octet-stream" when empty
  std::string data;
};

// The parts of a multipart/form-data body, in order.
class FormData {
 public:
  FormData& addField(std::string name, std::string value);
  FormData& addFile(std::string name, FormFile file);

  struct Part {
    std::string name;
    std::string value;              // field text, or the file's bytes
    std::optional<FormFile> file;   // set for files (its data is moved into `value`)
  };
  [[nodiscard]] const std::vector<Part>& parts() const noexcept { return parts_; }

 private:
  std::vector<Part> parts_;
};

class Body {
 public:
  Body() = default;  // no body

  [[nodiscard]] static Body json(std::string text);
  [[nodiscard]] static Body bytes(std::string data, std::string contentType);
  // application/x-www-form-urlencoded
  [[nodiscard]] static Body form(const QueryParameters& fields);
  // multipart/form-data with a fresh boundary
  [[nodiscard]] static Body multipart(const FormData& form);

  [[nodiscard]] bool present() const noexcept { return present_; }
  [[nodiscard]] const std::string& contentType() const noexcept { return contentType_; }
  [[nodiscard]] const std::string& data() const noexcept { return data_; }

 private:
  Body(std::string contentType, std::string data)
      : present_(true), contentType_(std::move(contentType)), data_(std::move(data)) {}
  bool present_ = false;
  std::string contentType_;
  std::string data_;
};

}  // namespace murmel::http
