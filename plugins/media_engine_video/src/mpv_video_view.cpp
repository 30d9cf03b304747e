/*
 * Shows a libmpv player's pictures in a GTK OpenGL area. Realizing the widget creates a render
 * context on the player's handle; libmpv then signals changes, which are posted to the main
 * context, where update() queues a redraw if a new frame is ready and on_render() draws it.
 * Unrealizing frees the render context while the GL context still exists. The widget shares
 * ownership of the player, so the handle outlives the render context.
 */
#include <dlfcn.h>
#include <epoxy/gl.h>
#include <gtkmm/glarea.h>
#include <mpv/render_gl.h>

#include "mpv_video_backend.h"
#include "plugins/main_context_post.h"
#include "plugins/media_engine.h"
#include "plugins/media_video_output.h"

namespace plugins {
namespace {

// GL entry points for libmpv's renderer, from whichever of GLX and EGL the GTK context uses.
void* glProcAddress(void*, const char* name) {
  using Lookup = void* (*)(const char*);
  // Looked up once, on the first call; a missing library or symbol leaves it null and the EGL
  // lookup is tried instead.
  static Lookup glx = [] {
    void* lib = dlopen("libGL.so.1", RTLD_LAZY | RTLD_GLOBAL);
    return lib != nullptr ? reinterpret_cast<Lookup>(dlsym(lib, "glXGetProcAddressARB")) : nullptr;
  }();
  static Lookup egl = [] {
    void* lib = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_GLOBAL);
    return lib != nullptr ? reinterpret_cast<Lookup>(dlsym(lib, "eglGetProcAddress")) : nullptr;
  }();
  if (glx != nullptr) {
    if (void* found = glx(name)) return found;
  }
  return egl != nullptr ? egl(name) : nullptr;
}

// Draws a libmpv player's pictures with libmpv's OpenGL renderer.
class MpvVideoView final : public Gtk::GLArea {
 public:
  explicit MpvVideoView(std::shared_ptr<MpvPlayer> player) : player_(std::move(player)) {
    // Drawing is asked for by update() through queue_render(), not repeated at every widget
    // redraw.
    set_auto_render(false);
    set_size_request(16, 9);
  }
  ~MpvVideoView() override { release(); }

 protected:
  void on_realize() override {
    // The base class creates the GL context, which must exist and be current before libmpv sets up
    // its renderer. On any failure render_ stays null and on_render() paints black.
    Gtk::GLArea::on_realize();
    make_current();
    if (has_error()) return;
    mpv_opengl_init_params init{&glProcAddress, nullptr};
    int advanced = 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
                                 {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
                                 {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv_render_context_create(&render_, player_->handle(), params) < 0) {
      render_ = nullptr;
      return;
    }
    bridge_ = std::make_shared<Bridge>(Bridge{this, g_main_context_ref_thread_default()});
    g_main_context_unref(bridge_->context);
    // libmpv may call this from its own threads and does not allow render calls inside it, so the
    // work is posted to the main context.
    mpv_render_context_set_update_callback(
        render_,
        +[](void* data) {
          auto* bridge = static_cast<Bridge*>(data);
          postTo<Bridge>(bridge->context, bridge->self, [](Bridge& b) { b.view->update(); });
        },
        bridge_.get());
    bridge_->self = bridge_;
  }

  void on_unrealize() override {
    make_current();
    // Must come before the base class drops the GL context, since libmpv frees its GL objects in
    // it.
    release();
    Gtk::GLArea::on_unrealize();
  }

  bool on_render(const Glib::RefPtr<Gdk::GLContext>&) override {
    if (render_ == nullptr) {
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT);
      return true;
    }
    // GTK draws the area into a framebuffer of its own, so the bound one is asked for instead of
    // assuming 0.
    GLint fbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &fbo);
    const int scale = get_scale_factor();
    // Sizes are in device pixels: 320 by 180 at scale 2 gives 640 by 360.
    mpv_opengl_fbo target{static_cast<int>(fbo), get_allocated_width() * scale, get_allocated_height() * scale, 0};
    int flip = 1;
    mpv_render_param params[] = {{MPV_RENDER_PARAM_OPENGL_FBO, &target},
                                 {MPV_RENDER_PARAM_FLIP_Y, &flip},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    mpv_render_context_render(render_, params);
    return true;
  }

 private:
  // libmpv hands back a plain pointer, so the bridge carries a weak reference to itself for
  // posting. Once release() drops bridge_, queued calls have no view to reach.
  struct Bridge {
    MpvVideoView* view;
    GMainContext* context;
    std::weak_ptr<Bridge> self;
  };

  // libmpv asks for this after every change when advanced control is on.
  void update() {
    if (render_ == nullptr) return;
    if ((mpv_render_context_update(render_) & MPV_RENDER_UPDATE_FRAME) != 0) queue_render();
  }

  void release() {
    if (render_ == nullptr) return;
    // Detached first, so no callback uses the bridge after it is dropped. A second call finds
    // render_ null and does nothing.
    mpv_render_context_set_update_callback(render_, nullptr, nullptr);
    mpv_render_context_free(render_);
    render_ = nullptr;
    bridge_.reset();
  }

  std::shared_ptr<MpvPlayer> player_;
  mpv_render_context* render_ = nullptr;
  std::shared_ptr<Bridge> bridge_;
};

class MpvVideoOutput final : public MediaVideoOutput {
 public:
  [[nodiscard]] bool available() const override { return true; }
  [[nodiscard]] Gtk::Widget* createVideoView(std::shared_ptr<Player> player) override {
    // The cast gives null for a null player or one of another backend; both throw, as does a
    // player from createAudioPlayer().
    auto mpv = std::dynamic_pointer_cast<MpvPlayer>(player);
    if (!mpv || !mpv->hasVideo()) throw UnavailableError("this player decodes no pictures");
    return Gtk::manage(new MpvVideoView(std::move(mpv)));
  }
};

}  // namespace

}  // namespace plugins

// Exported unmangled under the name in kMpvVideoBackendFactory.
extern "C" MURMEL_BACKEND_EXPORT void murmel_mpv_video_backend(std::shared_ptr<plugins::MediaVideoOutput>& out) {
  out = std::make_shared<plugins::MpvVideoOutput>();
}
