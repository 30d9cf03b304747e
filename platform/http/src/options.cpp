/*
 * Assembles the full description of a request from a client's base settings and the options of a
 * single call. In compose a call's own setting wins where it has one, and the base fills the rest.
 */
#include "murmel/http/options.h"

namespace murmel::http {

// Both ends are included: statusRange(200, 399) accepts 200 and 399 but not 400.
ValidateStatus statusRange(int first, int last) {
  return [first, last](int status) { return status >= first && status <= last; };
}

void RequestOptions::setQueryParameter(const std::string& name, std::string value) {
  for (auto& [n, v] : queryParameters) {
    if (n == name) {
      v = std::move(value);
      return;
    }
  }
  queryParameters.emplace_back(name, std::move(value));
}

RequestOptions compose(const BaseOptions& base, std::string path, const Options& options) {
  RequestOptions out;
  out.method = options.method.value_or("GET");
  out.baseUrl = base.baseUrl;
  out.path = std::move(path);
  out.headers = base.headers;
  // The order sets precedence: base headers first, then the call's, then contentType, which
  // replaces a content-type from either.
  out.headers.merge(options.headers);
  if (options.contentType) out.headers.set("content-type", *options.contentType);
  out.extra = options.extra;
  out.validateStatus = options.validateStatus ? options.validateStatus : base.validateStatus;
  out.followRedirects = options.followRedirects.value_or(base.followRedirects);
  out.maxRedirects = options.maxRedirects.value_or(base.maxRedirects);
  // A call has no say over the connect time-out, and the same goes for publicHostsOnly and
  // localService below.
  out.connectTimeout = base.connectTimeout;
  out.receiveTimeout = options.receiveTimeout.value_or(base.receiveTimeout);
  out.maxReplyBytes = options.maxReplyBytes.value_or(base.maxReplyBytes);
  out.publicHostsOnly = base.publicHostsOnly;
  out.localService = base.localService;
  return out;
}

}  // namespace murmel::http
