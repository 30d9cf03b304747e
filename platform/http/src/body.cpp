/*
 * Builds the bodies a request can carry, each a content type paired with its finished bytes. JSON,
 * raw bytes and URL-encoded fields go straight into a Body, while a FormData gathers fields and
 * files in order until Body::multipart has libsoup encode them. The encoded bytes are copied into
 * a std::string, so a Body holds no libsoup or GLib object.
 */
#include "murmel/http/body.h"

#include <libsoup/soup.h>

#include <optional>

namespace murmel::http {

FormData& FormData::addField(std::string name, std::string value) {
  parts_.push_back(Part{std::move(name), std::move(value), std::nullopt});
  return *this;
}

FormData& FormData::addFile(std::string name, FormFile file) {
  // The bytes move into the part's value and are held once; the FormFile kept beside them supplies
  // only the file name and content type.
  std::string data = std::move(file.data);
  file.data.clear();
  if (file.contentType.empty()) file.contentType = "application/octet-stream";
  parts_.push_back(Part{std::move(name), std::move(data), std::move(file)});
  return *this;
}

Body Body::json(std::string text) { return Body("application/json", std::move(text)); }

Body Body::bytes(std::string data, std::string contentType) { return Body(std::move(contentType), std::move(data)); }

Body Body::form(const QueryParameters& fields) {
  return Body("application/x-www-form-urlencoded", encodeQuery(fields));
}

Body Body::multipart(const FormData& form) {
  // libsoup writes the parts and picks the boundary; its escaping of names and file names is the
  // browsers' one.
  SoupMultipart* multipart = soup_multipart_new(SOUP_FORM_MIME_TYPE_MULTIPART);
  for (const auto& part : form.parts()) {
    if (part.file) {
      GBytes* bytes = g_bytes_new(part.value.data(), part.value.size());
      soup_multipart_append_form_file(multipart, part.name.c_str(), part.file->filename.c_str(),
                                      part.file->contentType.c_str(), bytes);
      // The multipart holds its own reference to the bytes, so only the local one is dropped here.
      g_bytes_unref(bytes);
    } else {
      soup_multipart_append_form_string(multipart, part.name.c_str(), part.value.c_str());
    }
  }
  // These headers are never sent: libsoup writes the Content-Type into them, with the boundary it
  // used between the parts, and a receiver can split the body only by that same boundary.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST);
  GBytes* encoded = nullptr;
  soup_multipart_to_message(multipart, headers, &encoded);
  const char* contentType = soup_message_headers_get_one(headers, "Content-Type");
  std::string type = contentType ? contentType : SOUP_FORM_MIME_TYPE_MULTIPART;
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(encoded, &size));
  // g_bytes_get_data may return null for zero bytes, and a std::string must not be built from
  // null. The copy has to come before the unref, which may free the data.
  std::string body(data ? data : "", size);
  g_bytes_unref(encoded);
  soup_message_headers_unref(headers);
  soup_multipart_free(multipart);
  return Body(std::move(type), std::move(body));
}

}  // namespace murmel::http
