/*
 * Gives code without a widget at hand one shared way to the overlay host and the router, both of
 * which may be absent.
 */
#include "murmel/services/root_view_handle.h"

#include <stdexcept>

#include "murmel/services/overlay_host.h"

namespace murmel {

OverlayHost* RootViewHandle::overlay() const {
  return hostAlive_.expired() ? nullptr : host_;
}

void RootViewHandle::attachOverlay(OverlayHost& host) {
  host_ = &host;
  hostAlive_ = host.lifetime();
}

void RootViewHandle::detachOverlay(const OverlayHost& host) {
  // If a new host attached before the old one detaches, the late detach leaves the new one in
  // place.
  if (host_ != &host) return;
  host_ = nullptr;
  hostAlive_.reset();
}

void RootViewHandle::pushNamed(const std::string& name, const RouteQuery& queryParameters) const {
  if (!pushNamed_) throw std::logic_error("no router to open \"" + name + "\" with yet");
  pushNamed_(name, queryParameters);
}

RootViewHandle& rootViewHandle() {
  static RootViewHandle handle;
  return handle;
}

}  // namespace murmel
